// The named operations behind the component's numbered commands whose work
// belongs to the export run, the saved areas and export files, the area
// selection on the map and the preview area. The message method composes
// them as the commands say (its results, its messages to the control, the
// settings it reads and writes); the operations themselves are filled in
// as those parts are built. Until then each answers in its least form,
// given with it below: nothing written, nothing found, nothing changed.
// The export run's are built (component/export_run.h), and so are those
// of the saved areas and export files (component/saved_areas.h), which
// keep their lists here.
//
// The component owns one (CKelvoExport_Component::SetOperations replaces
// it: tests put a recording one in its place). Every operation gets the
// component it works for.
#pragma once

#include <string>
#include <vector>

#include "component/saved_areas.h"
#include "geo/point.h"
#include "platform/com.h"

class CKelvoExport_Component;

// What the least forms of the export operations answer: nothing was
// written.
inline constexpr LONG kExportNotDone = static_cast<LONG>(0x80004005u);

class ExportOperations {
 public:
  virtual ~ExportOperations() = default;
  using Component = CKelvoExport_Component;

  // --- The export run (component/export_run.h) ---------------------------------------------
  // Writes the map `name` (queued for HotSync when `queue`): 0 with its size,
  // or an export code.
  virtual LONG ExportMap(Component&, const std::string& name, bool queue, LONG* size);
  // Writes the directions of the active route: 0 with the route image's
  // size, or a code.
  virtual LONG ExportRoute(Component&, const std::string& name, LONG* size);
  // Queues the map file `name` already written for HotSync when `queue`:
  // 0 or a code.
  virtual LONG QueueMapFile(Component&, const std::string& name, bool queue);
  // After a map was written: the new file, or area, is listed in the
  // control (and chosen there in preview mode).
  virtual void KeepExportedArea(Component&, const std::string& name);
  // Preview mode: the preview's rectangle and level, which a map export
  // cuts; false while no preview is placed. Least form: false.
  virtual bool PreviewArea(Component&, geoRect* rect, LONG* level);

  // --- Saved areas and export files ---------------------------------------------------
  // The total size estimate of the selected areas, each area's kept with
  // it (component/size_estimate.h).
  virtual LONG EstimateSelectedSizes(Component&);
  // Deletes the export file `name` (asking first when `confirm`): 0, 1 when
  // the user said No, or 0x80004005.
  virtual HRESULT DeleteExportFile(Component&, const std::string& name, bool confirm);
  // Removes the selected area of index value `index`, with its file when
  // `deleteFile`.
  virtual void DeleteAreaByIndex(Component&, LONG index, bool deleteFile);
  // Renames the saved file of area `index`: true when the file took the
  // new name.
  virtual bool RenameArea(Component&, LONG index, const std::string& name);
  // Selects saved area `index` and moves the tool to it. Least form: nothing.
  virtual void ShowSavedArea(Component&, LONG index);
  // The saved areas of a level shown on the map, and listed in the control
  // (commands 14 and 15).
  virtual void ShowSavedAreas(Component&, LONG level);
  virtual void ListSavedAreas(Component&, LONG level);
  // Reads the saved areas of the export folder again.
  virtual void ReloadSavedAreas(Component&);
  // The current map's saved areas shown again.
  virtual void ShowCurrentMapAreas(Component&);

  // --- The area list ---------------------------------------------------------------
  // How many areas the component's area list (its areas()) holds.
  virtual LONG AreaCount(Component&);
  // Empties the area list.
  virtual void ClearAreaList(Component&);
  // Preview mode: empties the areas of the component's data connection and
  // refreshes the connection's data object. The connection serves the area
  // list itself, so nothing is left to do until the preview keeps areas of
  // its own. Least form: nothing.
  virtual void ClearConnectionAreas(Component&);

  // --- The selection on the map and the preview ---------------------------------------
  virtual void ResetTools(Component&);
  virtual void StartTool(Component&);
  virtual void ResetAreaList(Component&);
  virtual void ResetPreview(Component&);
  virtual void RefreshPreviewOverlay(Component&);
  // Redraws the preview and sends its size to the control (command 18).
  virtual void UpdatePreview(Component&);
  // When the preview is placed: centred on the host's current map view.
  virtual void CenterPreview(Component&);
  // The preview's two size-mode fields; its zoom level; its size for a level.
  virtual void SetPreviewSizeMode(Component&, LONG sizeMode);
  virtual void SetPreviewZoom(Component&, LONG zoom);
  virtual void SetPreviewSizeForLevel(Component&, LONG level);
  // Refreshes the host's map view. Least form: nothing.
  virtual void RefreshView(Component&);
  // Asks the host's view object that holds the component's data connection
  // (or, without it, the selection grid's) to redraw the views of the
  // component's cookie; nothing when neither is registered.
  virtual void RedrawHostView(Component&);
  // The selection grid made anew: its cells' bounding rectangles, its cell
  // size in minutes of arc and its zoom range.
  virtual void SetSelectionGrid(Component&, const std::vector<geoRect>& bounds, double gridSize, int maxMag,
                                int minMag);

  // --- The saved areas the operations above keep (component/saved_areas.h) --------------
  SavedAreaLists& savedAreas() { return savedAreas_; }

 private:
  SavedAreaLists savedAreas_;
};
