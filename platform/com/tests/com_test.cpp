/*
 * Drives the contacts COM server through its interfaces, from class creation down to single name
 * and address strings. Most of the tests follow one path: write contacts.vcf into a temporary
 * handheld root, create the application, log on, then walk from folder to items to collection to
 * item. The fixture pairs COM initialisation with its release around each test. Each interface
 * pointer a test receives must be released before TearDown, which expects no live object.
 */
#include "platform/com.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/contacts.h"
#include "platform/files.h"
#include "testing/tempdir.h"

namespace {

class Contacts : public ::testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, 0); }
  void TearDown() override {
    CoUninitialize();
    EXPECT_EQ(platform::com::LiveObjects(), 0);
  }
  void WriteFile(const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before any Logon can read it. Binary mode keeps the CRLF line ends as written.
    std::ofstream(dir_.path() / "contacts.vcf", std::ios::binary) << text;
  }
  IContactsApplication* Create() {
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ContactsApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IContactsApplication,
                               &p),
              S_OK);
    return static_cast<IContactsApplication*>(p);
  }
  static std::u16string Take(BSTR s) {
    // A null BSTR reads as empty text. The copy must come before the free, and the caller's
    // pointer is dead afterwards.
    std::u16string out = s ? s : u"";
    SysFreeString(s);
    return out;
  }
  // The collection of the contacts folder, as Find reaches it.
  static IContactsCollection* Collection(IContactsApplication* app) {
    IContactsFolder* folder = nullptr;
    // Null tells the caller that no folder was to be had, as when the application is logged off.
    if (app->GetDefaultFolder(kFolderContacts, &folder) != S_OK) return nullptr;
    IUnknown* items = nullptr;
    EXPECT_EQ(folder->get_Items(&items), S_OK);
    void* coll = nullptr;
    EXPECT_EQ(items->QueryInterface(IID_IContactsCollection, &coll), S_OK);
    // Only the reference from QueryInterface passes to the caller; the two steps on the way are
    // let go here.
    items->Release();
    folder->Release();
    return static_cast<IContactsCollection*>(coll);
  }

  testing_support::TempDir dir_;
  // Declared after dir_ because it reads its path; destruction runs in reverse, so the variable
  // goes before the directory.
  testing_support::ScopedEnv root_{"QARN_HANDHELD_ROOT", dir_.str()};
};

TEST_F(Contacts, CreationFollowsTheClassTable) {
  // Starts non-null, so the null check below proves that a failed creation clears it.
  void* p = reinterpret_cast<void*>(1);
  const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IContactsApplication, &p), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_ContactsApplication, nullptr, CLSCTX_INPROC_SERVER, other, &p), E_NOINTERFACE);
  EXPECT_EQ(CoCreateInstance(CLSID_ContactsApplication, nullptr, 0x4, IID_IContactsApplication, &p),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(CLSID_ContactsApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IContactsApplication,
                             nullptr),
            E_POINTER);
  // A thread that has not initialised cannot create.
  HRESULT onOther = S_OK;
  std::thread([&] {
    void* q = nullptr;
    onOther = CoCreateInstance(CLSID_ContactsApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IContactsApplication, &q);
  }).join();
  EXPECT_EQ(onOther, CO_E_NOTINITIALIZED);
  // SetUp already initialised this thread, hence S_FALSE. That still counts as a success and needs
  // its own CoUninitialize.
  EXPECT_EQ(CoInitializeEx(nullptr, 0), S_FALSE);
  CoUninitialize();
}

TEST_F(Contacts, LogonReadsTheVCardFile) {
  // N lists last, first and middle name. ADR has two empty components before the street, so
  // street, city, state and postal code sit at indexes 2 to 5.
  WriteFile(
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;Q;;\r\n"
      "ADR;TYPE=work:;;12 Main St;Portland;ME;04101\r\nADR;TYPE=home:;;5 Oak Ave;Augusta;ME;04330\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Roe;Jane;;;\r\nEND:VCARD\r\n");
  IContactsApplication* app = Create();
  IContactsFolder* folder = nullptr;
  EXPECT_EQ(app->GetDefaultFolder(kFolderContacts, &folder), E_FAIL);  // before Logon
  ASSERT_EQ(app->Logon(nullptr), S_OK);
  EXPECT_EQ(app->GetDefaultFolder(9, &folder), E_INVALIDARG);
  IContactsCollection* coll = Collection(app);
  ASSERT_NE(coll, nullptr);
  int count = 0;
  ASSERT_EQ(coll->get_Count(&count), S_OK);
  ASSERT_EQ(count, 2);
  IContactItem* item = nullptr;
  // Items count from 1: with two cards, 1 and 2 are valid, 0 and 3 are refused.
  EXPECT_EQ(coll->Item(0, &item), E_INVALIDARG);
  EXPECT_EQ(coll->Item(3, &item), E_INVALIDARG);
  ASSERT_EQ(coll->Item(1, &item), S_OK);
  BSTR s = nullptr;
  item->get_FirstName(&s);
  EXPECT_EQ(Take(s), u"John");
  item->get_MiddleName(&s);
  EXPECT_EQ(Take(s), u"Q");
  item->get_LastName(&s);
  EXPECT_EQ(Take(s), u"Doe");
  item->get_BusinessAddressStreet(&s);
  EXPECT_EQ(Take(s), u"12 Main St");
  item->get_BusinessAddressCity(&s);
  EXPECT_EQ(Take(s), u"Portland");
  item->get_BusinessAddressState(&s);
  EXPECT_EQ(Take(s), u"ME");
  item->get_BusinessAddressPostalCode(&s);
  EXPECT_EQ(Take(s), u"04101");
  item->get_HomeAddressStreet(&s);
  EXPECT_EQ(Take(s), u"5 Oak Ave");
  item->get_HomeAddressCity(&s);
  EXPECT_EQ(Take(s), u"Augusta");
  item->get_HomeAddressState(&s);
  EXPECT_EQ(Take(s), u"ME");
  item->get_HomeAddressPostalCode(&s);
  EXPECT_EQ(Take(s), u"04330");
  item->Release();
  // Logoff keeps what was handed out alive.
  app->Logoff();
  ASSERT_EQ(coll->Item(2, &item), S_OK);
  item->get_LastName(&s);
  EXPECT_EQ(Take(s), u"Roe");
  item->Release();
  coll->Release();
  app->Release();
  EXPECT_EQ(platform::OpenHandleCount(), 0u);
}

TEST_F(Contacts, NoFileMeansNoContacts) {
  IContactsApplication* app = Create();
  ASSERT_EQ(app->Logon(nullptr), S_OK);
  IContactsCollection* coll = Collection(app);
  ASSERT_NE(coll, nullptr);
  // Starts at -1, so the 0 below can only come from get_Count.
  int count = -1;
  coll->get_Count(&count);
  EXPECT_EQ(count, 0);
  coll->Release();
  app->Release();
}

TEST_F(Contacts, MadeOnOneThreadReadOnAnother) {
  std::string file;
  for (int i = 0; i < 50; ++i) file += "BEGIN:VCARD\nN:L" + std::to_string(i) + ";F;;;\nEND:VCARD\n";
  WriteFile(file);
  IContactsApplication* app = Create();
  ASSERT_EQ(app->Logon(nullptr), S_OK);
  int seen = 0;
  std::thread worker([&] {
    for (int round = 0; round < 20; ++round) {
      IContactsCollection* coll = Collection(app);
      if (!coll) continue;  // logged off meanwhile
      int count = 0;
      coll->get_Count(&count);
      for (int i = 1; i <= count; ++i) {
        IContactItem* item = nullptr;
        if (coll->Item(i, &item) != S_OK) continue;
        BSTR s = nullptr;
        item->get_LastName(&s);
        SysFreeString(s);
        item->Release();
        ++seen;
      }
      coll->Release();
    }
  });
  // Logs off and on while the worker reads, so its Collection call may find either state.
  for (int round = 0; round < 20; ++round) {
    app->Logoff();
    app->Logon(nullptr);
  }
  // The join must come before the Release, since the worker uses app, and before seen is read
  // without a lock.
  worker.join();
  app->Release();
  EXPECT_GE(seen, 0);  // the point is TSAN's silence and no leak
}

}  // namespace
