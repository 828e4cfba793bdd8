// Structured storage in memory: modes, names, round trips, the failing
// create.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com_fixture.h"
#include "platform/storage.h"

namespace {

class Storage : public comtest::ComTest {
 protected:
  // Every test starts with an empty storage of its own. The base is set up first and, in TearDown,
  // taken down last.
  void SetUp() override {
    ComTest::SetUp();
    ASSERT_EQ(platform::com::CreateMemoryStorage(&root_), S_OK);
  }
  void TearDown() override {
    if (root_) root_->Release();
    // Setting S_OK clears a failure that a test armed but did not use up, so it cannot hit the
    // next test's root storage.
    platform::com::FailNextStorageCreate(S_OK);
    ComTest::TearDown();
  }
  // Rewinds first, so the position left by earlier calls does not matter. The small buffer forces
  // several reads: 13 bytes come as 5, 5 and 3, and the loop ends when a read brings nothing.
  static std::string ReadAll(IStream* s) {
    LARGE_INTEGER start{0};
    s->Seek(start, STREAM_SEEK_SET, nullptr);
    std::string out;
    char buffer[5];
    ULONG n = 0;
    while (s->Read(buffer, sizeof buffer, &n) == S_OK && n > 0) out.append(buffer, n);
    return out;
  }

  IStorage* root_ = nullptr;
};

constexpr DWORD kCreateWrite = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;  // 0x1011
constexpr DWORD kRead = STGM_SHARE_EXCLUSIVE | STGM_READ;                         // 0x10

TEST_F(Storage, WrittenStreamsReadBackThroughNestedStorages) {
  IStorage* sub = nullptr;
  ASSERT_EQ(root_->CreateStorage(u"KELVO_EXPORT_STORAGE_NAME", kCreateWrite, 0, 0, &sub), S_OK);
  IStream* stream = nullptr;
  ASSERT_EQ(sub->CreateStream(u"KELVO_EXPORT_STREAM_NAME", kCreateWrite, 0, 0, &stream), S_OK);
  ULONG done = 0;
  ASSERT_EQ(stream->Write("\x01\0\0\0\0\0\0\0", 8, &done), S_OK);
  EXPECT_EQ(done, 8u);
  // Past the end: the gap reads as zeros.
  LARGE_INTEGER at{12};
  ULARGE_INTEGER position{};
  ASSERT_EQ(stream->Seek(at, STREAM_SEEK_SET, &position), S_OK);
  // Eight bytes are written and the position is 12, so this byte makes the size 13 and bytes 8 to
  // 11 become zeros. The count pointer may be null.
  stream->Write("Z", 1, nullptr);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.cbSize.QuadPart, 13u);
  EXPECT_EQ(std::u16string(stat.pwcsName), u"KELVO_EXPORT_STREAM_NAME");
  // The name in the STATSTG was allocated for the caller, who must free it.
  CoTaskMemFree(stat.pwcsName);
  char byte = 0;
  EXPECT_EQ(stream->Read(&byte, 1, &done), STG_E_ACCESSDENIED);  // opened for writing only
  stream->Release();
  sub->Release();

  // Names ignore letter case; the opened stream reads what was written.
  ASSERT_EQ(root_->OpenStorage(u"kelvo_export_storage_name", nullptr, kRead, nullptr, 0, &sub), S_OK);
  ASSERT_EQ(sub->OpenStream(u"KELVO_EXPORT_STREAM_NAME", nullptr, kRead, 0, &stream), S_OK);
  // The length is given because the data holds zero bytes; without it the string would end after
  // the first byte.
  EXPECT_EQ(ReadAll(stream), std::string("\x01\0\0\0\0\0\0\0\0\0\0\0Z", 13));
  EXPECT_EQ(stream->Write("x", 1, &done), STG_E_ACCESSDENIED);
  EXPECT_EQ(done, 0u);
  LARGE_INTEGER back{-1};
  // A position before the start is refused. Counted from the end, the same -1 is valid: 13 - 1 =
  // 12.
  EXPECT_EQ(stream->Seek(back, STREAM_SEEK_SET, &position), STG_E_INVALIDFUNCTION);
  LARGE_INTEGER fromEnd{-1};
  ASSERT_EQ(stream->Seek(fromEnd, STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 12u);
  // A storage opened for reading creates nothing and opens nothing to write.
  IStream* refused = nullptr;
  EXPECT_EQ(sub->CreateStream(u"more", kCreateWrite, 0, 0, &refused), STG_E_ACCESSDENIED);
  EXPECT_EQ(sub->OpenStream(u"KELVO_EXPORT_STREAM_NAME", nullptr, STGM_WRITE, 0, &refused), STG_E_ACCESSDENIED);
  EXPECT_EQ(refused, nullptr);
  stream->Release();
  sub->Release();
}

TEST_F(Storage, NamesModesAndTheFailingCreate) {
  IStream* s = nullptr;
  IStorage* g = nullptr;
  // A name may have at most 31 characters, so these two lie on either side of the limit.
  const std::u16string longest(31, u'n');
  const std::u16string tooLong(32, u'n');
  const struct {
    const char16_t* name;
    HRESULT expected;
  } names[] = {
      {u"\u0394\u00E9ta", S_OK},  // wide names
      {longest.c_str(), S_OK},
      {tooLong.c_str(), STG_E_INVALIDNAME},
      {u"", STG_E_INVALIDNAME},
      {u"a/b", STG_E_INVALIDNAME},
      {u"a\\b", STG_E_INVALIDNAME},
      {u"a:b", STG_E_INVALIDNAME},
      {u"a!b", STG_E_INVALIDNAME},
      {nullptr, STG_E_INVALIDPOINTER},
  };
  for (const auto& n : names) {
    EXPECT_EQ(root_->CreateStream(n.name, kCreateWrite, 0, 0, &s), n.expected);
    // Only the accepted names yield a stream. Resetting s each time keeps a refused name from
    // releasing the previous one again.
    if (s) s->Release();
    s = nullptr;
  }
  ASSERT_EQ(root_->OpenStream(u"\u0394\u00E9TA", nullptr, kRead, 0, &s), S_OK);  // ASCII letters ignore case
  s->Release();
  // The small delta does not match the capital one in the stored name: only ASCII letters are
  // folded.
  EXPECT_EQ(root_->OpenStream(u"\u03B4\u00E9ta", nullptr, kRead, 0, &s), STG_E_FILENOTFOUND);

  // Existing without STGM_CREATE; missing; the other kind; a bad access.
  ASSERT_EQ(root_->CreateStorage(u"box", kCreateWrite, 0, 0, &g), S_OK);
  g->Release();
  // "BOX" meets the storage "box": letter case is ignored here too, and streams and storages share
  // one set of names.
  EXPECT_EQ(root_->CreateStream(u"BOX", STGM_SHARE_EXCLUSIVE | STGM_WRITE, 0, 0, &s), STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(root_->OpenStream(u"box", nullptr, kRead, 0, &s), STG_E_FILENOTFOUND);
  EXPECT_EQ(root_->OpenStorage(u"missing", nullptr, kRead, nullptr, 0, &g), STG_E_FILENOTFOUND);
  // The access values are 0 for reading, 1 for writing and 2 for both, so 3 is no mode.
  EXPECT_EQ(root_->CreateStream(u"x", STGM_CREATE | 3, 0, 0, &s), STG_E_INVALIDFLAG);
  // STGM_CREATE replaces the storage with a stream.
  ASSERT_EQ(root_->CreateStream(u"box", kCreateWrite, 0, 0, &s), S_OK);
  s->Release();
  EXPECT_EQ(root_->OpenStorage(u"box", nullptr, kRead, nullptr, 0, &g), STG_E_FILENOTFOUND);
  EXPECT_EQ(root_->DestroyElement(u"box"), S_OK);
  EXPECT_EQ(root_->DestroyElement(u"box"), STG_E_FILENOTFOUND);

  // The test switch fails the next create, once, and writes nothing.
  platform::com::FailNextStorageCreate();
  EXPECT_EQ(root_->CreateStorage(u"KELVO_EXPORT_STORAGE_NAME", kCreateWrite, 0, 0, &g), STG_E_MEDIUMFULL);
  EXPECT_EQ(g, nullptr);
  // The failed create left no entry behind. The create after it succeeds, since the switch works
  // only once.
  EXPECT_EQ(root_->OpenStorage(u"KELVO_EXPORT_STORAGE_NAME", nullptr, kRead, nullptr, 0, &g), STG_E_FILENOTFOUND);
  ASSERT_EQ(root_->CreateStorage(u"KELVO_EXPORT_STORAGE_NAME", kCreateWrite, 0, 0, &g), S_OK);
  g->Release();
  STATSTG stat{};
  // With STATFLAG_NONAME no name is allocated, so there is nothing to free afterwards.
  ASSERT_EQ(root_->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.type, STGTY_STORAGE);
}

}  // namespace
