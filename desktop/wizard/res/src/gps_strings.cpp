// The GPS transfers' and the GPS Device Setup dialog's strings, and their
// joining of the module.
#include "wizard/gps_resources.h"
#include "wizard/resources.h"

namespace wizard {

// Adds the GPS texts and the setup dialog to the wizard's shared module, but only when they are
// first needed. A caller goes through GpsResources, which obtains the module from Resources, fills
// it once and afterwards just hands it back. Looking up one of these ids before that first call
// finds nothing that this code has added.
void AddGpsSetupTemplate(platform::ui::ResourceModule& m);

namespace {

void AddGpsStrings(platform::ui::ResourceModule& m) {
  m.AddString(IDS_GPS_SETUP_HELP,
              u"Select your device and appropriate COM port from the savailable drop-down lists.  You can adjust the "
              u"default settings to fine tune the flow of data to/from the device.");
  // The port ids do not follow the port numbers, so an id cannot be computed from a port. COM 3 is
  // 11900 but COM 4 is 11701, not 11901; a table or a switch has to map them.
  m.AddString(IDS_COM1, u"COM 1");
  m.AddString(IDS_COM2, u"COM 2");
  m.AddString(IDS_COM3, u"COM 3");
  m.AddString(IDS_COM4, u"COM 4");
  m.AddString(IDS_COM5, u"COM 5");
  m.AddString(IDS_COM6, u"COM 6");
  m.AddString(IDS_GPS_OPEN_PORT, u"Can't open specified COM port.");
  m.AddString(IDS_GPS_ERROR, u"Vantrel GPS Error");
  m.AddString(IDS_GPS_PORT_SETTINGS, u"Invalid port settings specified.");
  m.AddString(IDS_GPS_TIMEOUTS, u"Can't set timeout information for specified port.");
  m.AddString(IDS_SEND_WAYPOINT_ERROR, u"Error sending waypoint to device.");
  m.AddString(IDS_SEND_ROUTE_ERROR, u"Error sending route to device.");
  m.AddString(IDS_RECEIVE_ROUTE_ERROR, u"Error receiving route from device.");
  // This is the same id and text as IDS_DATA_EXCHANGE_ERROR, which the module already holds from
  // the GPS log page. Change both together.
  m.AddString(IDS_EXCHANGE_ERROR, u"Data Exchange Error");
  m.AddString(IDS_RECEIVE_TRACK_ERROR, u"Error receiving track from device.");
  m.AddString(IDS_OVERWRITE, u"This action will overwrite existing data.  Are you sure you would like to continue?");
  m.AddString(IDS_RECEIVE_WAYPOINTS_ERROR, u"Error receiving waypoints from device.");
  m.AddString(IDS_DIRECTIONS_SENT, u"Route directions have been successfully sent to the device.");
  m.AddString(IDS_ROUTE_RECEIVED, u"The route has been successfully received from the device.");
  m.AddString(IDS_TRACK_RECEIVED, u"The track has been successfully received from the device.");
  m.AddString(IDS_WAYPOINTS_RECEIVED, u"Waypoints have been successfully received from the device.");
  m.AddString(IDS_NO_WAYPOINTS, u"No waypoints were received from the device.");
  m.AddString(IDS_NO_TRACK, u"No track was received from the device.");
  // The two texts for an empty route differ by how the user identified the route, by name or by
  // number, so the caller must remember which choice was made.
  m.AddString(IDS_NO_ROUTE_BY_NAME,
              u"No waypoints were received from the device.  Ensure the route name you have typed in matches the "
              u"route name on the device.");
  m.AddString(IDS_NO_ROUTE_BY_NUMBER,
              u"No waypoints were received from the device.  Ensure the route number you have selected matches the "
              u"route number on the device.");
  m.AddString(IDS_ROUTE_POINTS_ERROR, u"An error occurred sending route points to the device.");
  m.AddString(IDS_ROUTE_POINTS_SENT, u"The route points were successfully sent to the device.");
  m.AddString(IDS_DRAW_FILE_SENT, u"The draw file was successfully sent to the device.");
  m.AddString(IDS_DRAW_FILE_ERROR, u"An error occurred sending the draw file to the device.");
  m.AddString(IDS_SOME_WAYPOINTS_FAILED, u"One or more of the waypoints were not successfully sent to the device.");
  m.AddString(IDS_SOME_OBJECTS_FAILED,
              u"One or more of the draw layer objects were not successfully sent to the device.");
  m.AddString(IDS_SOME_ROUTE_POINTS_FAILED,
              u"One or more of the route points were not successfully sent to the device.");
  m.AddString(IDS_ROUTE_POINTS_HOTSYNC,
              u"The route points will be sent to your device during your next HotSync operation.");
  m.AddString(IDS_DRAW_POINTS_HOTSYNC,
              u"The draw points will be sent to your device during your next HotSync operation.");
}

}  // namespace

// Every GPS string or dialog lookup should take its module from here, since this call is what
// guarantees that the resources have been added.
platform::ui::ResourceModule& GpsResources() {
  // The initialiser of a local static runs once, even when several threads arrive together, so the
  // strings are not added twice. If it throws, the next call runs it again from the start.
  static platform::ui::ResourceModule& module = [] () -> platform::ui::ResourceModule& {
    // Resources() makes the base module if this is its first use, so the GPS part can be asked for
    // first. The dependency must stay one way: a call back to GpsResources from there would
    // re-enter this initialisation.
    platform::ui::ResourceModule& m = Resources();
    AddGpsStrings(m);
    AddGpsSetupTemplate(m);
    return m;
  }();
  return module;
}

}  // namespace wizard
