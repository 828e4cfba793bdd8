// Built-in type libraries, record information over their record types, and
// one-dimensional arrays of records.
#include "platform/typelib.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/comobject.h"
#include "platform/files.h"

namespace platform::com {
namespace {

// Keeps a process-wide table of record types and builds COM objects over them. RegisterTypeLibrary
// fills the table; LoadTypeLib then finds an entry by file name and index and returns a TypeLib,
// which makes a TypeInfo for a record's GUID. GetRecordInfoFromTypeInfo turns that into a
// RecordInfo holding the field offsets. SafeArrayCreateEx stores a reference to the record
// information in front of the array, and the resizing and destroying calls use it to clear or
// initialise elements.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Keyed by the lower-case file name and the library index; `lock` guards the map. The type lists
// are const and shared, so a loaded TypeLib keeps its list after the entry is replaced or erased.
struct Registry {
  std::mutex lock;
  std::map<std::pair<std::string, int>, std::shared_ptr<const std::vector<RecordType>>> libraries;
};

// Built on first use, so registration also works from another file's static initialiser, whatever
// the order of those.
Registry& Libraries() {
  static Registry registry;
  return registry;
}

// Where each field of a record type lies.
struct Layout {
  // Runs parallel to `offsets`: entry i of each describes the same field.
  std::vector<VARTYPE> fields;
  std::vector<std::size_t> offsets;
  std::size_t size = 0;
};

// Places the fields in order, each aligned to its own size. With 8-byte pointers and a 4-byte
// LONG, {VT_I4, VT_BSTR} gives offsets 0 and 8 and size 16. Returns false, leaving `out`
// untouched, for a field of another type.
bool MakeLayout(const std::vector<VARTYPE>& fields, Layout* out) {
  Layout layout;
  std::size_t at = 0, widest = 1;
  for (VARTYPE vt : fields) {
    std::size_t size = 0;
    if (vt == VT_BSTR) size = sizeof(BSTR);
    else if (vt == VT_I4) size = sizeof(LONG);
    else return false;
    // Rounds up to the next multiple of `size`: at 4 with size 8, (4 + 7) / 8 * 8 = 8.
    at = (at + size - 1) / size * size;
    layout.offsets.push_back(at);
    at += size;
    widest = std::max(widest, size);
  }
  layout.fields = fields;
  // Padding the end to the widest field keeps each element of an array aligned: {VT_BSTR, VT_I4}
  // ends at 12 and becomes 16. The minimum of 1 keeps a record without fields from having size 0,
  // which SafeArrayCreateEx refuses.
  layout.size = std::max<std::size_t>((at + widest - 1) / widest * widest, 1);
  *out = std::move(layout);
  return true;
}

// The identifier that the stand-in's own objects answer, to reach their
// implementation from an interface pointer.
constexpr IID kTypeInfoImpl = Guid("{5B1D27C4-0E6A-4F53-9D7E-2C1A9F0B6E31}");

class TypeInfo final : public ComObject<ITypeInfo> {
 public:
  TypeInfo(IUnknown* outer, RecordType type) : ComObject(outer), type_(std::move(type)) {}
  HRESULT GetGuid(GUID* guid) override {
    if (!guid) return E_POINTER;
    *guid = type_.guid;
    return S_OK;
  }
  const RecordType& type() const { return type_; }

 protected:
  IUnknown* Find(REFIID iid) override {
    // Both identifiers give the ITypeInfo pointer, which is what GetRecordInfoFromTypeInfo relies
    // on when it casts back down to TypeInfo.
    return Lookup(iid, {{IID_ITypeInfo, static_cast<ITypeInfo*>(this)}, {kTypeInfoImpl, static_cast<ITypeInfo*>(this)}});
  }

 private:
  RecordType type_;
};

class TypeLib final : public ComObject<ITypeLib> {
 public:
  TypeLib(IUnknown* outer, std::shared_ptr<const std::vector<RecordType>> types)
      : ComObject(outer), types_(std::move(types)) {}
  UINT GetTypeInfoCount() override { return static_cast<UINT>(types_->size()); }
  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    for (const RecordType& type : *types_)
      if (type.guid == guid) return CreateObject<TypeInfo>(nullptr, IID_ITypeInfo, reinterpret_cast<void**>(info), type);
    return TYPE_E_ELEMENTNOTFOUND;
  }

 protected:
  IUnknown* Find(REFIID iid) override { return Lookup(iid, {{IID_ITypeLib, static_cast<ITypeLib*>(this)}}); }

 private:
  std::shared_ptr<const std::vector<RecordType>> types_;
};

// Handles records as raw memory by way of the layout. It has its own copy of GUID and layout, so
// it does not need the type information or library to stay alive.
class RecordInfo final : public ComObject<IRecordInfo> {
 public:
  RecordInfo(IUnknown* outer, GUID guid, Layout layout) : ComObject(outer), guid_(guid), layout_(std::move(layout)) {}

  // Meant for fresh memory: it zeroes without freeing, so strings already in the record would be
  // lost. RecordClear is the call for a record in use.
  HRESULT RecordInit(void* record) override {
    if (!record) return E_INVALIDARG;
    std::memset(record, 0, layout_.size);
    return S_OK;
  }
  HRESULT RecordClear(void* record) override {
    if (!record) return E_INVALIDARG;
    for (std::size_t i = 0; i < layout_.fields.size(); ++i)
      if (layout_.fields[i] == VT_BSTR) SysFreeString(*Field<BSTR>(record, i));
    // Zeroing leaves null strings behind, so clearing the same record again does no harm, as
    // SysFreeString accepts null.
    std::memset(record, 0, layout_.size);
    return S_OK;
  }
  // Makes a deep copy: each string is allocated anew and belongs to the target. The target must
  // already be initialised, because its old strings are freed first.
  HRESULT RecordCopy(void* source, void* target) override {
    if (!source || !target) return E_INVALIDARG;
    // Without this, clearing the target would destroy the source before it was read.
    if (source == target) return S_OK;
    RecordClear(target);
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
      if (layout_.fields[i] == VT_I4) {
        *Field<LONG>(target, i) = *Field<LONG>(source, i);
        continue;
      }
      BSTR text = *Field<BSTR>(source, i);
      // The target's field is already null from the clear above.
      if (!text) continue;
      // Copying by length keeps zeros inside the text.
      BSTR copy = SysAllocStringLen(text, SysStringLen(text));
      if (!copy) {
        // Frees the strings copied so far, so a failed copy leaves an empty record, not half of
        // one.
        RecordClear(target);
        return E_OUTOFMEMORY;
      }
      *Field<BSTR>(target, i) = copy;
    }
    return S_OK;
  }
  HRESULT GetGuid(GUID* guid) override {
    if (!guid) return E_POINTER;
    *guid = guid_;
    return S_OK;
  }
  HRESULT GetSize(ULONG* size) override {
    if (!size) return E_POINTER;
    *size = static_cast<ULONG>(layout_.size);
    return S_OK;
  }

 protected:
  IUnknown* Find(REFIID iid) override { return Lookup(iid, {{IID_IRecordInfo, static_cast<IRecordInfo*>(this)}}); }

 private:
  template <class T>
  T* Field(void* record, std::size_t i) const {
    return reinterpret_cast<T*>(static_cast<char*>(record) + layout_.offsets[i]);
  }

  GUID guid_;
  Layout layout_;
};

// An array with its record information in front of it.
struct ArrayBlock {
  // A counted reference, taken in SafeArrayCreateEx and given up in SafeArrayDestroy.
  IRecordInfo* info;
  SAFEARRAY array;
};

// Steps back from the array to the block around it. This holds just for arrays made by
// SafeArrayCreateEx; another SAFEARRAY has no such block in front.
ArrayBlock* BlockOf(SAFEARRAY* array) {
  return reinterpret_cast<ArrayBlock*>(reinterpret_cast<char*>(array) - offsetof(ArrayBlock, array));
}

// The index is widened before multiplying, so a large offset is not cut to 32 bits where size_t is
// 64. Callers keep i below the element count.
void* Element(SAFEARRAY* array, ULONG i) { return static_cast<char*>(array->pvData) + std::size_t{i} * array->cbElements; }

}  // namespace

// An entry with the same name, in any ASCII case, and the same index is replaced; libraries loaded
// earlier keep the old types.
void RegisterTypeLibrary(const std::string& fileName, int index, std::vector<RecordType> types) {
  Registry& r = Libraries();
  std::lock_guard<std::mutex> hold(r.lock);
  r.libraries[{Lower(fileName), index}] = std::make_shared<const std::vector<RecordType>>(std::move(types));
}

void UnregisterTypeLibrary(const std::string& fileName, int index) {
  Registry& r = Libraries();
  std::lock_guard<std::mutex> hold(r.lock);
  r.libraries.erase({Lower(fileName), index});
}

}  // namespace platform::com

using namespace platform::com;

HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** library) {
  if (!library) return E_POINTER;
  *library = nullptr;
  if (!file) return E_INVALIDARG;
  std::u16string path(file);
  // The index used when the path names none.
  int index = 1;
  // A trailing "\<digits>" picks the library inside the file.
  const std::size_t cut = path.find_last_of(u"\\/");
  // The length test admits at most four digits, so the index cannot pass 9999 and a longer number
  // stays part of the path. For "a.tlb\2", cut is 5 and the size 7: the index becomes 2 and the
  // path "a.tlb".
  if (cut != std::u16string::npos && cut + 1 < path.size() && cut + 6 > path.size() &&
      std::all_of(path.begin() + static_cast<std::ptrdiff_t>(cut) + 1, path.end(),
                  [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    index = 0;
    for (std::size_t i = cut + 1; i < path.size(); ++i) index = index * 10 + (path[i] - u'0');
    path.resize(cut);
  }
  std::error_code error;
  // The file has to exist, but its contents are not read here; the types come from the table.
  if (!std::filesystem::is_regular_file(platform::MapPath(path), error)) return TYPE_E_CANTLOADLIBRARY;
  // The table knows bare file names, so the directory plays no part in the lookup. Characters
  // beyond ASCII become '?', which makes names differing just in those the same key.
  const std::size_t slash = path.find_last_of(u"\\/");
  std::string name;
  for (std::size_t i = slash == std::u16string::npos ? 0 : slash + 1; i < path.size(); ++i)
    name.push_back(path[i] < 0x80 ? static_cast<char>(path[i]) : '?');
  std::shared_ptr<const std::vector<RecordType>> types;
  {
    Registry& r = Libraries();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.libraries.find({Lower(name), index});
    if (it == r.libraries.end()) return TYPE_E_CANTLOADLIBRARY;
    // Taking a share under the lock lets the object be created after the lock is dropped, even if
    // the entry is erased meanwhile.
    types = it->second;
  }
  return CreateObject<TypeLib>(nullptr, IID_ITypeLib, reinterpret_cast<void**>(library), std::move(types));
}

HRESULT GetRecordInfoFromTypeInfo(ITypeInfo* type, IRecordInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (!type) return E_INVALIDARG;
  void* impl = nullptr;
  // Asking for the private identifier is what justifies the downcast below: an ITypeInfo that does
  // not answer it is refused.
  if (FAILED(type->QueryInterface(kTypeInfoImpl, &impl)) || !impl) return E_INVALIDARG;
  auto* own = static_cast<TypeInfo*>(static_cast<ITypeInfo*>(impl));
  const GUID guid = own->type().guid;
  Layout layout;
  const bool made = MakeLayout(own->type().fields, &layout);
  // Gives back the reference that QueryInterface added. GUID and layout have been copied by now,
  // and this comes before the test so that both outcomes release it.
  own->Release();
  if (!made) return E_INVALIDARG;
  return CreateObject<RecordInfo>(nullptr, IID_IRecordInfo, reinterpret_cast<void**>(info), guid, std::move(layout));
}

// Supports one-dimensional arrays of records, with `extra` as their IRecordInfo; other requests
// return null. The caller frees the result with SafeArrayDestroy.
SAFEARRAY* SafeArrayCreateEx(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bound, void* extra) {
  if (vt != VT_RECORD || dims != 1 || !bound || !extra) return nullptr;
  auto* info = static_cast<IRecordInfo*>(extra);
  ULONG size = 0;
  if (FAILED(info->GetSize(&size)) || size == 0) return nullptr;
  auto* block = static_cast<ArrayBlock*>(std::calloc(1, sizeof(ArrayBlock)));
  if (!block) return nullptr;
  SAFEARRAY* array = &block->array;
  array->cDims = 1;
  array->fFeatures = FADF_RECORD;
  array->cbElements = size;
  // The count stays 0 until there is storage behind it. An empty array keeps a null data pointer
  // and its lower bound.
  array->rgsabound[0] = {0, bound->lLbound};
  if (bound->cElements > 0) {
    array->pvData = std::calloc(bound->cElements, size);
    if (!array->pvData) {
      std::free(block);
      return nullptr;
    }
    array->rgsabound[0].cElements = bound->cElements;
  }
  // The reference is taken after the last step that can fail, so the early returns have none to
  // release.
  info->AddRef();
  block->info = info;
  for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) info->RecordInit(Element(array, i));
  return array;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* bound) {
  if (!array || !bound) return E_INVALIDARG;
  // Resizing may move the data, which would leave a pointer from SafeArrayAccessData dangling.
  if (array->cLocks) return DISP_E_ARRAYISLOCKED;
  IRecordInfo* info = BlockOf(array)->info;
  const ULONG old = array->rgsabound[0].cElements, count = bound->cElements;
  // Dropped records are cleared while their memory still exists, as their strings would leak
  // otherwise. Going from 5 to 3 elements clears 3 and 4; when growing, the loop does not run.
  for (ULONG i = count; i < old; ++i) info->RecordClear(Element(array, i));
  if (count == 0) {
    std::free(array->pvData);
    array->pvData = nullptr;
  } else if (count != old) {
    // Surviving records move as plain bytes, which suits them since they hold numbers and string
    // pointers. From an empty array the old pointer is null and realloc acts as malloc.
    void* grown = std::realloc(array->pvData, std::size_t{count} * array->cbElements);
    if (!grown) {
      // Nothing dropped was lost: shrinking never fails, growing leaves it.
      return E_OUTOFMEMORY;
    }
    array->pvData = grown;
    // realloc leaves the added part undefined, so the new records must be zeroed before a later
    // clear reads their string pointers.
    for (ULONG i = old; i < count; ++i) info->RecordInit(Element(array, i));
  }
  array->rgsabound[0] = {count, bound->lLbound};
  return S_OK;
}

// Each successful call needs a matching SafeArrayUnaccessData; until the count is back at 0,
// redimensioning and destroying are refused. The pointer is null for an empty array.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  ++array->cLocks;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dim != 1) return DISP_E_BADINDEX;
  *bound = array->rgsabound[0].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  // The bound is inclusive: lower bound 1 with 3 elements gives 3. An empty array gives one less
  // than its lower bound.
  if (dim != 1) return DISP_E_BADINDEX;
  *bound = array->rgsabound[0].lLbound + static_cast<LONG>(array->rgsabound[0].cElements) - 1;
  return S_OK;
}

// Hands out a new reference, which the caller releases.
HRESULT SafeArrayGetRecordInfo(SAFEARRAY* array, IRecordInfo** info) {
  if (!array || !info) return E_INVALIDARG;
  *info = BlockOf(array)->info;
  (*info)->AddRef();
  return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  if (array->cLocks) return DISP_E_ARRAYISLOCKED;
  ArrayBlock* block = BlockOf(array);
  // Records are cleared before the record information is released, since that object knows where
  // their strings lie.
  for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) block->info->RecordClear(Element(array, i));
  block->info->Release();
  std::free(array->pvData);
  std::free(block);
  return S_OK;
}
