// The contacts objects. The cards read at Logon are one immutable vector
// shared by every object made from it, so the objects need no lock beyond
// the application's own (which guards only which vector is current) and
// their atomic reference counts.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"
#include "platform/files.h"
#include "platform/vcard.h"

namespace platform::com {
namespace {

using Cards = std::shared_ptr<const std::vector<VCard>>;

// The contacts file is read whole; a larger one than this is read only up
// to here (the cards cut off at the end are dropped as damaged).
constexpr DWORD kMaxFileBytes = 16u << 20;

// Gives an empty vector, not a null pointer, when the file cannot be opened. GetDefaultFolder
// reads null as not logged on, so a missing file still gives a folder, with no items in it.
Cards ReadContactsFile() {
  HANDLE f = CreateFileW(u"\\contacts.vcf", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::make_shared<const std::vector<VCard>>();
  DWORD size = GetFileSize(f, nullptr);
  // A failed size query counts as an empty file, and a longer file is cut: 20 MiB becomes 16 MiB.
  if (size == 0xFFFFFFFF || size > kMaxFileBytes) size = size == 0xFFFFFFFF ? 0 : kMaxFileBytes;
  std::string bytes(size, '\0');
  DWORD done = 0;
  if (size && !ReadFile(f, bytes.data(), size, &done, nullptr)) done = 0;
  // Cut to what was really read, so the zeros the buffer was filled with do not reach the parser
  // after a short or failed read.
  bytes.resize(done);
  CloseHandle(f);
  return std::make_shared<const std::vector<VCard>>(ParseVCards(bytes));
}

// Makes a new BSTR that the caller frees. The copy ends at the first zero character; an empty
// field gives a BSTR of length 0, not null.
HRESULT Text(const std::u16string& s, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocString(s.c_str());
  return S_OK;
}

// Reference counting shared by the objects below.
template <class Interface>
class Object : public Interface {
 public:
  Object() { ObjectMade(); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ULONG AddRef() override { return refs_.fetch_add(1) + 1; }
  // The count left is kept in a local because the object, and refs_ with it, may be gone by the
  // return.
  ULONG Release() override {
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Virtual, so that the delete in Release runs the derived class's destructor and lets its cards
  // go; protected, so that outside code has to use Release.
  virtual ~Object() { ObjectGone(); }
  // The shared body of QueryInterface: each object answers to IUnknown and to its one own
  // interface, and both give the same pointer.
  HRESULT Give(REFIID iid, const IID& own, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == own) {
      AddRef();
      *out = static_cast<Interface*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }

 private:
  // Starts at one, the creator's reference. Objects handed out straight from new pass it to the
  // caller without an AddRef.
  std::atomic<ULONG> refs_{1};
};

class Contact final : public Object<IContactItem> {
 public:
  // The card is looked up through the member cards_, as the parameter has been moved from by then.
  // This needs cards_ to be declared before card_, since members are initialised in the order of
  // their declaration.
  Contact(Cards cards, std::size_t index) : cards_(std::move(cards)), card_((*cards_)[index]) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return Give(iid, IID_IContactItem, out); }
  HRESULT get_FirstName(BSTR* out) override { return Text(card_.first, out); }
  HRESULT get_MiddleName(BSTR* out) override { return Text(card_.middle, out); }
  HRESULT get_LastName(BSTR* out) override { return Text(card_.last, out); }
  HRESULT get_BusinessAddressStreet(BSTR* out) override { return Text(card_.business.street, out); }
  HRESULT get_BusinessAddressCity(BSTR* out) override { return Text(card_.business.city, out); }
  HRESULT get_BusinessAddressState(BSTR* out) override { return Text(card_.business.state, out); }
  HRESULT get_BusinessAddressPostalCode(BSTR* out) override { return Text(card_.business.postalCode, out); }
  HRESULT get_HomeAddressStreet(BSTR* out) override { return Text(card_.home.street, out); }
  HRESULT get_HomeAddressCity(BSTR* out) override { return Text(card_.home.city, out); }
  HRESULT get_HomeAddressState(BSTR* out) override { return Text(card_.home.state, out); }
  HRESULT get_HomeAddressPostalCode(BSTR* out) override { return Text(card_.home.postalCode, out); }

 private:
  Cards cards_;
  // Points into the shared vector. It stays valid because cards_ holds the vector and nobody can
  // change it.
  const VCard& card_;
};

class Items final : public Object<IContactsCollection> {
 public:
  explicit Items(Cards cards) : cards_(std::move(cards)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return Give(iid, IID_IContactsCollection, out); }
  HRESULT get_Count(int* out) override {
    if (!out) return E_POINTER;
    *out = static_cast<int>(cards_->size());
    return S_OK;
  }
  HRESULT Item(int index, IContactItem** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Indexes start at 1: with three cards, 1 to 3 give elements 0 to 2, while 0 and 4 are
    // refused. The test against 1 comes first, so a negative index is never turned into a huge
    // unsigned one.
    if (index < 1 || static_cast<std::size_t>(index) > cards_->size()) return E_INVALIDARG;
    *out = new Contact(cards_, static_cast<std::size_t>(index - 1));
    return S_OK;
  }

 private:
  Cards cards_;
};

class Folder final : public Object<IContactsFolder> {
 public:
  explicit Folder(Cards cards) : cards_(std::move(cards)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return Give(iid, IID_IContactsFolder, out); }
  HRESULT get_Items(IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = static_cast<IContactsCollection*>(new Items(cards_));
    return S_OK;
  }

 private:
  Cards cards_;
};

class Application final : public Object<IContactsApplication> {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override { return Give(iid, IID_IContactsApplication, out); }
  HRESULT Logon(HANDLE) override {
    // The file is read and parsed before the lock is taken, so other calls wait only for the swap.
    // A second Logon reads the file again; folders given out earlier keep the old cards.
    Cards cards = ReadContactsFile();
    std::lock_guard lock(mutex_);
    cards_ = std::move(cards);
    return S_OK;
  }
  HRESULT Logoff() override {
    std::lock_guard lock(mutex_);
    // Lets go of the application's share only. Folders, collections and contacts already handed
    // out hold their own and go on working.
    cards_.reset();
    return S_OK;
  }
  HRESULT GetDefaultFolder(int folder, IContactsFolder** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (folder != kFolderContacts) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    // Null until the first Logon and again after Logoff.
    if (!cards_) return E_FAIL;
    *out = new Folder(cards_);
    return S_OK;
  }

 private:
  std::mutex mutex_;
  Cards cards_;
};

}  // namespace

HRESULT CreateContactsApplication(REFIID iid, void** out) {
  auto* app = new Application();
  const HRESULT hr = app->QueryInterface(iid, out);
  // Gives back the creator's reference. After a successful query the caller's is the one left;
  // after a refused one this destroys the object.
  app->Release();
  return hr;
}

}  // namespace platform::com
