// The export run as the component carries it out for its commands 2, 3 and
// 14: the current device's checks, the host's services found through the
// framework (the map view, the data server, the feature tables, the route
// line, the progress dialog, the state value, the message box), the cutter
// and the street map serializer, the messages to the page and HotSync.
//
// The map run leaves the host as it found it, also when it fails or is
// cancelled after it began to change it: the "Shaded Relief" data sets on
// again, the view (centre, level, scale, draw state), the view setting and
// the cursor back; the cutter, the areas it merged and the serializer
// freed; a file it created and did not finish deleted.
//
// The helpers are the run's steps by their own names, for the tests.
// Everything runs on the host's user-interface thread; the page may send
// command 11 (cancel) from inside a message the run sends it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/point.h"
#include "platform/com.h"

class CKelvoExport_Component;
class HandheldSettings;

// Commands 2, 3 and 14 (0 or a code; sizes through the out value).
LONG ComponentExportMap(CKelvoExport_Component& c, const std::string& name, bool queue, LONG* size);
LONG ComponentExportRoute(CKelvoExport_Component& c, const std::string& name, LONG* size);
LONG ComponentQueueMapFile(CKelvoExport_Component& c, const std::string& name, bool queue);
// After a written map: grid mode lists the file in the control (command
// 15); preview mode keeps the preview's rectangle as an area of that name
// (which the data connection serves) and lists and chooses it (15, 13).
void ComponentKeepExportedArea(CKelvoExport_Component& c, const std::string& name);

// The map run itself: `sendAreaInfo` hands the serializer the export area
// record, `queue` queues the file for HotSync.
LONG RunComponentMapExport(CKelvoExport_Component& c, const std::string& name, LONG* size, bool sendAreaInfo,
                           bool queue);

// The overwrite question for an existing file: 0 no such file (or no box
// could be shown), 1 No, 2 Yes.
int CheckOverwrite(IUnknown* framework, const std::string& path);
// The feature table's name for the current device: a number is turned
// into the host's table name (empty when the host has no table of that
// number); 0, or 0x80004005 for a number without the host's tables.
LONG GetFeatureTableName(IUnknown* framework, HandheldSettings& settings, std::string* name);
// The routing connectivity folder the host gives, empty on any failure.
std::string GetRoutingConnectivityPath(IUnknown* framework);

// The run's texts come from the component's string table (IDS_MAP_NOTICE,
// IDS_EXPORTING_MAP, IDS_REPLACE_FILE, IDS_BAD_FILE_NAME); the question's
// and the note's caption is this.
inline constexpr char kWarningCaption[] = "Warning";
inline constexpr LONG kProgressAnimation = 235;
// The data sets switched off while the map is cut.
inline constexpr char kShadedRelief[] = "Shaded Relief";
