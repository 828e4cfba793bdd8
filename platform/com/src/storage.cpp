// Structured storage in memory: a tree of elements shared by the objects
// open on them.
#include "platform/storage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/comobject.h"
#include "platform/wtext.h"

namespace platform::com {
namespace {

// Serves IStorage and IStream from a tree of Element nodes. CreateMemoryStorage makes the root;
// from there Storage's create and open calls pass through Typed into Create or Open, which check
// name and mode, add or find the child Element and let Hand wrap it in a new object. Objects open
// on one element share its bytes and children, while mode and position belong to each object. This
// process-wide code, set by FailNextStorageCreate, is used up by the next Create that reaches it,
// in whichever storage.
std::atomic<HRESULT> g_failNextCreate{S_OK};

// `storage` decides which part is in use: `children` when true, `data` when false. A parent owns
// its children and there is no link back, so no ownership cycle arises. An element taken out of
// the tree lives on while an open object still holds it.
struct Element {
  std::u16string name;
  bool storage = false;
  std::vector<std::uint8_t> data;                 // a stream's bytes
  std::vector<std::shared_ptr<Element>> children;  // a storage's elements, in creation order
  CLSID clsid = GUID_NULL;

  // Names match without regard to case, so "Data" and "DATA" are the same element. Returns null
  // when nothing matches; the returned pointer keeps the element alive even if it is then removed.
  std::shared_ptr<Element> Child(std::u16string_view n) const {
    for (const auto& c : children)
      if (WideEqualsNoCase(c->name, n)) return c;
    return nullptr;
  }
  // Matches by address, not by name. Callers hold their own shared_ptr from Child, so the element
  // outlives the erase.
  void Remove(const Element* e) {
    children.erase(std::remove_if(children.begin(), children.end(), [e](const auto& c) { return c.get() == e; }),
                   children.end());
  }
};

// Counted in UTF-16 units, without the terminator.
constexpr std::size_t kMaxName = 31;
constexpr DWORD kAccessMask = 0x3;

// Refuses null, empty and overlong names and the four reserved characters. Callers run it before
// Child, since building a string view from a null name would be undefined.
HRESULT CheckName(LPCOLESTR name) {
  if (!name) return STG_E_INVALIDPOINTER;
  const std::u16string_view n(name);
  if (n.empty() || n.size() > kMaxName) return STG_E_INVALIDNAME;
  for (char16_t c : n)
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!') return STG_E_INVALIDNAME;
  return S_OK;
}

// The two low bits hold the access: 0 reads, 1 writes, 2 does both, so 3 is the one value refused.
// The remaining mode bits are not looked at here.
HRESULT CheckMode(DWORD mode) { return (mode & kAccessMask) > STGM_READWRITE ? STG_E_INVALIDFLAG : S_OK; }
bool CanRead(DWORD mode) { return (mode & kAccessMask) != STGM_WRITE; }
bool CanWrite(DWORD mode) { return (mode & kAccessMask) != STGM_READ; }

HRESULT Describe(const Element& e, DWORD mode, DWORD flags, STATSTG* out) {
  if (!out) return STG_E_INVALIDPOINTER;
  // Fields not set below, such as the times, come out as zero, and pwcsName stays null when
  // STATFLAG_NONAME is given.
  std::memset(out, 0, sizeof *out);
  out->type = e.storage ? STGTY_STORAGE : STGTY_STREAM;
  out->cbSize.QuadPart = e.storage ? 0 : e.data.size();
  // The mode is that of the object asked, so two objects open on one element may report different
  // ones.
  out->grfMode = mode;
  out->clsid = e.clsid;
  if (!(flags & STATFLAG_NONAME)) {
    // The size includes the terminator: "Root Entry" has 10 characters and takes 22 bytes. The
    // caller owns the copy and frees it with CoTaskMemFree.
    const std::size_t bytes = (e.name.size() + 1) * sizeof(char16_t);
    out->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!out->pwcsName) return E_OUTOFMEMORY;
    std::memcpy(out->pwcsName, e.name.c_str(), bytes);
  }
  return S_OK;
}

class Stream final : public ComObject<IStream> {
 public:
  Stream(IUnknown* outer, std::shared_ptr<Element> element, DWORD mode)
      : ComObject(outer), element_(std::move(element)), mode_(mode) {}

  HRESULT Read(void* data, ULONG size, ULONG* done) override {
    // The count is cleared before the checks, so a refused call reports 0 bytes.
    if (done) *done = 0;
    if (!data && size) return STG_E_INVALIDPOINTER;
    if (!CanRead(mode_)) return STG_E_ACCESSDENIED;
    const auto& bytes = element_->data;
    // A Seek, or a SetSize through another object, can leave the position past the end, where the
    // plain subtraction would wrap round. With 10 bytes, position 8 and size 4, two bytes are read
    // and the result is still S_OK; a short count is how the end shows.
    const std::uint64_t available = position_ < bytes.size() ? bytes.size() - position_ : 0;
    const ULONG n = static_cast<ULONG>(std::min<std::uint64_t>(size, available));
    if (n) std::memcpy(data, bytes.data() + position_, n);
    position_ += n;
    if (done) *done = n;
    return S_OK;
  }
  HRESULT Write(const void* data, ULONG size, ULONG* done) override {
    if (done) *done = 0;
    if (!data && size) return STG_E_INVALIDPOINTER;
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    auto& bytes = element_->data;
    // Returns before the resize below, so an empty write past the end does not lengthen the
    // stream.
    if (size == 0) return S_OK;
    if (position_ + size > bytes.max_size()) return STG_E_MEDIUMFULL;
    // Resizing fills any gap with zeros: with 4 bytes and position 10, writing 2 bytes makes the
    // size 12 and bytes 4 to 9 zero. It may also move the buffer, so the address for the copy is
    // taken afterwards.
    if (position_ + size > bytes.size()) bytes.resize(static_cast<std::size_t>(position_ + size));
    std::memcpy(bytes.data() + position_, data, size);
    position_ += size;
    if (done) *done = size;
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    std::int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET:
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<std::int64_t>(position_);
        break;
      case STREAM_SEEK_END:
        base = static_cast<std::int64_t>(element_->data.size());
        break;
      default:
        return STG_E_INVALIDFUNCTION;
    }
    // Stream sizes stay far below 2^62, so the sum cannot overflow unless
    // the move itself is absurd: refuse those as well.
    if (move.QuadPart > (std::int64_t{1} << 62) || move.QuadPart < -(std::int64_t{1} << 62))
      return STG_E_INVALIDFUNCTION;
    const std::int64_t target = base + move.QuadPart;
    // A target before the start is refused with the position unchanged. One past the end is
    // accepted and does not change the size; a later Write fills the gap.
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<std::uint64_t>(target);
    if (position) position->QuadPart = position_;
    return S_OK;
  }
  // Growing adds zero bytes and shrinking drops the tail. The position is not moved, so it may end
  // up past the new end, which Read and Write allow for. Sizes above 2^31 bytes are refused.
  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    if (size.QuadPart > (std::uint64_t{1} << 31)) return STG_E_MEDIUMFULL;
    element_->data.resize(static_cast<std::size_t>(size.QuadPart));
    return S_OK;
  }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG* out, DWORD flags) override { return Describe(*element_, mode_, flags, out); }
  HRESULT Clone(IStream** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 protected:
  // IStream derives from ISequentialStream, so one pointer serves both identifiers.
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IStream, static_cast<IStream*>(this)}, {IID_ISequentialStream, static_cast<IStream*>(this)}});
  }

 private:
  std::shared_ptr<Element> element_;
  DWORD mode_;
  std::uint64_t position_ = 0;
};

class Storage final : public ComObject<IStorage> {
 public:
  Storage(IUnknown* outer, std::shared_ptr<Element> element, DWORD mode)
      : ComObject(outer), element_(std::move(element)), mode_(mode) {}

  HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** out) override {
    return Typed(out, [&](void** p) { return Create(name, mode, false, p); });
  }
  HRESULT OpenStream(LPCOLESTR name, void*, DWORD mode, DWORD, IStream** out) override {
    return Typed(out, [&](void** p) { return Open(name, mode, false, p); });
  }
  HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStorage** out) override {
    return Typed(out, [&](void** p) { return Create(name, mode, true, p); });
  }
  HRESULT OpenStorage(LPCOLESTR name, IStorage*, DWORD mode, void*, DWORD, IStorage** out) override {
    return Typed(out, [&](void** p) { return Open(name, mode, true, p); });
  }
  HRESULT CopyTo(DWORD, const IID*, void*, IStorage*) override { return E_NOTIMPL; }
  HRESULT MoveElementTo(LPCOLESTR, IStorage*, LPCOLESTR, DWORD) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT EnumElements(DWORD, void*, DWORD, void** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  // Takes the element, with all below it, out of the tree. Objects already open on it go on
  // working on the detached element, which is freed when the last of them lets go.
  HRESULT DestroyElement(LPCOLESTR name) override {
    if (HRESULT hr = CheckName(name); FAILED(hr)) return hr;
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    const auto found = element_->Child(name);
    if (!found) return STG_E_FILENOTFOUND;
    element_->Remove(found.get());
    return S_OK;
  }
  HRESULT RenameElement(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT SetElementTimes(LPCOLESTR, const void*, const void*, const void*) override { return E_NOTIMPL; }
  HRESULT SetClass(REFCLSID) override { return E_NOTIMPL; }
  HRESULT SetStateBits(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG* out, DWORD flags) override { return Describe(*element_, mode_, flags, out); }

 protected:
  IUnknown* Find(REFIID iid) override { return Lookup(iid, {{IID_IStorage, static_cast<IStorage*>(this)}}); }

 private:
  template <class I, class F>
  static HRESULT Typed(I** out, F&& call) {
    if (!out) return STG_E_INVALIDPOINTER;
    // Starts as null, so the caller's pointer is cleared whenever the call fails before it makes
    // an object.
    void* p = nullptr;
    const HRESULT hr = call(&p);
    *out = static_cast<I*>(p);
    return hr;
  }

  // The element's own kind picks the class, and the interface asked for matches what Typed casts
  // back to. The new object gets the mode requested for it, not the mode of this storage.
  HRESULT Hand(std::shared_ptr<Element> e, DWORD mode, void** out) {
    if (e->storage) return CreateObject<Storage>(nullptr, IID_IStorage, out, std::move(e), mode);
    return CreateObject<Stream>(nullptr, IID_IStream, out, std::move(e), mode);
  }

  HRESULT Create(LPCOLESTR name, DWORD mode, bool storage, void** out) {
    if (HRESULT hr = CheckName(name); FAILED(hr)) return hr;
    if (HRESULT hr = CheckMode(mode); FAILED(hr)) return hr;
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    // The exchange both reads and clears the code, so it acts once. It comes after the name, mode
    // and access checks: a call refused by those leaves the code waiting for the next one.
    if (const HRESULT fail = g_failNextCreate.exchange(S_OK); FAILED(fail)) return fail;
    if (const auto old = element_->Child(name)) {
      // With STGM_CREATE the old element is replaced whichever kind it is, so a new stream can
      // displace a storage and its whole subtree.
      if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
      element_->Remove(old.get());
    }
    auto made = std::make_shared<Element>();
    made->name = name;
    made->storage = storage;
    // Copied into the tree before the next line moves `made` away.
    element_->children.push_back(made);
    return Hand(std::move(made), mode, out);
  }

  HRESULT Open(LPCOLESTR name, DWORD mode, bool storage, void** out) {
    if (HRESULT hr = CheckName(name); FAILED(hr)) return hr;
    if (HRESULT hr = CheckMode(mode); FAILED(hr)) return hr;
    const auto found = element_->Child(name);
    // An element of the other kind is reported as not found, just like a missing one.
    if (!found || found->storage != storage) return STG_E_FILENOTFOUND;
    // A child cannot be opened for writing through a storage that is itself read-only.
    if (CanWrite(mode) && !CanWrite(mode_)) return STG_E_ACCESSDENIED;
    return Hand(found, mode, out);
  }

  std::shared_ptr<Element> element_;
  DWORD mode_;
};

}  // namespace

HRESULT CreateMemoryStorage(IStorage** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto root = std::make_shared<Element>();
  root->name = u"Root Entry";
  root->storage = true;
  void* p = nullptr;
  const HRESULT hr =
      CreateObject<Storage>(nullptr, IID_IStorage, &p, std::move(root), STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  *out = static_cast<IStorage*>(p);
  return hr;
}

// Passing S_OK, or another success code, cancels a pending failure, as Create acts on failing
// codes alone.
void FailNextStorageCreate(HRESULT hr) { g_failNextCreate = hr; }

}  // namespace platform::com
