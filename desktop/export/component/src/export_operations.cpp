// The least forms of the named operations (export_operations.h), and the
// operations on the area list and the host's view that are whole already.
#include "component/export_operations.h"

#include "component/component.h"
#include "component/export_run.h"
#include "component/grid_selection.h"
#include "component/saved_areas.h"
#include "component/size_estimate.h"

// The run answers 0 or one of the kRun errors. A cancelled run can answer 0 as well although its
// file is deleted again, so c.cancelled() has to be asked too.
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
bool ExportOperations::PreviewArea(Component& c, geoRect* rect, LONG* level) { return c.PreviewExportRect(rect, level); }
// The leading :: matters: without it the name would find this method, which would call itself
// without end. The other methods that share a name with a free function need it as well.
LONG ExportOperations::EstimateSelectedSizes(Component& c) { return ::EstimateSelectedSizes(c); }
// The map run passes false for `confirm`, because the user has by then answered its own question
// about replacing the file.
HRESULT ExportOperations::DeleteExportFile(Component& c, const std::string& name, bool confirm) {
  return ::DeleteExportFile(c, savedAreas_, name, confirm);
}
void ExportOperations::DeleteAreaByIndex(Component& c, LONG index, bool deleteFile) {
  ::DeleteAreaByIndex(c, savedAreas_, index, deleteFile);
}
bool ExportOperations::RenameArea(Component& c, LONG index, const std::string& name) {
  return ::RenameArea(c, savedAreas_, index, name);
}
void ExportOperations::ShowSavedArea(Component&, LONG) {}
void ExportOperations::ShowSavedAreas(Component& c, LONG level) { ::ShowSavedAreas(c, savedAreas_, level); }
void ExportOperations::ListSavedAreas(Component& c, LONG level) { SendSavedNames(c, savedAreas_, level); }
// Called each time the tab is shown, so it has to bear being repeated while the tab is already
// visible.
void ExportOperations::ReloadSavedAreas(Component& c) { ::ReloadSavedAreas(c, savedAreas_); }
void ExportOperations::ShowCurrentMapAreas(Component& c) { ::ShowCurrentMapAreas(c, savedAreas_); }
// ComponentQueueMapFile refuses to queue a file when this count is 0.
LONG ExportOperations::AreaCount(Component& c) { return c.areas().Count(); }
void ExportOperations::ClearAreaList(Component& c) { c.areas().Clear(); }
void ExportOperations::ClearConnectionAreas(Component&) {}
void ExportOperations::ResetTools(Component& c) { c.ResetPreviewTools(); }
void ExportOperations::StartTool(Component& c) { c.StartPickTool(); }
void ExportOperations::ResetAreaList(Component&) {}
void ExportOperations::ResetPreview(Component& c) { c.ResetPreviewPlacement(); }
void ExportOperations::RefreshPreviewOverlay(Component& c) { c.RefreshPreviewOutline(); }
void ExportOperations::UpdatePreview(Component& c) { c.UpdatePreview(true); }
void ExportOperations::CenterPreview(Component& c) { c.CenterPreview(); }
void ExportOperations::SetPreviewSizeMode(Component&, LONG) {}
void ExportOperations::SetPreviewZoom(Component& c, LONG zoom) { c.SetPreviewLevel(zoom); }
// The order counts: the free function works on savedAreas_ for the level, and the preview's height
// and width are read from there afterwards. The height is passed before the width.
void ExportOperations::SetPreviewSizeForLevel(Component& c, LONG level) {
  ::SetPreviewSizeForLevel(savedAreas_, level);
  c.SetPreviewSize(savedAreas_.previewHeight, savedAreas_.previewWidth);
}
void ExportOperations::RefreshView(Component& c) { c.UpdatePreview(true); }
// The grid's connection is tried only when the component's own could not redraw. One success is
// enough, and a second call would draw the same view twice.
void ExportOperations::RedrawHostView(Component& c) {
  // Either registration reaches the same view under the component's cookie.
  const ExportDataConnections& connections = c.dataConnections();
  if (!connections.Own().Redraw()) connections.Grid().Redraw();
}
void ExportOperations::SetSelectionGrid(Component& c, const std::vector<geoRect>& bounds, double gridSize, int maxMag,
                                        int minMag) {
  ::SetSelectionGrid(c, bounds, gridSize, maxMag, minMag);
}
