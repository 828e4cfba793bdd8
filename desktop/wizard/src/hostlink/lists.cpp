// The pages' drop-down lists filled from the host: routes, route and track
// numbers, draw layers and GPS devices. Each empties the list first.
#include <string>

#include "host_interface.h"
#include "host_text.h"
#include "wizard/helpers.h"
#include "wizard/resource_ids.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

// Both limits are inclusive: route numbers 0 to 20 make 21 entries, track numbers 0 to 19 make 20.
constexpr int kLastRouteNumber = 20;
constexpr int kLastTrackNumber = 19;

// False means there is no live window to fill, and the callers then stop before they ask the host
// anything.
bool Empty(HWND list) {
  if (!list || !IsWindow(list)) return false;
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  return true;
}

}  // namespace

// Each entry carries the host's route id as its data, so a selection can be handed back to the
// host whatever its position in the list.
void TransferWizard::FillRoutes(HWND list, bool withNew, int preselect) {
  if (!Empty(list)) return;
  if (withNew) ListAddString(list, IDS_NEW_ITEM, kNewItem);
  if (auto editing = HostInterface<IVantrel_RouteEditing>(host(), IID_IVantrel_RouteEditing)) {
    LONG count = 0;
    if (FAILED(editing->RouteEditing_Count(&count))) count = 0;
    for (LONG i = 0; i < count; ++i) {
      LONG id = 0;
      ReceivedText name;
      if (FAILED(editing->RouteEditing_Id(i, &id)) || FAILED(editing->RouteEditing_Name(id, name.out()))) continue;
      ListAddText(list, name.text().c_str(), id);
    }
  }
  // With neither a "new" entry nor a wanted id, the first route is chosen; otherwise the entry is
  // found by its data.
  if (!withNew && preselect == kNoObjectId)
    SendMessageA(list, CB_SETCURSEL, 0, 0);
  else
    ListSelectData(list, preselect);
}

// Lists 0 to last with the number itself as data. A preselect out of range falls back to 0: with
// last 19, 25 selects 0. So does kAllItems when the list has no "all" entry. Returns -1 when the
// list is no window.
int TransferWizard::FillNumbers(HWND list, bool withAll, int allId, int last, int preselect) {
  if (!Empty(list)) return -1;
  if (withAll) ListAddString(list, allId, kAllItems);
  for (int n = 0; n <= last; ++n) ListAddText(list, std::to_string(n).c_str(), n);
  if (preselect == kAllItems) return ListSelectData(list, withAll ? kAllItems : 0);
  return ListSelectData(list, preselect >= 0 && preselect <= last ? preselect : 0);
}

void TransferWizard::FillRouteNumbers(HWND list, bool withAll, int preselect) {
  FillNumbers(list, withAll, IDS_ALL_ROUTE_NUMBERS, kLastRouteNumber, preselect);
}

void TransferWizard::FillTrackNumbers(HWND list, bool withAll, int preselect) {
  FillNumbers(list, withAll, IDS_ALL_TRACK_NUMBERS, kLastTrackNumber, preselect);
}

// An entry's data is the layer's index in the host's list, not its place in the drop-down. If
// layer 1 is filtered out, layers 0 and 2 stand next to each other but keep 0 and 2.
void TransferWizard::FillDrawLayers(HWND list, bool withNew, int type, int preselect) {
  if (!Empty(list)) return;
  if (withNew) ListAddString(list, IDS_NEW_ITEM, kNewItem);
  auto layers = HostInterface<IVantrel_DrawLayers>(host(), IID_IVantrel_DrawLayers);
  // The layers' types are asked only when a type is wanted.
  platform::com::ComPtr<IVantrel_DrawLayerFiles> files;
  if (type >= 0) files = HostInterface<IVantrel_DrawLayerFiles>(host(), IID_IVantrel_DrawLayerFiles);
  LONG count = 0;
  if (layers && FAILED(layers->DrawLayers_Count(&count))) count = 0;
  int added = 0;
  for (LONG i = 0; layers && i < count; ++i) {
    ReceivedText name;
    if (FAILED(layers->DrawLayers_Name(i, name.out())) || name.text().empty()) continue;
    LONG layerType = -1;
    if (files && FAILED(files->DrawLayerFiles_Type(name.get(), &layerType))) continue;
    // -1 here means the type was never asked, because none was wanted or the host lacks the
    // interface, and such layers are listed. A layer whose type was asked for but could not be
    // read has already been skipped.
    if (layerType != type && layerType != -1) continue;
    ListAddText(list, name.text().c_str(), i);
    ++added;
  }
  if (!withNew && preselect == kNoObjectId) {
    if (added > 0) SendMessageA(list, CB_SETCURSEL, 0, 0);
  } else {
    ListSelectData(list, preselect);
  }
}

// Lists the known device records by device id, not the open connections. Records whose flags are 0
// are left out, and no entry is selected here.
void TransferWizard::FillGpsDevices(HWND list) {
  if (!Empty(list)) return;
  for (const auto& [id, record] : records_)
    if (record.flags != 0) ListAddText(list, record.name.c_str(), id);
}

}  // namespace wizard
