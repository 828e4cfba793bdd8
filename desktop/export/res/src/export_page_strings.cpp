// The export page's strings.
#include "export/res/export_page.h"

// Registers the export page's strings: its error messages, the tips of its controls, the notes on
// a finished export, the help text and the zoom level entries. The rows of a local table go to the
// module one by one through AddString, in table order. Nothing is formatted on the way, so texts
// with placeholders are stored as patterns for the code that shows them. AddExportPageResources
// calls this before it adds the page's dialog template.
void AddExportPageStrings(platform::ui::ResourceModule& module) {
  const struct {
    int id;
    // Line breaks inside a text are written \r\n, because a multi-line edit control does not break
    // a line at \n alone.
    const char16_t* text;
  } strings[] = {
      {IDS_ERR_NO_DEVICE, u"Improper installation. Device has not been set."},
      {IDS_ERR_FEATURE_TABLE, u"Error reading or loading feature table."},
      {IDS_ERR_PALETTE, u"Error reading or loading palette file."},
      {IDS_ERR_NO_ROUTE, u"Error no active route."},
      {IDS_ERR_NO_FILENAME, u"Error no filename."},
      {IDS_ERR_NO_VECTOR, u"Error selected device does not support vector maps."},
      {IDS_ERR_NO_RASTER, u"Error selected device does not support raster maps."},
      {IDS_ERR_NO_DIRECTIONS, u"Error selected device does not support directions exporting."},
      {IDS_ERR_NO_ROUTEWEAVE,
       u"Error Routeweave component could not be found. No directions information is available."},
      {IDS_ERR_COM, u"Error Component Object Model (COM) failure."},
      {IDS_ERR_NAME_LENGTH, u"Error filename must be at least one character, and no more than %d characters."},
      {IDS_ERR_OUT_OF_MEMORY, u"Out of memory."},
      {IDS_ERR_NO_SELECTION,
       u"Error no selection.  You must make a geographical selection before a map can be saved."},
      {IDS_ERR_BAD_SERIALIZER, u"Error bad serializer.  "},
      {IDS_ERR_FILE_IO, u"Error file input/output error. Failed to create or write the export file."},
      {IDS_ERR_QUAD,
       u"A quad selection can not be made. You must be at Zoom Level 8 or higher to select a USGS quadrangle area. "
       u"Increase your zoom level to view the quadrangle boundaries and name.  If you are already at Zoom Level 8 or "
       u"higher, then quadrangle information may not be available for that area."},
      {IDS_ERR_DATA_CONNECTION, u"Error bad internal data connection."},
      {IDS_ERR_REGISTRY, u"Error failed to access windows registry.  "},
      {IDS_ERR_NO_PATH, u"Error no path.  You must select a location."},
      {IDS_TIP_MAP_NAME_DEFAULT, u"Name of the exported map."},
      {IDS_TIP_FILENAME, u"Enter the desired filename."},
      {IDS_TIP_SAVE, u"Saves the file."},
      {IDS_TIP_MAP_CHECK, u"Click to export map."},
      {IDS_TIP_ROUTE_CHECK, u"Click to export directions."},
      {IDS_TIP_ROUTE, u"Select a route to export."},
      {IDS_TIP_USER_CHECK, u"Auto queue file for next Palm sync."},
      {IDS_TIP_USER, u"Select Palm user for auto file queuing."},
      {IDS_TIP_PROGRESS, u"Amount of export complete."},
      {IDS_TIP_LEVEL, u"Select a zoom level from which to cut your map."},
      {IDS_TIP_SELECT_TOOL, u"Select a previously cut area to Sync."},
      {IDS_TIP_CENTER, u"Centers the cut area at the current map view center."},
      {IDS_TIP_DELETE, u"Deletes the file."},
      {IDS_TIP_LOCATION, u"Select the folder where cut maps will be saved."},
      {IDS_TIP_EXCHANGE, u"Exchange component files with GPS or handheld devices."},
      {IDS_EXPORTING_DIRECTIONS, u"Please wait, exporting directions ..."},
      {IDS_DIRECTIONS_WRITTEN,
       u"Your Directions file '%s' can be found in %s. The approximate file size is %d KB."},
      {IDS_MAP_WRITTEN, u"Your Map file '%s' can be found in %s. The file size is %d KB."},
      {IDS_PAGE_HELP,
       u"In order to create a route on an exported map, the map must be exported at zoom level 12-0.\r\n\r\n"
       u"The current map appears within the gray Export Preview border.  Previously cut maps that are stored in the "
       u"saved File Location will appear with a gray fill. "},
      {IDS_LEVEL_12, u"12-0 All Roads (Routable)"},
      {IDS_LEVEL_10, u"10-0 Major Roads"},
      {IDS_EXPORT_AREA, u"Export Area:"},
      {IDS_UNABLE_TO_RENAME, u"Unable to rename file."},
      {IDS_SAVED_FILE_LOCATION, u"Saved File Location:\r\n%s\r\n\r\n"},
  };
  // The order of the placeholders is part of each text's contract. IDS_MAP_WRITTEN and
  // IDS_DIRECTIONS_WRITTEN take the file name, the folder and the size in KB: with Town, C:\Maps
  // and 120 the first reads "Your Map file 'Town' can be found in C:\Maps. The file size is 120
  // KB." IDS_ERR_NAME_LENGTH takes one number, the longest name allowed, and
  // IDS_SAVED_FILE_LOCATION one path. The latter ends in a blank line, so text appended to it
  // starts a paragraph of its own.
  for (const auto& s : strings) module.AddString(s.id, s.text);
}
