// The least forms of the named operations (export_operations.h), and the
// operations on the area list and the host's view that are whole already.
#include "component/export_operations.h"

#include "component/component.h"
#include "component/export_run.h"

LONG ExportOperations::ExportMap(Component& c, const std::string& name, bool queue, LONG* size) {
  return ComponentExportMap(c, name, queue, size);
}
LONG ExportOperations::ExportRoute(Component& c, const std::string& name, LONG* size) {
  return ComponentExportRoute(c, name, size);
}
LONG ExportOperations::QueueMapFile(Component& c, const std::string& name, bool queue) {
  return ComponentQueueMapFile(c, name, queue);
}
void ExportOperations::KeepExportedArea(Component& c, const std::string& name) { ComponentKeepExportedArea(c, name); }
bool ExportOperations::PreviewArea(Component&, geoRect*, LONG*) { return false; }
LONG ExportOperations::EstimateSelectedSizes(Component&) { return 0; }
HRESULT ExportOperations::DeleteExportFile(Component&, const std::string&, bool) { return kExportNotDone; }
void ExportOperations::DeleteAreaByIndex(Component&, LONG, bool) {}
bool ExportOperations::RenameArea(Component&, LONG, const std::string&) { return false; }
void ExportOperations::ShowSavedArea(Component&, LONG) {}
void ExportOperations::ShowSavedAreas(Component&, LONG) {}
void ExportOperations::ListSavedAreas(Component&, LONG) {}
void ExportOperations::ReloadSavedAreas(Component&) {}
void ExportOperations::ShowCurrentMapAreas(Component&) {}
LONG ExportOperations::AreaCount(Component& c) { return c.areas().Count(); }
void ExportOperations::ClearAreaList(Component& c) { c.areas().Clear(); }
void ExportOperations::ClearConnectionAreas(Component&) {}
void ExportOperations::ResetTools(Component&) {}
void ExportOperations::StartTool(Component&) {}
void ExportOperations::ResetAreaList(Component&) {}
void ExportOperations::ResetPreview(Component&) {}
void ExportOperations::RefreshPreviewOverlay(Component&) {}
void ExportOperations::UpdatePreview(Component&) {}
void ExportOperations::CenterPreview(Component&) {}
void ExportOperations::SetPreviewSizeMode(Component&, LONG) {}
void ExportOperations::SetPreviewZoom(Component&, LONG) {}
void ExportOperations::SetPreviewSizeForLevel(Component&, LONG) {}
void ExportOperations::RefreshView(Component&) {}
void ExportOperations::RedrawHostView(Component& c) {
  // Either registration reaches the same view under the component's cookie.
  const ExportDataConnections& connections = c.dataConnections();
  if (!connections.Own().Redraw()) connections.Grid().Redraw();
}
void ExportOperations::SetSelectionGrid(Component&, const std::vector<geoRect>&, double, int, int) {}
