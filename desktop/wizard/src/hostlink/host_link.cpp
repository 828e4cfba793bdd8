// The host link: the program folder, the GPS connections and device
// records, the draw layers and routes the host offers, and the message box.
#include <algorithm>

#include "host_interface.h"
#include "host_text.h"
#include "platform/comptr.h"
#include "platform/typelib.h"
#include "platform/variant.h"
#include "wizard/helpers.h"
#include "wizard/resource_ids.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

// The probing loop in LoadGpsDevices stops below this value, so a connection the host keeps in
// slot 100 or above is not seen.
constexpr int kConnectionSlots = 100;  // probed 0 to 99

// Port codes 1, 2 and 3 pass unchanged and any other value becomes 0: a host port of 4 gives 0.
// StoreDeviceSettings reads 0 as "keep the port the record has".
int PortCode(LONG port) { return port >= 1 && port <= 3 ? static_cast<int>(port) : 0; }

}  // namespace

// Leaves programFolder_ as it was when the host lacks the interface, the call fails or the text is
// null. CreateRecordArray builds the type library's path from this folder, so it has to be loaded
// before LoadGpsDeviceRecords runs.
void TransferWizard::LoadProgramFolder() {
  auto folder = HostInterface<IVantrel_ProgramFolder>(host(), IID_IVantrel_ProgramFolder);
  if (!folder) return;
  ReceivedText text;
  if (SUCCEEDED(folder->ProgramFolder_Get(text.out())) && text.get()) programFolder_ = text.text();
}

// Rebuilds the choice of current device from the host's slots and adds a connection for each slot
// that is present, in use and fully readable. The device records must be loaded first, because a
// connection is matched to its record by device id. Returns the size of connections_, or 0 when
// one of the three interfaces is missing; currentDevice_ is then -1.
int TransferWizard::LoadGpsDevices() {
  currentDevice_ = -1;
  auto present = HostInterface<IVantrel_GpsConnections>(host(), IID_IVantrel_GpsConnections);
  auto use = HostInterface<IVantrel_GpsConnectionUse>(host(), IID_IVantrel_GpsConnectionUse);
  auto info = HostInterface<IVantrel_GpsConnectionInfo>(host(), IID_IVantrel_GpsConnectionInfo);
  if (!present || !use || !info) return 0;
  for (LONG slot = 0; slot < kConnectionSlots; ++slot) {
    VARIANT_BOOL isPresent = 0, inUse = 0;
    if (FAILED(present->GpsConnections_IsPresent(slot, &isPresent)) || !isPresent) continue;
    if (FAILED(use->GpsConnectionUse_InUse(slot, &inUse)) || !inUse) continue;
    LONG id = 0, port = 0;
    ReceivedText settings;
    // A slot is taken whole or not at all: one failed read skips it, so no half-filled connection
    // reaches connections_.
    if (FAILED(info->GpsConnectionInfo_DeviceId(slot, &id)) || FAILED(info->GpsConnectionInfo_Port(slot, &port)) ||
        FAILED(info->GpsConnectionInfo_Settings(slot, settings.out())))
      continue;
    GpsDeviceRecord connection;
    connection.id = id;
    connection.port = PortCode(port);
    connection.settings = settings.text();
    connection.slot = slot;
    // The host's slot, port and settings overwrite those of the matching record, so both sides
    // describe the same live connection. A device without a record still gets its connection, but
    // ConnectionState answers 0 while it is the current one.
    if (auto it = records_.find(connection.id); it != records_.end()) {
      GpsDeviceRecord& record = it->second;
      record.slot = connection.slot;
      record.port = connection.port;
      record.settings = connection.settings;
      // The host's connection knows nothing of waypoints per route: it
      // takes the record's, or it could never equal the record and every
      // transfer would close a connection the host had open as it should be.
      connection.waypointsPerRoute = record.waypointsPerRoute;
    }
    // The key is the port code, not the slot or the device id, because ConnectionState looks a
    // connection up by its record's port.
    connections_.emplace(connection.port, connection);
    // The first usable slot decides the current device: with devices 7 in slot 2 and 9 in slot 5,
    // it is 7.
    if (currentDevice_ == -1) currentDevice_ = connection.id;
  }
  return static_cast<int>(connections_.size());
}

// Asks the host for its own choice and leaves currentDevice_ alone; -1 stands for no interface or
// a failed call.
int TransferWizard::HostCurrentDevice() {
  auto records = HostInterface<IVantrel_GpsDeviceRecords>(host(), IID_IVantrel_GpsDeviceRecords);
  LONG id = -1;
  if (!records || FAILED(records->GpsDeviceRecords_Current(&id))) return -1;
  return id;
}

// Changes the wizard's own record first and then passes the result to the host. An unknown device
// id changes nothing, not even currentDevice_. Port 0 and null settings keep the record's values,
// while waypointsPerRoute is overwritten on every call. Without the host's interface the local
// change still stands.
void TransferWizard::StoreDeviceSettings(int deviceId, int port, const char* settings, int waypointsPerRoute) {
  auto it = records_.find(deviceId);
  if (it == records_.end()) return;
  GpsDeviceRecord& record = it->second;
  currentDevice_ = deviceId;
  if (port != 0) record.port = port;
  if (settings) record.settings = settings;
  record.waypointsPerRoute = waypointsPerRoute;
  auto records = HostInterface<IVantrel_GpsDeviceRecords>(host(), IID_IVantrel_GpsDeviceRecords);
  if (!records) return;
  try {
    // The BSTR must outlive the call below, so it is a named object; its conversion is what can
    // throw here.
    const HostText text(record.settings);
    records->GpsDeviceRecords_Store(nullptr, record.id, text, record.flags, nullptr, record.waypointsPerRoute,
                                    record.port);
  } catch (const platform::com::ComError&) {
    // Out of memory for the text: the host keeps what it had.
  }
}

// The pointer leads into connections_ and is good only until that entry is erased, as
// CloseReceiver does.
const GpsDeviceRecord* TransferWizard::FindConnection(int port) const {
  auto it = connections_.find(port);
  return it == connections_.end() ? nullptr : &it->second;
}

const GpsDeviceRecord* TransferWizard::FindRecord(int deviceId) const {
  auto it = records_.find(deviceId);
  return it == records_.end() ? nullptr : &it->second;
}

// One past the largest slot in use, without filling gaps: slots 2 and 5 give 6. With no
// connections the answer is 1.
int TransferWizard::NextFreeSlot() const {
  int largest = 0;
  for (const auto& [port, connection] : connections_) largest = std::max(largest, connection.slot);
  return connections_.empty() ? 1 : largest + 1;
}

// Compares the current device's record with the connection on the same port. State 0 means no
// current device or no record for it, 1 a record whose port has no connection, 2 a connection
// there that differs from the record, and 3 one that matches it. The second value is the
// connection's slot, or in state 1 a free slot to open, or -1 in state 0.
ConnectionStatus TransferWizard::ConnectionState() const {
  const GpsDeviceRecord* record = currentDevice_ == -1 ? nullptr : FindRecord(currentDevice_);
  if (!record) return {0, -1};
  const GpsDeviceRecord* connection = FindConnection(record->port);
  if (!connection) return {1, NextFreeSlot()};
  return {SameDevice(*connection, *record) ? 3 : 2, connection->slot};
}

// Makes way for a new connection. State 3 is already open as the record describes and state 0 has
// no record to go by, so both return early. States 1 and 2 are reached only through a record that
// was found, which is why FindRecord below needs no null test.
void TransferWizard::CloseReceiver() {
  const int state = ConnectionState().state;
  if (state != 1 && state != 2) return;
  const GpsDeviceRecord* record = FindRecord(currentDevice_);
  auto connections = HostInterface<IVantrel_GpsConnections>(host(), IID_IVantrel_GpsConnections);
  if (connections) connections->GpsConnections_Close(record->slot);
  // The entry goes even when the host has no connections interface, so ConnectionState finds
  // nothing on this port afterwards and answers 1.
  connections_.erase(record->port);
}

// For any mode but kCount the two interfaces are enough for a yes. With kCount the host must also
// hold at least one layer of the wanted type whose name can be read.
bool TransferWizard::HostOffersDrawLayers(int mode, int typeFilter) {
  auto objects = HostInterface<IVantrel_DrawObjects>(host(), IID_IVantrel_DrawObjects);
  auto layers = HostInterface<IVantrel_DrawLayers>(host(), IID_IVantrel_DrawLayers);
  if (!objects || !layers) return false;
  if (mode != kCount) return true;
  int wanted = 0;
  switch (typeFilter) {
    case 0: wanted = -1; break;  // any type
    case kSendDrawFile: wanted = kLayerDrawFile; break;
    case kSendWaypoints: wanted = kLayerWaypoints; break;
    case kSendTrack: wanted = kLayerTrack; break;
    default: return false;  // counts nothing
  }
  // May be null. That matters only when a type is wanted: nothing can match then, while a count of
  // any type goes on without it.
  auto files = HostInterface<IVantrel_DrawLayerFiles>(host(), IID_IVantrel_DrawLayerFiles);
  LONG count = 0;
  if (FAILED(layers->DrawLayers_Count(&count))) return false;
  int matching = 0;
  for (LONG i = 0; i < count; ++i) {
    ReceivedText name;
    if (FAILED(layers->DrawLayers_Name(i, name.out()))) continue;
    if (wanted < 0) {
      ++matching;
      continue;
    }
    LONG type = -1;
    if (files && SUCCEEDED(files->DrawLayerFiles_Type(name.get(), &type)) && type == wanted) ++matching;
  }
  return matching > 0;
}

// Outside kCount the editing interface alone is enough. With kCount at least one route must be
// known not to be empty: of three routes, one empty and one unreadable, the third still gives
// true.
bool TransferWizard::HostOffersRoutes(int mode) {
  auto editing = HostInterface<IVantrel_RouteEditing>(host(), IID_IVantrel_RouteEditing);
  if (!editing) return false;
  if (mode != kCount) return true;
  auto routes = HostInterface<IVantrel_Routes>(host(), IID_IVantrel_Routes);
  LONG count = 0;
  if (!routes || FAILED(editing->RouteEditing_Count(&count))) return false;
  int usable = 0;
  for (LONG i = 0; i < count; ++i) {
    LONG id = 0;
    // Starts as true in COM terms, so a route counts only when the host has written 0 here.
    VARIANT_BOOL empty = -1;
    if (FAILED(editing->RouteEditing_Id(i, &id)) || FAILED(routes->Routes_IsEmpty(id, &empty))) continue;
    if (empty == 0) ++usable;
  }
  return usable > 0;
}

// Turns the user's choice into the layer type that filters FillDrawLayers. When sending, the
// object sent decides; otherwise the save-as choice does. -1 means the choice has no layer type,
// and FillDrawLayers then lists every layer with a readable name.
int TransferWizard::DrawLayerTypeOfChoice() const {
  if (direction_ == kSend) {
    switch (sendObject_) {
      case kSendDrawFile: return kLayerDrawFile;
      case kSendWaypoints: return kLayerWaypoints;
      case kSendTrack: return kLayerTrack;
      default: return -1;
    }
  }
  switch (saveAs_) {
    case kSaveWaypoints: return kLayerWaypoints;
    case kSaveTrack: return kLayerTrack;
    case kSaveRoad: return kLayerRoad;
    case kSaveTrail: return kLayerTrail;
    case kSaveDrawFile: return kLayerDrawFile;
    default: return -1;
  }
}

std::string TransferWizard::DefaultRouteName() const { return LoadText(IDS_DEFAULT_ROUTE_NAME); }

int TransferWizard::ShowMessage(int textId, int captionId, UINT flags) {
  return ShowMessageText(LoadText(textId), LoadText(captionId), flags);
}

// The 0 returned on failure equals none of the answers a message box gives, so a caller that tests
// for IDYES takes it as a refusal.
int TransferWizard::ShowMessageText(const std::string& text, const std::string& caption, UINT flags) {
  try {
    return ShowMessageOnHost(text, caption, flags);
  } catch (const platform::com::ComError&) {
    return 0;  // no memory for the texts: nothing shown
  }
}

// Without a host nothing is shown and the answer is 0; a host that offers no message box gets the
// Windows one instead. May throw ComError from the conversions, which ShowMessageText catches.
int TransferWizard::ShowMessageOnHost(const std::string& text, const std::string& caption, UINT flags) {
  if (!host()) return 0;
  auto box = HostInterface<IVantrel_MessageBox>(host(), IID_IVantrel_MessageBox);
  if (!box) return MessageBoxA(GetActiveWindow(), text.c_str(), nullptr, flags);
  // If the caption's conversion throws, hostText is already complete and its destructor frees the
  // first string.
  const HostText hostText(text), hostCaption(caption);
  // The box takes its texts as variants; the strings stay ours (HostText
  // frees them), as a caller keeps what it passes by value.
  VARIANT textArg{}, captionArg{};
  textArg.vt = captionArg.vt = VT_BSTR;
  textArg.bstrVal = hostText;
  captionArg.bstrVal = hostCaption;
  LONG answer = 0;
  if (FAILED(box->MessageBox_Show(textArg, captionArg, static_cast<LONG>(flags), &answer))) return 0;
  return static_cast<int>(answer);
}

namespace {

// An array of `count` device records of the GPS component's record type,
// described by its second type library in the program folder; null on any
// failure.
SAFEARRAY* CreateRecordArray(const std::string& programFolder, ULONG count) {
  const std::string name = programFolder + kGpsTypeLibrary;
  std::u16string path;
  // Widens byte by byte. The unsigned type matters: 0xE9 becomes 0x00E9, where a signed char would
  // be sign-extended to 0xFFE9.
  for (unsigned char c : name) path.push_back(c);
  platform::com::ComPtr<ITypeLib> library;
  platform::com::ComPtr<ITypeInfo> type;
  platform::com::ComPtr<IRecordInfo> info;
  ITypeLib* l = nullptr;
  if (FAILED(LoadTypeLib(path.c_str(), &l))) return nullptr;
  // Each raw pointer goes to its holder as soon as its call has succeeded, so the early returns
  // further down leak no reference.
  library.Adopt(l);
  ITypeInfo* t = nullptr;
  if (FAILED(library->GetTypeInfoOfGuid(kGpsDeviceRecordType, &t))) return nullptr;
  type.Adopt(t);
  IRecordInfo* i = nullptr;
  if (FAILED(GetRecordInfoFromTypeInfo(type.get(), &i))) return nullptr;
  info.Adopt(i);
  ULONG size = 0;
  // LoadGpsDeviceRecords casts the array's data to GpsDeviceRecordFields and steps through it by
  // that size. A library whose record has another size would make it read at wrong offsets, so it
  // is turned down here.
  if (FAILED(info->GetSize(&size)) || size != sizeof(GpsDeviceRecordFields)) return nullptr;
  SAFEARRAYBOUND bound{count, 0};
  return SafeArrayCreateEx(VT_RECORD, 1, &bound, info.get());
}

}  // namespace

// Hands the host an empty array that already carries the record type and reads whatever array
// comes back. Returns the number of records read, which can exceed the number kept: three records
// with ids 4, 4 and 6 return 3 and add two entries. Needs programFolder_ to find the type library.
int TransferWizard::LoadGpsDeviceRecords() {
  auto host = HostInterface<IVantrel_GpsDeviceRecords>(this->host(), IID_IVantrel_GpsDeviceRecords);
  if (!host) return 0;
  SAFEARRAY* array = CreateRecordArray(programFolder_, 0);
  if (!array) return 0;
  int read = 0;
  LONG low = 0, high = -1;
  void* data = nullptr;
  if (SUCCEEDED(host->GpsDeviceRecords_Get(&array)) && array && SUCCEEDED(SafeArrayGetLBound(array, 1, &low)) &&
      SUCCEEDED(SafeArrayGetUBound(array, 1, &high)) && SUCCEEDED(SafeArrayAccessData(array, &data))) {
    const auto* fields = static_cast<const GpsDeviceRecordFields*>(data);
    // The data pointer stands at the first element whatever the lower bound is, so the index
    // starts at 0: bounds 1 to 3 read fields[0] to fields[2]. An empty array, with bounds 0 and
    // -1, reads nothing.
    for (LONG i = 0; i <= high - low; ++i, ++read) {
      const GpsDeviceRecordFields& f = fields[i];
      GpsDeviceRecord record;
      record.name = FromHostText(f.name);
      record.id = f.deviceId;
      record.settings = FromHostText(f.settings);
      record.flags = f.flags;
      record.description = FromHostText(f.description);
      record.waypointsPerRoute = f.waypointsPerRoute;
      record.port = f.port;
      records_.emplace(record.id, std::move(record));  // the first of an id stays
    }
    // An array whose data is still being accessed is locked and cannot be destroyed, so this comes
    // before SafeArrayDestroy.
    SafeArrayUnaccessData(array);
  }
  // Frees the strings inside the records too, which is why the loop copied them into std::string.
  SafeArrayDestroy(array);
  return read;
}

}  // namespace wizard
