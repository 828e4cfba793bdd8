// The export component on the host's map: the captured view's mouse and
// keys, the map view's events, the pick tool's selection and keys, the edit
// tool's drag of the preview's outline, the data connections other
// components announce, the host's notifications, and the preview
// operations behind the numbered commands.
#include <cstdint>
#include <string>

#include "component/component.h"
#include "component/app.h"
#include "component/host_lookup.h"
#include "component/host_views.h"
#include "export/preview/geometry.h"
#include "export/preview/preview_drag.h"
#include "export/res/resource.h"
#include "orbenth/orbenth.h"
#include "platform/ui.h"

using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// Window messages of the captured view.
constexpr LONG kMouseMove = 512;
constexpr LONG kButtonDown = 513;
constexpr LONG kButtonUp = 514;
constexpr LONG kKeyDown = 256;
constexpr LONG kCancelMode = 31;
constexpr LONG kEscapeKey = 27;
constexpr LONG kDeleteKey = 46;

// x in the low, y in the high 16 bits, each signed: a drag that leaves the
// window to the left or the top goes negative.
POINT PointOf(LONG position) {
  // For example, 0x0005FFFE has the low half 0xFFFE and the high half 5, which gives the point
  // (-2, 5).
  const auto bits = static_cast<std::uint32_t>(position);
  return POINT{static_cast<std::int16_t>(bits & 0xFFFFu), static_cast<std::int16_t>(bits >> 16)};
}

// Null when neither the framework nor one of its listed components has the interface, and also for
// a null framework.
template <class I>
ComPtr<I> HostInterfaceOf(IUnknown* framework, REFIID iid) {
  ComPtr<I> found;
  void* p = nullptr;
  if (QueryHostInterface(framework, iid, &p)) found.Adopt(static_cast<I*>(p));
  return found;
}

}  // namespace

// A borrowed pointer: the reference stays in hostInterfaces_, so callers must not release it. The
// cast holds only while that slot is filled with this very interface.
IVantrel_Map2DView_Window* CKelvoExport_Component::MapWindow() const {
  return static_cast<IVantrel_Map2DView_Window*>(hostInterfaces_[kMapWindow].get());
}

// --- The captured view ------------------------------------------------------------------

void CKelvoExport_Component::LinkCapturedView() {
  // Cheap to call at the start of each event: once a frame is held it does nothing, and after a
  // failed lookup the next event tries again. ReleaseViewFrame clears both members, so a later
  // call links anew.
  if (viewFrame_ || !framework_) return;
  capturedView_ = FindNamedView(framework_.get(), CLSID_VantrelMapView, kPrimaryViewName);
  viewFrame_ = ViewFrameOf(capturedView_.get());
}

// Settles who handles a mouse message: *handled is 1 when the component took it and 0 when it is
// left to the view. The return value is S_OK either way.
HRESULT CKelvoExport_Component::Captured_Map2DView_Mouse(LONG message, LONG, LONG position, SHORT* handled) {
  if (handled) *handled = 0;
  const POINT point = PointOf(position);
  LinkCapturedView();
  IVantrel_ViewFrame* frame = viewFrame_.get();
  // During a drag the view is not asked, so the grid keeps receiving the moves and the button-up
  // even where the view would claim the point. Without a frame both requests answer 0, which
  // counts as free.
  if (!dragging_ && (ViewFrameRequest(frame, kViewRequestBusy, point) != 0 ||
                     ViewFrameRequest(frame, kViewRequestTakesPoint, point) != 0)) {
    dragging_ = false;
    return S_OK;
  }
  const bool grid = GridMode();
  bool taken = false;
  switch (message) {
    case kButtonDown:
      taken = grid && GridCaptureEvent(message, 0, point);
      break;
    case kMouseMove:
      ViewFrameRequest(frame, kViewRequestShowPoint, point);
      // The grid sees moves only while dragging; otherwise, in either mode, the selection cursor
      // is set. It is loaded on first use and kept. The move counts as taken even when there is no
      // map window.
      if (grid && dragging_) {
        GridCaptureEvent(message, 0, point);
      } else if (IVantrel_Map2DView_Window* window = MapWindow()) {
        if (!selectionCursor_)
          selectionCursor_ = LoadCursorW(CKelvoExportApp::Instance(), MAKEINTRESOURCE(IDC_SELECT_AREA_CURSOR));
        window->Map2DView_Window_SetCursor(selectionCursor_);
      }
      taken = true;
      break;
    case kButtonUp:
      taken = grid ? GridCaptureEvent(message, 0, point) : PreviewButtonUp(point);
      break;
    default:
      // A double click (515), the right button (516) and the rest are the
      // view's own.
      break;
  }
  if (handled) *handled = taken ? 1 : 0;
  return S_OK;
}

HRESULT CKelvoExport_Component::Captured_Map2DView_Key(LONG message, LONG key, LONG position, SHORT* handled) {
  if (handled) *handled = 0;
  const POINT point = PointOf(position);
  // Unlike the mouse handler, this asks even during a drag, and a busy view ends the drag. It does
  // not link the view itself; without a frame the answer is 0 and the key is looked at.
  if (ViewFrameRequest(viewFrame_.get(), kViewRequestBusy, point) != 0) {
    dragging_ = false;
    return S_OK;
  }
  if (message == kCancelMode) dragging_ = false;
  // The test of handled comes last on purpose: the grid gets the Escape key even when the caller
  // passed no place for the answer.
  if (message == kKeyDown && key == kEscapeKey && GridMode() && GridCaptureEvent(message, key, point) && handled)
    *handled = 1;
  return S_OK;
}

HRESULT CKelvoExport_Component::Captured_Map2DView_CaptureEnded() {
  SendControl(control_command::kSelectUnchecked, Variant(), Variant());
  return S_OK;
}

// A click counts only if it can be turned into a map position inside one of the areas. Otherwise
// false leaves the button-up to the view, and the control is sent nothing.
bool CKelvoExport_Component::PreviewButtonUp(POINT point) {
  IVantrel_Map2DView_Window* window = MapWindow();
  geoPoint at{0, 0};
  if (!window || FAILED(window->Map2DView_Window_ScreenToMap(point, &at))) return false;
  if (areas_.FindContaining(at) < 0) return false;
  SendControl(control_command::kSyncButton, Variant(), Variant());
  SendControl(control_command::kInformationText, Variant::NarrowText(""), Variant());
  return true;
}

// --- Announced data connections, route line, map events ----------------------------------

HRESULT CKelvoExport_Component::DataServerEvents_NewConnection(SHORT, IUnknown* connection) {
  announced_.Accept(connection);
  return S_OK;
}

HRESULT CKelvoExport_Component::DataServerEvents_NewConnectionDeferred(SHORT, IUnknown* connection) {
  announced_.Accept(connection);
  return S_OK;
}

HRESULT CKelvoExport_Component::RouteLine_Events_Changed(LONG) {
  SendControl(control_command::kRefillRoutes, Variant(), Variant());
  return S_OK;
}

HRESULT CKelvoExport_Component::RouteLine_Events_Method2(LONG) {
  SendControl(control_command::kRefillRoutes, Variant(), Variant());
  return S_OK;
}

void CKelvoExport_Component::ViewChanged() {
  // The map events come after the host drew: the outline is updated in
  // place, never with a redraw of the whole map, which would announce
  // itself with another event.
  if (control_ && !pickTool_.tool()) UpdatePreview(false);
}

// --- The host's notifications --------------------------------------------------------------

HRESULT CKelvoExport_Component::Component_Notify(LONG event, LONG value) {
  if (event == kHostNotifyDragEnded) preview_.ResetDrag();
  if (event == kHostNotifyViewsReady && framework_ && targetBuddy_) targetBuddy_->Link();
  if (event == kHostNotifyViewActivated && value != 0) {
    auto views = HostInterfaceOf<IVantrel_Views>(framework_.get(), IID_IVantrel_Views);
    SHORT shown = 0;
    // The notification may concern another component's window, so the shown window's cookie is
    // compared with this one's before anything is done.
    if (views && SUCCEEDED(views->Views_GetShownWindow(&shown)) && shown == windowCookie_) {
      // Pulled first, so that the choice below between pick tool and plain refresh follows the
      // control's present select check.
      PullStateFromControl();
      if (!GridMode()) {
        if (state_.export_select_check != 0)
          StartPickTool();
        else
          preview_.Refresh();
      }
    }
  }
  return S_OK;
}

// --- The pick tool ------------------------------------------------------------------

void CKelvoExport_Component::ToolSelectionChanged(LONG) {
  LONG index = 0;
  if (!pickTool_.FirstSelectedIndex(&index)) return;
  // The tool reports an area's index value, which is not its position in areas_. An area missing
  // from the list is not highlighted, yet the control is still told its index.
  const int at = areas_.FindByIndexValue(index);
  if (at >= 0) areas_.Highlight(at);
  SendControl(control_command::kSelectFile, Variant::I4(index), Variant());
}

void CKelvoExport_Component::ToolKey(LONG key) {
  // The pick tool passes key-downs only, with their key code.
  if (key != kDeleteKey) return;
  // The index is read before ClearSelection, because afterwards there is no selection to read it
  // from. The control is told the new total last, once the area is deleted.
  LONG index = 0;
  if (!pickTool_.FirstSelectedIndex(&index)) return;
  pickTool_.ClearSelection();
  operations_->DeleteAreaByIndex(*this, index, true);
  SendControl(control_command::kRefresh, Variant::I4(static_cast<LONG>(areas_.TotalSize())), Variant());
}

// --- The edit tool's drag of the outline ---------------------------------------------------

namespace {

// The ids are compared together with the connection they belong to, since ids alone say nothing
// about whose item it is. An unattached outline matches nothing.
bool IsOutline(CPreviewArea& preview, const VantrelItemGeometry& g) {
  const MultiplePrintRect& outline = preview.outlineItem();
  return outline.attached() && SameObject(g.connection, preview.connection().hostConnection()) &&
         g.id1 == outline.id1() && g.id2 == outline.id2();
}

}  // namespace

// Answers whether the edit tool may start a drag at this point: *result becomes 1 only for a part
// of the preview's own outline that HitPreviewPart accepts. Failures also return S_OK, with
// *result at 0.
HRESULT CKelvoExport_Component::HitPreviewHandle(IUnknown* hit, LONG* result) {
  if (result) *result = 0;
  LinkCapturedView();
  VantrelItemGeometry g{};
  if (!viewFrame_ || FAILED(viewFrame_->ViewFrame_ItemGeometry(hit, &g))) return S_OK;
  // With the Control key held no drag starts, and one already begun is reset, before it is even
  // checked whose item was hit.
  if ((g.keys & kKeyStateControl) != 0) {
    preview_.ResetDrag();
    return S_OK;
  }
  if (!IsOutline(preview_, g)) return S_OK;
  const LONG part = ViewFrameRequest(viewFrame_.get(), kViewRequestPartAt, g.pointer, kPartTolerance, hit);
  // The pointer is passed relative to the outline's upper left corner: a pointer at x 120 with a
  // left edge of 100 gives 20.
  const bool taken = HitPreviewPart(preview_, false, part, g.pointer.x - g.screen.left, g.pointer.y - g.screen.top);
  if (result) *result = taken ? 1 : 0;
  return S_OK;
}

HRESULT CKelvoExport_Component::IsOwnItem(IUnknown* item, LONG* result) {
  if (result) *result = 0;
  LinkCapturedView();
  VantrelItemGeometry g{};
  if (!viewFrame_ || FAILED(viewFrame_->ViewFrame_ItemGeometry(item, &g))) return S_OK;
  if (result) *result = IsOutline(preview_, g) ? 1 : 0;
  return S_OK;
}

// Items that are not the preview's outline are ignored with S_OK. Only after a move that was
// accepted is the preview marked as placed by the user, which stops UpdatePreview from pulling it
// back to the map's centre.
HRESULT CKelvoExport_Component::MovePreview(IUnknown* item) {
  LinkCapturedView();
  VantrelItemGeometry g{};
  if (!viewFrame_ || FAILED(viewFrame_->ViewFrame_ItemGeometry(item, &g)) || !IsOutline(preview_, g)) return S_OK;
  if (!MovePreviewByScreenRect(preview_, g.screen, g.move, MapWindow())) return S_OK;
  previewMovedByUser_ = true;
  UpdatePreview(false);
  return S_OK;
}

// --- The preview's operations ---------------------------------------------------------------

void CKelvoExport_Component::AttachPreviewAndTools() {
  if (!preview_.Attach(framework_.get(), componentCookie_, this)) return;
  preview_.connection().Activate(true);
  preview_.connection().SetSelectable(true);
}

void CKelvoExport_Component::DetachPreviewAndTools() {
  // The pick tool works on the preview's connection, so it is let go before the preview is
  // detached.
  pickTool_.Detach();
  preview_.Detach();
}

void CKelvoExport_Component::ReleaseViewFrame() {
  viewFrame_.Reset();
  capturedView_.Reset();
}

void CKelvoExport_Component::ResetPreviewTools() {
  if (pickTool_.tool()) {
    pickTool_.ClearSelection();
    pickTool_.Detach();
  }
  areas_.ClearHighlight();
}

void CKelvoExport_Component::StartPickTool() {
  if (!preview_.attached()) return;
  // The edit tool has to go first: its Detach puts the tool manager back into host mode, which
  // would undo the component mode that the pick tool's Attach sets.
  if (preview_.editTool().tool()) preview_.editTool().Detach();
  pickTool_.Attach(&preview_.connection());
}

void CKelvoExport_Component::ResetPreviewPlacement() {
  preview_.SetAnchor(0, 0, 0);
  preview_.ResetDrag();
}

void CKelvoExport_Component::RefreshPreviewOutline() {
  // The pick tool and the outline are not used together, so the tool is dropped before the outline
  // is refreshed; ViewChanged likewise leaves the preview alone while a pick tool is held.
  if (pickTool_.tool()) pickTool_.Detach();
  preview_.RefreshOutline();
}

// Measures along the two middle lines of the rectangle, from edge to edge, rather than along its
// sides. Either output may be null.
void CKelvoExport_Component::AreaSizeKm(const geoRect& r, double* width, double* height) {
  const std::uint32_t midX = Midpoint(r.xmin, r.xmax);
  const std::uint32_t midY = Midpoint(r.ymin, r.ymax);
  const geoPoint west{r.xmin, midY}, east{r.xmax, midY}, north{midX, r.ymin}, south{midX, r.ymax};
  if (width) *width = geoDistance(&west, &east);
  if (height) *height = geoDistance(&north, &south);
}

// Brings the outline up to date and reports its size to the control. With redraw false the outline
// is updated in place, which is what the handlers of map events need.
void CKelvoExport_Component::UpdatePreview(bool redraw) {
  if (!preview_.attached()) return;
  // Until the user drags the outline it follows the map's centre; if the centre cannot be read it
  // stays where it was.
  if (!previewMovedByUser_ && mapGetter_) {
    geoPoint centre{0, 0};
    if (SUCCEEDED(mapGetter_.get()->Map2D_Get_Center(&centre))) preview_.SetCentre(centre.x, centre.y);
  }
  // While the edit tool drags the outline the host draws it; drawn from
  // here too it would jump back to where the drag began.
  if (!preview_.editTool().Busy()) preview_.ShowOutline(true, redraw);
  geoRect rect{};
  // No size is sent for a preview that has no rectangle or whose height or width is 0 or less.
  if (!preview_.Center(&rect) || preview_.height() <= 0 || preview_.width() <= 0) return;
  double width = 0, height = 0;
  AreaSizeKm(rect, &width, &height);
  SendControl(control_command::kAreaSize, Variant::R8(width), Variant::R8(height));
}

void CKelvoExport_Component::CenterPreview() {
  if (!preview_.attached()) return;
  // Cleared before the update, because UpdatePreview takes the map's centre only while this is
  // false.
  previewMovedByUser_ = false;
  UpdatePreview(true);
}

// previewMovedByUser_ is left alone, so an outline the user has dragged is not moved to the map's
// centre by a new size.
void CKelvoExport_Component::SetPreviewSize(std::int32_t height, std::int32_t width) {
  preview_.SetSize(height, width);
  UpdatePreview(true);
}

// On false neither output is written. Either pointer may be null when the caller needs just the
// other value.
bool CKelvoExport_Component::PreviewExportRect(geoRect* rect, LONG* level) {
  geoRect r{};
  if (!preview_.attached() || !preview_.Center(&r)) return false;
  if (rect) *rect = r;
  if (level) *level = previewLevel_;
  return true;
}

HRESULT CKelvoExport_Component::AddAreaItem(const CKelvoExport_DatData& area) {
  // The eight numbers are x and y in turn, so point 2 is made from v[4] and v[5]. An area without
  // four points is refused before the host is called.
  std::int32_t v[8] = {};
  if (!area.FirstFourPoints(v)) return E_INVALIDARG;
  geoPoint points[4];
  for (int i = 0; i < 4; ++i)
    points[i] = geoPoint{static_cast<std::uint32_t>(v[2 * i]), static_cast<std::uint32_t>(v[2 * i + 1])};
  const AreaClasses classes = CurrentAreaClasses();
  return preview_.connection().AddArea(points, area.IndexValue(), static_cast<LONG>(classes.normal),
                                       static_cast<LONG>(classes.highlighted));
}

HRESULT CKelvoExport_Component::RemoveAreaItem(const CKelvoExport_DatData& area) {
  // The host removes an area by position, so the middle of the area's rectangle stands for it.
  const geoRect r = area.GetRect();
  return preview_.connection().RemoveAreaAt(geoPoint{Midpoint(r.xmin, r.xmax), Midpoint(r.ymin, r.ymax)});
}

// --- The tab in preview mode ------------------------------------------------------------------

void CKelvoExport_Component::ShowPreviewOnTab() {
  // The saved areas are reloaded before they are shown and listed, so that both steps work on the
  // fresh lists.
  operations_->ReloadSavedAreas(*this);
  // Before the page chose a level there is nothing to show, and the view
  // is left at its own zoom.
  if (SavedAreaLists::IndexOf(previewLevel_) >= 0) {
    operations_->ShowSavedAreas(*this, previewLevel_);
    operations_->ListSavedAreas(*this, previewLevel_);
  }
  if (!control_) {
    ResetPreviewTools();
    areas_.ClearHighlight();
  } else {
    // Opening the tab puts the preview back on the map's centre. The connection is activated
    // before the outline is refreshed, and the map redraw is requested last so that it covers
    // both.
    previewMovedByUser_ = false;
    UpdatePreview(false);
    preview_.connection().Activate(true);
    RefreshPreviewOutline();
    RequestMapRedraw();
  }
  // Sent with or without a control; a host that lacks the interface is simply not asked.
  if (auto tab = HostInterfaceOf<IVantrel_TabRequests>(framework_.get(), IID_IVantrel_TabRequests))
    tab->TabRequests_Send(kTabRequestShowMap, componentCookie_);
}

// The opposite of showing the tab: tools and highlight go first, then the drag and the outline,
// and the connection is switched off last, while the preview itself stays attached.
void CKelvoExport_Component::ResetPreviewSelection() {
  ResetPreviewTools();
  preview_.ResetDrag();
  preview_.HideOutline();
  preview_.connection().Activate(false);
}
