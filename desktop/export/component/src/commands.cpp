// The component's message method: the numbered commands that the control
// sends on behalf of its page.
//
//   id  parameters                  result
//   1   value, value                I4 the host box's answer; VT_ERROR -10010 without a box
//   2   BSTR map name, BOOL queue   I4 size, or VT_ERROR code (the map export, below)
//   3   BSTR route name             I4 route image size, or VT_ERROR code
//   4   -                           - (the area list cleared, when it has areas)
//   5   grid: BOOL capture;         -
//       preview: I4 mode 0, 1, 2
//   6   -                           I4 size estimate of the selected areas
//   7   -                           BSTR HotSync users "a,b", or VT_ERROR 0x80004005
//   8   -                           BOOL true when the area list is not empty
//   9   BSTR user name              BOOL true
//   10  BSTR text, BSTR caption     BOOL false only when the answer is No (or no box)
//   11  -                           - (the cancel flag set)
//   12  I4 size mode, I4 zoom       - (preview mode only)
//   13  -                           -
//   14  BSTR map name, BOOL queue   I4 0, or VT_ERROR code
//   15  I4 index                    -
//   16  grid: BSTR name;            grid: VT_ERROR when the file could not be deleted, I4 1 when
//                                   the user turned the deletion down
//       preview: I4 index
//   17  I4 item, BSTR name          I4 1 when the file took the new name, else 0
//   18  I4 zoom                     -
//   19  -                           -
//   20  -                           I4 the number of areas in the list
// Every other id: nothing, empty result.
#include <cmath>
#include <vector>

#include "component/component.h"
#include "component/host_lookup.h"
#include "component/message_box.h"
#include "export/res/resource.h"
#include "platform/ui.h"

using platform::com::ComPtr;
using platform::com::Variant;
using namespace component_command;
using namespace control_command;

namespace {

// Larger maps get the note on synchronising large maps.
constexpr LONG kLargeMapBytes = 8000000;
// The grid rectangles read for one grid number: indices 0 to 19.
constexpr int kGridRectangles = 20;
// Grid mode deletes the map file of a name with this suffix.
constexpr char kMapSuffix[] = "-Map";

// A result for a code: 0 gives `value`, anything else VT_ERROR.
Variant Outcome(LONG code, LONG value) { return code != 0 ? Variant::Error(code) : Variant::I4(value); }

// A coordinate in degrees as a map unit: floor(v * 2^23 + 0.5) of the
// offset value, kept inside the unit range (a setting far outside the
// globe would not fit).
std::uint32_t Units(double offsetDegrees) {
  const double u = std::floor(offsetDegrees * 8388608.0 + 0.5);
  if (!(u >= 0)) return 0;
  if (u > 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(u);
}

}  // namespace

HRESULT CKelvoExport_Component::KelvoExport_Component_Message(LONG message, VARIANT param1, VARIANT param2,
                                                              VARIANT* result) {
  if (!result) return E_POINTER;
  // A result of a type outside the known ones owns nothing.
  if (FAILED(VariantClear(result))) VariantInit(result);
  Variant answer;
  try {
    answer = Carry(message, param1, param2);
  } catch (const platform::com::ComError&) {
    return E_FAIL;
  }
  *result = answer.Detach();
  return S_OK;
}

Variant CKelvoExport_Component::Carry(LONG message, const VARIANT& param1, const VARIANT& param2) {
  ExportOperations& work = *operations_;
  switch (message) {
    case kHostMessageBox: {
      void* p = nullptr;
      if (!QueryHostInterface(framework_.get(), IID_IVantrel_MessageBox, &p)) return Variant::Error(kExportHostFailure);
      ComPtr<IVantrel_MessageBox> box;
      box.Adopt(static_cast<IVantrel_MessageBox*>(p));
      LONG answer = 0;
      if (FAILED(box->MessageBox_Show(param2, param1, 0, &answer))) return Variant::Error(kExportHostFailure);
      return Variant::I4(answer);
    }
    case kExportMap: {
      const std::string name = ParamText(param1);
      return ExportMapCommand(name, ParamBool(param2));
    }
    case kExportRoute: {
      const std::string name = ParamText(param1);
      LONG size = 0;
      const LONG code = work.ExportRoute(*this, name, &size);
      return Outcome(code, size);
    }
    case kClearAreas:
      ClearAreas();
      return {};
    case kToolMode:
      if (GridMode()) {
        if (ParamBool(param1)) {
          if (auto* capture = static_cast<IVantrel_Map2DView_Capture*>(hostInterfaces_[kCapture].get()))
            capture->Map2DView_Capture_Capture(componentCookie_,
                                               static_cast<IVantrel_Captured_Map2DView_Event_Sink*>(this));
        } else {
          ReleaseCapture();
        }
        return {};
      }
      switch (ParamI4(param1)) {
        case 0:
          work.ResetTools(*this);
          work.ResetAreaList(*this);
          work.ResetPreview(*this);
          SendControl(kSaveButton, Variant(), Variant());
          break;
        case 1:
          work.ResetTools(*this);
          work.ResetAreaList(*this);
          work.RefreshPreviewOverlay(*this);
          SendControl(kSaveButton, Variant(), Variant());
          break;
        case 2:
          work.ResetPreview(*this);
          work.StartTool(*this);
          work.ResetAreaList(*this);
          SendControl(kSyncButton, Variant(), Variant());
          break;
        default:
          break;
      }
      return {};
    case kEstimateSize:
      return Variant::I4(work.EstimateSelectedSizes(*this));
    case kHasAreas:
      return Variant::Bool(work.AreaCount(*this) > 0);
    case kHotSyncUsers: {
      std::string names;
      const HRESULT hr = HotSync::GetHotSyncUsers(names);
      return FAILED(hr) ? Variant::Error(hr) : Variant::NarrowText(names);
    }
    case kSetHotSyncUser:
      hotSync_.SetHotSyncUser(ParamText(param1));
      return Variant::Bool(true);
    case kAskYesNo: {
      const std::string text = ParamText(param1);
      const std::string caption = ParamText(param2);
      return Variant::Bool(AskYesNo(framework_.get(), caption.c_str(), text.c_str()));
    }
    case kCancel:
      // May arrive while an export runs (the page pumps its messages): the
      // flag, and nothing else.
      cancel_ = true;
      return {};
    case kPreviewSize: {
      if (GridMode()) return {};
      const LONG sizeMode = ParamI4(param1);
      const LONG zoom = ParamI4(param2);
      work.SetPreviewSizeMode(*this, sizeMode);
      work.SetPreviewZoom(*this, zoom);
      work.ShowSavedAreas(*this, zoom);
      work.RefreshView(*this);
      work.ListSavedAreas(*this, zoom);
      return {};
    }
    case kCenterPreview:
      work.CenterPreview(*this);
      return {};
    case kQueueMapFile: {
      const std::string name = ParamText(param1);
      const bool queue = ParamBool(param2);
      const LONG code = work.QueueMapFile(*this, name, queue);
      if (code == 0) ResetAfterQueue();
      return Outcome(code, 0);
    }
    case kShowSavedArea:
      work.ShowSavedArea(*this, ParamI4(param1));
      return {};
    case kDeleteArea:
      if (GridMode()) {
        const HRESULT hr = work.DeleteExportFile(*this, ParamText(param1) + kMapSuffix, true);
        // The page tells a deletion the user turned down (1) from one done.
        if (FAILED(hr)) return Variant::Error(hr);
        return hr == S_FALSE ? Variant::I4(1) : Variant();
      } else {
        work.DeleteAreaByIndex(*this, ParamI4(param1), true);
        ResetAfterQueue();
        return {};
      }
    case kRenameArea: {
      const LONG item = ParamI4(param1);
      const std::string name = ParamText(param2);
      return Variant::I4(work.RenameArea(*this, item, name) ? 1 : 0);
    }
    case kZoom: {
      const LONG zoom = ParamI4(param1);
      if (GridMode()) {
        work.ReloadSavedAreas(*this);
        gridNumber_ = zoom;
        RebuildSelectionGrid(zoom);
        work.RedrawHostView(*this);
        const double cell = settings_.GetGridSize(zoom) / 60.0;
        SendControl(kAreaSize, Variant::R8(cell), Variant::R8(cell));
      } else {
        work.SetPreviewZoom(*this, zoom);
        work.SetPreviewSizeForLevel(*this, zoom);
        work.ShowSavedAreas(*this, zoom);
        work.ListSavedAreas(*this, zoom);
      }
      return {};
    }
    case kShowCurrentMapAreas:
      work.ShowCurrentMapAreas(*this);
      return {};
    case kAreaCount:
      return Variant::I4(work.AreaCount(*this));
    default:
      return {};
  }
}

Variant CKelvoExport_Component::ExportMapCommand(const std::string& name, bool queue) {
  IUnknown* host = framework_.get();
  if (settings_.GetShowMag12RouteOnlyMsg()) {
    bool checked = false;
    ShowMessageWithCheck(host, IDS_MAG12_ROUTING_NOTE, IDS_HANDHELD_EXPORT_CAPTION, IDS_DO_NOT_SHOW_AGAIN,
                         kBoxInformation, false, &checked);
    if (checked) settings_.SetShowMag12RouteOnlyMsg(0);
  }
  LONG size = 0;
  const LONG code = operations_->ExportMap(*this, name, queue, &size);
  if (!cancel_ && size != 0) operations_->KeepExportedArea(*this, name);
  // The disk-space note is for a run that went through and wrote nothing;
  // a run that failed reports its own code to the page.
  if (!cancel_ && size == 0 && code == 0)
    ShowMessage(host, IDS_ERROR_WRITING_FILE, IDS_ERROR_CAPTION, kBoxExclamation, nullptr);
  if (size > kLargeMapBytes && !settings_.GetDisableLargeMapPerformanceWarning()) {
    bool checked = false;
    ShowMessageWithCheck(host, IDS_LARGE_MAP_NOTE, IDS_HANDHELD_EXPORT_CAPTION, IDS_DO_NOT_SHOW_AGAIN, kBoxInformation,
                         false, &checked);
    if (checked) settings_.SetDisableLargeMapPerformanceWarning(1);
  }
  return Outcome(code, size);
}

void CKelvoExport_Component::ClearAreas() {
  ExportOperations& work = *operations_;
  if (work.AreaCount(*this) <= 0) return;
  work.ClearAreaList(*this);
  if (GridMode()) {
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    SendControl(kInformationText, Variant::NarrowText(""), Variant());
    work.RedrawHostView(*this);
    SetCursor(before);
  } else {
    work.ClearConnectionAreas(*this);
    work.RedrawHostView(*this);
  }
}

void CKelvoExport_Component::ResetAfterQueue() {
  operations_->ResetTools(*this);
  SendControl(kSaveButton, Variant(), Variant());
  SendControl(kSelectCheck, Variant::I4(0), Variant());
  operations_->UpdatePreview(*this);
  operations_->ResetAreaList(*this);
}

void CKelvoExport_Component::RebuildSelectionGrid(LONG grid) {
  std::vector<geoRect> bounds;
  for (int i = 0; i < kGridRectangles; ++i) {
    double north = 0, west = 0, south = 0, east = 0;
    if (!settings_.GetGridBoundingRect(grid, i, &north, &west, &south, &east)) break;
    bounds.push_back({Units(west + 256), Units(256 - north), Units(east + 256), Units(256 - south)});
  }
  operations_->SetSelectionGrid(*this, bounds, settings_.GetGridSize(grid), settings_.GetGridMaxMag(grid),
                                settings_.GetGridMinMag(grid));
}
