// The component's persistence (the area list in the host's storage) and its
// preferences (the unit system).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "component/persistence.h"
#include "export_host.h"
#include "platform/storage.h"
#include "platform/wtext.h"
#include "recording_page.h"

namespace {

using platform::com::ComPtr;
using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first on whatever machine runs the test, so the expected bytes are spelled
// out without the encoder's help: 52 becomes 34 00 00 00 in hex.
void U32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Raw(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

ComPtr<IStorage> NewStorage() {
  // The creation hands out a raw pointer. It goes straight into the holder, so nothing here or in
  // the callers releases it by hand.
  IStorage* s = nullptr;
  EXPECT_EQ(platform::com::CreateMemoryStorage(&s), S_OK);
  ComPtr<IStorage> held;
  held.Adopt(s);
  return held;
}

// The export's stream in `root`, or null when it is not there.
ComPtr<IStream> OpenExportStream(IStorage* root) {
  IStorage* sub = nullptr;
  ComPtr<IStream> held;
  // A missing sub-storage gives the same null holder as a missing stream, which is how the tests
  // see that a save wrote nothing.
  if (FAILED(root->OpenStorage(platform::Widen(kExportStorageName).c_str(), nullptr, kExportLoadMode, nullptr, 0,
                               &sub)))
    return held;
  IStream* stream = nullptr;
  if (SUCCEEDED(sub->OpenStream(platform::Widen(kExportStreamName).c_str(), nullptr, kExportLoadMode, 0, &stream)))
    held.Adopt(stream);
  // Released whether or not the stream opened. The callers go on with the stream alone.
  sub->Release();
  return held;
}

Bytes ReadAll(IStream* stream) {
  // One read, from the stream's current position, of at most 4096 bytes. The result is then cut to
  // what was really read, so its length can be compared too.
  Bytes b(4096);
  ULONG done = 0;
  stream->Read(b.data(), static_cast<ULONG>(b.size()), &done);
  b.resize(done);
  return b;
}

// A storage holding the export's stream with `bytes`.
ComPtr<IStorage> StorageWith(const Bytes& bytes) {
  ComPtr<IStorage> root = NewStorage();
  IStorage* sub = nullptr;
  IStream* stream = nullptr;
  // Uses the component's own names and save mode, so a load finds the stream, while the bytes go
  // in raw. That lets a test hold streams the encoder would never produce.
  EXPECT_EQ(root->CreateStorage(platform::Widen(kExportStorageName).c_str(), kExportSaveMode, 0, 0, &sub), S_OK);
  EXPECT_EQ(sub->CreateStream(platform::Widen(kExportStreamName).c_str(), kExportSaveMode, 0, 0, &stream), S_OK);
  ULONG done = 0;
  stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &done);
  stream->Release();
  sub->Release();
  return root;
}

// A memory stream holding `bytes`, positioned at its start.
ComPtr<IStream> StreamWith(ComPtr<IStorage>& root, const Bytes& bytes) {
  // The storage goes back through `root`, so that the caller keeps it alive while it reads from
  // the stream.
  root = StorageWith(bytes);
  return OpenExportStream(root.get());
}

std::uint64_t Position(IStream* stream) {
  ULARGE_INTEGER p{};
  // A move of zero from the current position changes nothing and reports where the stream stands.
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &p);
  return p.QuadPart;
}

TEST(AreaStream, GoldenBytes) {
  CKelvoExport_MapDrawData none;
  // An empty list still saves eight bytes: version 1, then a count of 0, each as four bytes.
  EXPECT_EQ(EncodeAreaStream(none), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));

  // An area of two points saves a zero rectangle; an empty text takes four
  // bytes, a text of 12 characters 52.
  CKelvoExport_DatData twoPoints(0);
  // The saved size is four bytes for each character and its closing zero: 4 * (12 + 1) = 52 for
  // this text and 4 * (0 + 1) = 4 for the empty one. The text itself takes one byte a character,
  // and zeros fill the rest.
  ASSERT_TRUE(twoPoints.SetText(0, "West Oakland"));
  ASSERT_TRUE(twoPoints.SetText(1, ""));
  // The sixteen zeros are the four coordinates of the rectangle that an area of two points does
  // not have.
  Bytes expected(16, 0);
  U32(expected, 52);
  Raw(expected, "West Oakland");
  expected.resize(expected.size() + 40, 0);
  U32(expected, 4);
  expected.resize(expected.size() + 4, 0);
  Bytes record;
  AppendAreaRecord(twoPoints, record);
  EXPECT_EQ(record, expected);

  // A rectangle: points 0 and 2 of its outline; a missing text saves as "".
  CKelvoExport_MapDrawData list;
  // The coordinates are saved as xmin, ymin, xmax, ymax. "Oak" gets a size of 4 * (3 + 1) = 16,
  // that is three letters and 13 zeros.
  list.AddArea(geoRect{0x80000000, 0x70000000, 0x80100000, 0x70200000}, "Oak", nullptr);
  Bytes two{1, 0, 0, 0, 1, 0, 0, 0};
  U32(two, 0x80000000);
  U32(two, 0x70000000);
  U32(two, 0x80100000);
  U32(two, 0x70200000);
  U32(two, 16);
  Raw(two, "Oak");
  two.resize(two.size() + 13, 0);
  U32(two, 4);
  two.resize(two.size() + 4, 0);
  EXPECT_EQ(EncodeAreaStream(list), two);
}

TEST(AreaStream, SaveAndReadBack) {
  CKelvoExport_MapDrawData list;
  list.AddArea(geoRect{0x80000000, 0x70000000, 0x80100000, 0x70200000}, "Oakland", "Bay");
  list.AddArea(geoRect{0x81000000, 0x71000000, 0x81100000, 0x71200000}, "", "");
  ComPtr<IStorage> root = NewStorage();
  SaveAreaList(root.get(), list);
  // Saving again replaces the stream.
  SaveAreaList(root.get(), list);
  ComPtr<IStream> stream = OpenExportStream(root.get());
  ASSERT_TRUE(stream);
  // The whole stream is compared, so anything the first save had left behind, or a second list
  // appended to it, would show as extra bytes.
  EXPECT_EQ(ReadAll(stream.get()), EncodeAreaStream(list));

  const std::vector<SavedArea> read = LoadAreaList(root.get());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].rect.xmax, 0x80100000u);
  EXPECT_EQ(read[0].text1, "Oakland");
  EXPECT_EQ(read[0].text2, "Bay");
  // The second record is found only if the reader steps over the first by its saved sizes: 16 + 4
  // + 32 + 4 + 16 = 72 bytes, so it starts at offset 80.
  EXPECT_EQ(read[1].rect.ymin, 0x71000000u);
  EXPECT_EQ(read[1].text1, "");
}

TEST(AreaStream, AnotherVersionReadsFourBytes) {
  Bytes b;
  U32(b, 2);
  U32(b, 1);
  // The 24 zeros would pass for one whole record, a rectangle and two sizes of 0. Only the version
  // keeps the reader from returning it, and it must stop before the count.
  b.resize(b.size() + 24, 0);
  ComPtr<IStorage> root;
  ComPtr<IStream> stream = StreamWith(root, b);
  EXPECT_TRUE(ReadAreaStream(stream.get()).empty());
  EXPECT_EQ(Position(stream.get()), 4u);
}

// The counts and sizes are checked against the bytes left: a text without
// its zero is taken whole, a count of more records than the bytes left can
// hold ends reading at once, and a record the stream cannot hold ends it
// with the records read until then.
TEST(AreaStream, DamagedStreamsEndQuietly) {
  // `size1` is written as given and not taken from the text, so a case can promise more bytes than
  // follow. The second text is always a proper empty one.
  auto record = [](Bytes& b, std::uint32_t size1, const std::string& text1) {
    b.resize(b.size() + 16, 0x11);
    U32(b, size1);
    Raw(b, text1);
    U32(b, 4);
    b.resize(b.size() + 4, 0);
  };
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<std::string> texts;
  };
  std::vector<Case> cases;
  {
    Bytes b{1, 0, 0, 0, 1, 0, 0, 0};
    record(b, 4, "Cove");  // no zero in its size
    cases.push_back({"text without zero", b, {"Cove"}});
  }
  {
    Bytes b{1, 0, 0, 0, 2, 0, 0, 0};
    // This record takes 16 + 4 + 8 + 4 + 4 = 36 bytes. Two records need at least 2 * 24 = 48, so
    // the count is refused before the first is read and even "Bay" is not returned.
    record(b, 8, std::string("Bay\0\0\0\0\0", 8));
    cases.push_back({"count beyond the bytes left", b, {}});
  }
  {
    Bytes b{1, 0, 0, 0, 2, 0, 0, 0};
    record(b, 8, std::string("Bay\0\0\0\0\0", 8));
    // Here 36 + 32 = 68 bytes follow the count, enough for two records, so reading starts. "Bay"
    // is kept and only the second record is given up.
    record(b, 0x7FFFFFF0, "Tail");  // a size far beyond the stream
    cases.push_back({"size beyond the stream", b, {"Bay"}});
  }
  {
    Bytes b{1, 0, 0, 0, 1, 0, 0, 0};
    b.resize(b.size() + 16 + 4, 0);  // the rectangle and size 1, then nothing
    // Byte 24 is the low byte of size 1, after 8 bytes of version and count and 16 of rectangle.
    // Eight bytes of text are promised and none follow.
    b[24] = 8;
    cases.push_back({"text cut short", b, {}});
  }
  {
    Bytes b{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // A whole record of 32 bytes does follow, yet nothing may be returned, as the count is weighed
    // against the bytes left before any record is read.
    record(b, 4, std::string(4, '\0'));
    cases.push_back({"count far beyond the stream", b, {}});
  }
  cases.push_back({"version only", Bytes{1, 0, 0, 0}, {}});
  cases.push_back({"less than a version", Bytes{1, 0}, {}});
  for (const Case& c : cases) {
    ComPtr<IStorage> root;
    ComPtr<IStream> stream = StreamWith(root, c.bytes);
    const std::vector<SavedArea> read = ReadAreaStream(stream.get());
    std::vector<std::string> texts;
    for (const SavedArea& a : read) texts.push_back(a.text1);
    EXPECT_EQ(texts, c.texts) << c.what;
    // A stream can be sought beyond its end, so this shows that a wrong size was not simply
    // skipped over.
    EXPECT_LE(Position(stream.get()), c.bytes.size()) << c.what;
  }
}

class Persistence : public ExportHost {};

TEST_F(Persistence, SaveAndLoadThroughTheComponent) {
  void* p = nullptr;
  ASSERT_EQ(CKelvoExport_Component::Create(nullptr, IID_IVantrel_Persist, &p), S_OK);
  auto* persist = static_cast<IVantrel_Persist*>(p);
  // The void pointer must first become the interface that was asked for. Only from there does the
  // cast to the class find the start of the object.
  auto* c = static_cast<CKelvoExport_Component*>(persist);

  // Without a storage, both calls do nothing and still succeed.
  EXPECT_EQ(persist->Persist_Save(0, nullptr), S_OK);
  EXPECT_EQ(persist->Persist_Load(0, nullptr), S_OK);

  ComPtr<IStorage> root = NewStorage();
  EXPECT_EQ(persist->Persist_Save(0, root.get()), S_OK);
  ComPtr<IStream> stream = OpenExportStream(root.get());
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(stream.get()), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));

  // A storage that cannot create: nothing written, 0.
  ComPtr<IStorage> full = NewStorage();
  platform::com::FailNextStorageCreate();
  EXPECT_EQ(persist->Persist_Save(0, full.get()), S_OK);
  EXPECT_FALSE(OpenExportStream(full.get()));

  // Load keeps nothing: the list stays as it was, whatever the stream holds.
  c->areas().AddArea(geoRect{0x80000000, 0x70000000, 0x80100000, 0x70200000}, "Oakland", "");
  ComPtr<IStorage> saved = NewStorage();
  EXPECT_EQ(persist->Persist_Save(0, saved.get()), S_OK);
  // The list is emptied after the save, so that a load which did restore the area would show as a
  // count of 1.
  c->areas().Clear();
  EXPECT_EQ(persist->Persist_Load(0, saved.get()), S_OK);
  EXPECT_EQ(c->areas().Count(), 0);
  Bytes v2{2, 0, 0, 0, 0, 0, 0, 0};
  // Another version is no failure to the caller either. The temporary storage lives until the call
  // has returned.
  EXPECT_EQ(persist->Persist_Load(0, StorageWith(v2).get()), S_OK);
  EXPECT_EQ(persist->Persist_Load(0, NewStorage().get()), S_OK);  // no element
  EXPECT_EQ(c->areas().Count(), 0);
  persist->Release();
}

TEST_F(Persistence, TheMethodsTheComponentDoesNotOffer) {
  void* p = nullptr;
  ASSERT_EQ(CKelvoExport_Component::Create(nullptr, IID_IVantrel_Persist, &p), S_OK);
  auto* persist = static_cast<IVantrel_Persist*>(p);
  int value = 0;
  void* some = &value;
  // Starts at 5 so that the 0 checked at the end can only have been written by the call.
  SHORT dirty = 5;
  struct Case {
    int method;
    HRESULT withNull, withPointer;
  };
  // Methods without a pointer argument ignore `pointer`, so their two expected codes are the same.
  // Those that take one check it for null before they answer that they are not implemented. A
  // number without a case gives S_FALSE, which no row expects.
  auto call = [&](int method, void* pointer) -> HRESULT {
    switch (method) {
      case 2: return persist->Persist_Method2(1);
      case 3: return persist->Persist_IsDirty(1, static_cast<SHORT*>(pointer));
      case 4: return persist->Persist_Method4(1);
      case 7: return persist->Persist_Method7(pointer);
      case 8: return persist->Persist_Method8(1, pointer);
      case 9: return persist->Persist_Method9(1, 2);
      case 10: return persist->Persist_Method10(1, 2);
      case 11: return persist->Persist_Method11(pointer);
      case 12: return persist->Persist_Method12(1, pointer);
      case 13: return persist->Persist_Method13(1, 2);
      case 14: return persist->Persist_Method14(1, 2);
      default: return S_FALSE;
    }
  };
  const Case cases[] = {{2, E_NOTIMPL, E_NOTIMPL}, {3, E_POINTER, S_OK},     {4, E_NOTIMPL, E_NOTIMPL},
                        {7, E_POINTER, E_NOTIMPL}, {8, E_POINTER, E_NOTIMPL}, {9, E_NOTIMPL, E_NOTIMPL},
                        {10, E_NOTIMPL, E_NOTIMPL}, {11, E_POINTER, E_NOTIMPL}, {12, E_POINTER, E_NOTIMPL},
                        {13, E_NOTIMPL, E_NOTIMPL}, {14, E_NOTIMPL, E_NOTIMPL}};
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.method, nullptr), c.withNull) << c.method;
    // Method 3 writes a SHORT through its pointer and so gets `dirty`; the others only need
    // something that is not null.
    EXPECT_EQ(call(c.method, c.method == 3 ? static_cast<void*>(&dirty) : some), c.withPointer) << c.method;
  }
  EXPECT_EQ(dirty, 0);
  persist->Release();
}

class Preferences : public ExportHost {
 protected:
  // The factory has to be in place before the tab is shown, as showing is what makes the page. The
  // calls of that first showing are then dropped, so a test sees only what it causes itself.
  void Start() {
    cookie_ = Load();
    c_ = C(cookie_);
    ASSERT_NE(c_, nullptr);
    HostControl(cookie_)->SetPageFactory(pages_.Factory());
    ASSERT_EQ(F().ShowTab(cookie_, true), S_OK);
    ASSERT_NE(pages_.last, nullptr);
    pages_.last->calls.clear();
  }
  HRESULT Change(LONG preference, LONG value) {
    void* p = nullptr;
    // Goes through the loaded component's QueryInterface, as a host would, and gives the reference
    // back after the one call.
    EXPECT_EQ(F().ComponentOf(cookie_)->QueryInterface(IID_IVantrel_Preferences1, &p), S_OK);
    auto* prefs = static_cast<IVantrel_Preferences1*>(p);
    const HRESULT hr = prefs->Preferences1_Changed(0, preference, 0, value);
    prefs->Release();
    return hr;
  }
  SHORT cookie_ = 0;
  CKelvoExport_Component* c_ = nullptr;
  RecordingPages pages_;
};

TEST_F(Preferences, TheUnitSystemGoesToTheStateAndTheControl) {
  Start();
  RecordingPage* page = pages_.last;
  EXPECT_EQ(Change(kUnitSystemPreference, 2), S_OK);
  EXPECT_EQ(c_->state().unit_system, 2);
  EXPECT_EQ(page->calls, std::vector<std::string>{"SetUnitSystem(2)"});
  page->calls.clear();
  // Other preference numbers are answered with S_OK as well, but neither the page nor the state
  // may take the 3.
  EXPECT_EQ(Change(kUnitSystemPreference + 1, 3), S_OK);
  EXPECT_EQ(Change(0, 3), S_OK);
  EXPECT_TRUE(page->calls.empty());
  EXPECT_EQ(c_->state().unit_system, 2);
  // Hiding pulls the page's state and showing pushes it: the unit stays.
  ASSERT_EQ(F().ShowTab(cookie_, false), S_OK);
  ASSERT_EQ(F().ShowTab(cookie_, true), S_OK);
  EXPECT_EQ(c_->state().unit_system, 2);
  // Read through `pages_.last` again and not through `page`, which was taken before the tab was
  // hidden and shown.
  EXPECT_EQ(pages_.last->applied.unit_system, 2);
}

TEST_F(Preferences, WithoutAControlOnlyTheStateChanges) {
  void* p = nullptr;
  // Created directly and never loaded into the host, so there is no control to tell. The change
  // must still succeed and reach the state.
  ASSERT_EQ(CKelvoExport_Component::Create(nullptr, IID_IVantrel_Preferences1, &p), S_OK);
  auto* prefs = static_cast<IVantrel_Preferences1*>(p);
  auto* c = static_cast<CKelvoExport_Component*>(prefs);
  EXPECT_EQ(prefs->Preferences1_Changed(0, kUnitSystemPreference, 0, 1), S_OK);
  EXPECT_EQ(c->state().unit_system, 1);
  EXPECT_EQ(prefs->Preferences1_Method2(0, 0, 0), E_NOTIMPL);
  void* q = nullptr;
  // A second reference to the same component, so both interfaces are released at the end.
  ASSERT_EQ(prefs->QueryInterface(IID_IVantrel_Preferences3, &q), S_OK);
  auto* prefs3 = static_cast<IVantrel_Preferences3*>(q);
  EXPECT_EQ(prefs3->Preferences3_Method1(0, 0, 0, 0, 0, 0), E_NOTIMPL);
  EXPECT_EQ(prefs3->Preferences3_Method2(0, 0, 0, 0), E_NOTIMPL);
  prefs3->Release();
  prefs->Release();
}

}  // namespace
