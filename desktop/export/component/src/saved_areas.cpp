// The saved map areas and the export files (component/saved_areas.h).
#include "component/saved_areas.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "component/component.h"
#include "component/export_run.h"
#include "component/grid_selection.h"
#include "component/host_lookup.h"
#include "component/message_box.h"
#include "export/protocol.h"
#include "export/res/export_page.h"
#include "export/res/resource.h"
#include "export/run.h"
#include "orbenth/target.h"
#include "platform/classlib/file.h"
#include "platform/comptr.h"
#include "platform/variant.h"

using platform::com::ComPtr;
using platform::com::Variant;

namespace {

constexpr char kMapFileSuffix[] = "-Map.pdb";
constexpr char kMapSuffix[] = "-Map";
// The place the preview's size is measured at: 40 N, 100 W.
constexpr geoPoint kPreviewSizeOrigin{0x4E000000, 0x6C000000};
constexpr double kPi = 3.14159265358979323846;

template <class I>
ComPtr<I> HostInterface(IUnknown* framework, const IID& iid) {
  ComPtr<I> out;
  void* p = nullptr;
  if (QueryHostInterface(framework, iid, &p)) out.Adopt(static_cast<I*>(p));
  return out;
}

std::string CurrentFolder(CKelvoExport_Component& c) {
  char folder[kSettingsPathBytes] = {};
  c.settings().GetDatabasePath(folder, kSettingsCurrentDevice);
  return folder;
}

// The control's refresh after a change of the selected areas: command 3
// with the areas' size estimate.
void RefreshControl(CKelvoExport_Component& c) {
  c.SendControl(control_command::kRefresh, Variant::I4(static_cast<LONG>(c.areas().TotalSize())), Variant());
}

// The level range ZoomToRect offers the host.
constexpr LONG kZoomLowest = 0;
constexpr LONG kZoomHighest = 31;

bool OnGlobe(const geoRect& r) {
  auto x = [](std::uint32_t v) { return v >= 0x26000000u && v <= 0xD9FFFFFFu; };
  auto y = [](std::uint32_t v) { return v >= 0x53000000u && v <= 0xAD000000u; };
  return x(r.xmin) && x(r.xmax) && y(r.ymin) && y(r.ymax) && r.xmin <= r.xmax && r.ymin <= r.ymax;
}

bool Rename(const std::string& from, const std::string& to) {
  try {
    CFile::Rename(from.c_str(), to.c_str());
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

}  // namespace

// --- The lists ---------------------------------------------------------------------------

int SavedAreaLists::IndexOf(LONG level) {
  for (int i = 0; i < kSavedAreaListCount; ++i)
    if (kSavedAreaLevels[i] == level) return i;
  return -1;
}

CList<DovozaDodoDedUdav>* SavedAreaLists::List(LONG level) {
  const int i = IndexOf(level);
  return i < 0 ? nullptr : &lists_[i];
}

const CList<DovozaDodoDedUdav>* SavedAreaLists::List(LONG level) const {
  const int i = IndexOf(level);
  return i < 0 ? nullptr : &lists_[i];
}

void SavedAreaLists::Clear() {
  for (auto& list : lists_) list.RemoveAll();
}

bool SavedAreaLists::Add(const DovozaDodoDedUdav& area) {
  CList<DovozaDodoDedUdav>* list = List(area.level);
  if (list == nullptr) return false;
  list->AddTail(area);
  return true;
}

void SavedAreaLists::RemoveFirstNamed(const std::string& name) {
  for (auto& list : lists_) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
      const POSITION at = pos;
      if (list.GetNext(pos).name == name) {
        list.RemoveAt(at);
        break;
      }
    }
  }
}

void SavedAreaLists::RenameFirst(const std::string& from, const std::string& to) {
  for (auto& list : lists_) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
      DovozaDodoDedUdav& area = list.GetNext(pos);
      if (area.name == from) {
        area.name = to;
        break;
      }
    }
  }
}

int SavedAreaLists::Count() const {
  int n = 0;
  for (const auto& list : lists_) n += list.GetCount();
  return n;
}

// --- Names and sizes ----------------------------------------------------------------------

std::string StripMapSuffix(const std::string& name) {
  constexpr std::size_t n = sizeof kMapSuffix - 1;
  if (name.size() < n) return name;
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(name[name.size() - n + i]);
    const auto b = static_cast<unsigned char>(kMapSuffix[i]);
    if (std::tolower(a) != std::tolower(b)) return name;
  }
  return name.substr(0, name.size() - n);
}

bool PreviewSizeForLevel(LONG level, std::int32_t* height, std::int32_t* width) {
  double miles = 0.0;
  switch (level) {
    case 4: miles = 500; break;
    case 6: miles = 250; break;
    case 8: miles = 125; break;
    case 10: miles = 25; break;
    case 12: miles = 6; break;
    default: break;
  }
  std::int32_t h = 0, w = 0;
  if (miles > 0.0) {
    const double km = GeoUnits_ConvertDistance(miles, GEO_UNIT_MILE, GEO_UNIT_KILOMETRE);
    geoPoint south{}, east{};
    geoTargetPoint(&kPreviewSizeOrigin, km, kPi, &south);
    geoTargetPoint(&kPreviewSizeOrigin, km, kPi / 2, &east);
    h = static_cast<std::int32_t>(south.y - kPreviewSizeOrigin.y);
    w = static_cast<std::int32_t>(east.x - kPreviewSizeOrigin.x);
  }
  if (height) *height = h;
  if (width) *width = w;
  return miles > 0.0;
}

// --- The operations -------------------------------------------------------------------------

void ReloadSavedAreas(CKelvoExport_Component& c, SavedAreaLists& lists) {
  lists.Clear();
  const std::string folder = CurrentFolder(c);
  CList<DovozaDodoDedUdav> found;
  LoadExistingMapAreas(folder.c_str(), &found);
  for (POSITION pos = found.GetHeadPosition(); pos != nullptr;) lists.Add(found.GetNext(pos));
}

void ShowSavedAreas(CKelvoExport_Component& c, SavedAreaLists& lists, LONG level) {
  // The preview's data-connection client is quiet while its items are made
  // anew, and wakes again only when it was awake.
  CPreviewArea& preview = c.preview();
  ComponentDataConnection& client = preview.connection();
  const bool active = client.IsActive();
  client.Activate(false);
  if (const CList<DovozaDodoDedUdav>* list = lists.List(level)) {
    c.areas().Clear();
    // Clearing the connection's items takes the preview's outline with the
    // areas: it is made again, with the edit tool that drags it, so the
    // preview stays on the map.
    const bool outlined = preview.outlineItem().attached();
    const bool dragged = preview.editTool().tool() != nullptr;
    client.ClearItems();
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
      const DovozaDodoDedUdav& area = list->GetNext(pos);
      c.AddAreaItem(c.areas().AddArea(area.rect, area.name.c_str(), area.name.c_str()));
    }
    if (outlined) {
      preview.HideOutline();
      preview.ShowOutline(false, false);
      if (dragged) preview.Refresh();
    }
  }
  if (active) client.Activate(true);
  // The view is zoomed out to the level above the one shown; a level so
  // low that there is none above it (only a bad command carries one)
  // zooms nothing.
  if (level == std::numeric_limits<LONG>::min()) return;
  auto get = HostInterface<IVantrel_Map2D_Get>(c.framework(), IID_IVantrel_Map2D_Get);
  auto set = HostInterface<IVantrel_Map2D_Set>(c.framework(), IID_IVantrel_Map2D_Set);
  LONG zoom = 0;
  double scale = 1.0;
  geoPoint centre{};
  if (!get || !set || FAILED(get->Map2D_Get_Zoom(&zoom, &scale)) || zoom < level - 1) return;
  if (FAILED(get->Map2D_Get_Center(&centre))) return;
  const geoRect at{centre.x, centre.y, centre.x, centre.y};
  set->Map2D_Set_ViewRect(c.componentCookie(), &at, level - 1, 1.0);
}

void SendSavedNames(CKelvoExport_Component& c, SavedAreaLists& lists, LONG level) {
  c.SendControl(control_command::kClearFiles, Variant(), Variant());
  if (!c.GridMode()) {
    // Preview mode lists the selected areas, which ShowSavedAreas made of
    // the saved ones: the page chooses and deletes them by index value.
    const CKelvoExport_MapDrawData& areas = c.areas();
    for (int i = 0; i < areas.Count(); ++i) {
      const CKelvoExport_DatData& area = areas.AreaAt(i);
      std::string name;
      area.Name(&name);
      c.SendControl(control_command::kAddFile, Variant::NarrowText(StripMapSuffix(name)),
                    Variant::I4(area.IndexValue()));
    }
    return;
  }
  const CList<DovozaDodoDedUdav>* list = lists.List(level == -1 ? c.gridNumber() : level);
  if (list == nullptr) return;
  for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
    const DovozaDodoDedUdav& area = list->GetNext(pos);
    c.SendControl(control_command::kAddFile, Variant::NarrowText(StripMapSuffix(area.name)), Variant::I4(-1));
  }
}

void SetPreviewSizeForLevel(SavedAreaLists& lists, LONG level) {
  PreviewSizeForLevel(level, &lists.previewHeight, &lists.previewWidth);
  lists.previewLevel = level;
}

HRESULT DeleteExportFile(CKelvoExport_Component& c, SavedAreaLists& lists, const std::string& name, bool confirm) {
  if (!c.GridMode()) {
    const int at = c.areas().FindByName(name.c_str());
    if (at >= 0) {
      c.SendControl(control_command::kRemoveFile, Variant::I4(c.areas().AreaAt(at).IndexValue()), Variant());
      c.areas().Remove(at);
    }
    lists.RemoveFirstNamed(name);
    ShowSavedAreas(c, lists, lists.previewLevel);
    RefreshControl(c);
    return S_OK;
  }
  const std::string path = MakeExportPath(c.settings(), name);
  if (!ExportFileExists(path)) return kExportNotDone;
  if (confirm) {
    std::string text = kConfirmDeleteText;
    text.replace(text.find("%s"), 2, path);
    if (!AskYesNo(c.framework(), kConfirmDeleteCaption, text.c_str())) return 1;
  }
  RemoveExportFile(path);
  // The page lists the file less "-Map" (as the saved names come to it):
  // its entry goes by that name.
  c.SendControl(control_command::kRemoveFile, Variant::NarrowText(StripMapSuffix(name)), Variant());
  lists.RemoveFirstNamed(name);
  return S_OK;
}

void DeleteAreaByIndex(CKelvoExport_Component& c, SavedAreaLists& lists, LONG index, bool deleteFile) {
  const int at = c.areas().FindByIndexValue(index);
  if (at < 0) return;
  std::string name;
  c.areas().AreaAt(at).Name(&name);
  DeleteExportFile(c, lists, name, false);
  if (deleteFile) {
    const std::string path = MakeExportPath(c.settings(), name);
    if (ExportFileExists(path)) RemoveExportFile(path);
  }
}

bool RenameArea(CKelvoExport_Component& c, SavedAreaLists& lists, LONG index, const std::string& newName) {
  if (newName.empty()) return false;
  const int at = c.areas().FindByIndexValue(index);
  if (at < 0) return false;
  std::string oldName;
  c.areas().AreaAt(at).Name(&oldName);
  const std::string oldPath = MakeExportPath(c.settings(), oldName);
  const std::string newPath = MakeExportPath(c.settings(), newName);
  if (oldPath == newPath) return false;
  switch (CheckOverwrite(c.framework(), newPath)) {
    case 1:
      return false;
    case 2: {
      // The user agreed to replace the file of the new name: that file and
      // the areas of its name go. (Deleting the area being renamed here
      // would take its own file with it, and the map would be lost.)
      RemoveExportFile(newPath);
      const int other = c.areas().FindByName(newName.c_str());
      if (other >= 0) {
        c.SendControl(control_command::kRemoveFile, Variant::I4(c.areas().AreaAt(other).IndexValue()), Variant());
        c.areas().Remove(other);
      }
      lists.RemoveFirstNamed(newName);
      break;
    }
    default:
      break;
  }
  if (!Rename(oldPath, newPath)) {
    ShowMessage(c.framework(), static_cast<UINT>(IDS_UNABLE_TO_RENAME), static_cast<UINT>(IDS_ERROR_CAPTION),
                kBoxExclamation, nullptr);
    return false;
  }
  const int renamed = c.areas().FindByIndexValue(index);
  // The area list hands out its areas read-only; the area itself is the
  // component's, not const.
  if (renamed >= 0) const_cast<CKelvoExport_DatData&>(c.areas().AreaAt(renamed)).SetText(0, newName.c_str());
  lists.RenameFirst(oldName, newName);
  return true;
}

HRESULT ZoomToRect(CKelvoExport_Component& c, const geoRect& rect) {
  auto view = HostInterface<IVantrel_Map2D_ShowBounds>(c.framework(), IID_IVantrel_Map2D_ShowBounds);
  if (!view || !OnGlobe(rect)) return kExportNotDone;
  // Any level the host has may be chosen: the whole map is to be seen.
  return view->Map2D_ShowBounds(rect.ymin, rect.xmin, rect.ymax, rect.xmax, kZoomLowest, kZoomHighest);
}

void ShowCurrentMapAreas(CKelvoExport_Component& c, SavedAreaLists&) {
  // The control's state first, so the current map name is the page's.
  c.FixedFrameworkWindowEx_WindowEvent(c.windowCookie(), kWindowEventSaveState);
  // Nothing of the edit tool, which would keep its own cursor, runs yet.
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  c.areas().Clear();
  const std::string name = c.state().export_viewmode_selection;
  std::string folder = CurrentFolder(c);
  if (c.GridMode()) {
    // The grid selects the cells under the map's tiles of the grid level.
    std::string path;
    if (!name.empty() && !folder.empty()) {
      if (folder.back() != '\\') folder += '\\';
      path = folder + name + kMapFileSuffix;
    }
    ShowCurrentMapAreasOnGrid(c, path);
    RefreshControl(c);
    SetCursor(old);
    return;
  }
  if (!name.empty() && !folder.empty()) {
    if (folder.back() != '\\') folder += '\\';
    const std::string path = folder + name + kMapFileSuffix;
    geoRect whole{};
    std::int32_t level = -1;
    CList<geoRect> tiles;
    if (GetMapFileBounds(path.c_str(), &whole, &level, &tiles)) {
      for (POSITION pos = tiles.GetHeadPosition(); pos != nullptr;)
        c.areas().AddArea(tiles.GetNext(pos), nullptr, nullptr);
      ZoomToRect(c, whole);
    }
  }
  RefreshControl(c);
  SetCursor(old);
}
