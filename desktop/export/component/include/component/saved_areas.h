// The map areas already cut into files of the export folder, kept per
// export level, and what the component does with them and with its export
// files: shows them on the host's map, lists them in the control, deletes
// and renames their files, sizes the preview per level and reads the
// current map's tiles back.
//
// The lists live in the component's operations object (one per
// component); the functions below are what its saved-area operations
// carry out. Host user-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "export/mapareas.h"
#include "platform/classlib/list.h"
#include "platform/com.h"

class CKelvoExport_Component;

// The export levels that keep saved areas, in the order of the lists.
inline constexpr LONG kSavedAreaLevels[] = {12, 10, 8, 6, 4};
inline constexpr int kSavedAreaListCount = 5;

// The texts of the grid mode's delete question.
inline constexpr char kConfirmDeleteCaption[] = "Confirm Delete";
inline constexpr char kConfirmDeleteText[] = "Are you sure you want to delete the file '%s' ?";

class SavedAreaLists {
 public:
  SavedAreaLists() = default;
  SavedAreaLists(const SavedAreaLists&) = delete;
  SavedAreaLists& operator=(const SavedAreaLists&) = delete;

  // The position of a level's list in kSavedAreaLevels, -1 for any other.
  static int IndexOf(LONG level);
  // The list of `level`; null for a level that keeps none.
  CList<DovozaDodoDedUdav>* List(LONG level);
  const CList<DovozaDodoDedUdav>* List(LONG level) const;
  void Clear();
  // Copies the area into the list of its level; false (nothing kept) for
  // any other level.
  bool Add(const DovozaDodoDedUdav& area);
  // The first area named `name` (byte for byte) removed from each list.
  void RemoveFirstNamed(const std::string& name);
  // The first area named `from` in each list takes the name `to`.
  void RenameFirst(const std::string& from, const std::string& to);
  int Count() const;

  // The preview's size for its level, as SetPreviewSizeForLevel last set
  // it (the preview area takes it once it is attached), and that level.
  std::int32_t previewHeight = 0;
  std::int32_t previewWidth = 0;
  LONG previewLevel = -1;

 private:
  CList<DovozaDodoDedUdav> lists_[kSavedAreaListCount];
};

// `name` without a last four characters that read "-Map" in any case.
std::string StripMapSuffix(const std::string& name);

// The preview rectangle's extent for an export level: the level's
// distance (4: 500, 6: 250, 8: 125, 10: 25, 12: 6 miles) measured south
// (height, y units) and east (width, x units) from 40 N, 100 W. Other
// levels give 0 and 0; the answer is whether the level has a size.
bool PreviewSizeForLevel(LONG level, std::int32_t* height, std::int32_t* width);

// --- The component's operations ---------------------------------------------------------
// The lists emptied and filled again from the map files of the current
// device's DatabasePath.
void ReloadSavedAreas(CKelvoExport_Component& c, SavedAreaLists& lists);
// The level's saved areas become the selected areas (each name as both of
// its texts); a host view zoomed in further than level - 1 is zoomed out to
// level - 1 at scale 1.0.
void ShowSavedAreas(CKelvoExport_Component& c, SavedAreaLists& lists, LONG level);
// Control command 14, then one 15 per saved area of the level (-1: the
// grid level) with its name less "-Map" and its position as the item.
void SendSavedNames(CKelvoExport_Component& c, SavedAreaLists& lists, LONG level);
// The preview's size for the level into the lists' preview fields.
void SetPreviewSizeForLevel(SavedAreaLists& lists, LONG level);
// Preview mode: the selected area of that name and the saved areas of that
// name forgotten, no file touched, 0. Grid mode: the file of the name
// deleted (asked first with `confirm`): 0, 1 when the user said No,
// 0x80004005 when there is no such file.
HRESULT DeleteExportFile(CKelvoExport_Component& c, SavedAreaLists& lists, const std::string& name, bool confirm);
// The selected area whose index value is `index`: DeleteExportFile of its
// name without asking, and with `deleteFile` its file deleted too.
void DeleteAreaByIndex(CKelvoExport_Component& c, SavedAreaLists& lists, LONG index, bool deleteFile);
// The file of the selected area `index` renamed to `newName`; true when it
// took the new name. Replacing another file is asked first; on Yes that
// file and the areas of its name go before the rename.
bool RenameArea(CKelvoExport_Component& c, SavedAreaLists& lists, LONG index, const std::string& newName);
// The current map's file read back: its tiles become the selected areas
// and the view is moved to the whole map.
void ShowCurrentMapAreas(CKelvoExport_Component& c, SavedAreaLists& lists);
// Asks the host's map view to show `rect` (its bounds, at the highest level
// from 0 to 31 at which it fits); the host's answer, or 0x80004005 without
// the view's bounds call or for a rectangle off the globe.
HRESULT ZoomToRect(CKelvoExport_Component& c, const geoRect& rect);
