/*
 * Checks the text helpers with tables of inputs and expected results. The string resource tests
 * read a module built in memory, which the fixture names before each test and clears afterwards,
 * because the helpers keep it in one global. The list, copy, byte-count and tolerance tests need
 * no module and so use no fixture.
 */
#include "export/util/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panekit/panekit.h"
#include "platform/resources.h"

namespace {

// A string table with the component's own texts and a few awkward ones.
HINSTANCE ComponentStrings() {
  // Built and registered on the first call only; later fixtures get the same instance, and the
  // module is never deleted.
  static platform::ui::ResourceModule* module = [] {
    auto* m = new platform::ui::ResourceModule("KelvoExport strings");
    m->AddString(103, u"Component");
    m->AddString(104, u"Control");
    m->AddString(212, u"Handheld Export");
    // Longer than the 256-character buffer, to force truncation.
    m->AddString(300, std::u16string(300, u'x'));
    m->AddString(301, u"Caf\u00e9");
    m->AddString(302, u"");
    platform::ui::RegisterModule(m);
    return m;
  }();
  return module->instance();
}

class Strings : public ::testing::Test {
 protected:
  Strings() { SetStringModule(ComponentStrings()); }
  ~Strings() override { SetStringModule(nullptr); }
};

TEST_F(Strings, LoadFromTheModulesTable) {
  struct Case {
    UINT id;
    std::string text;
  } cases[] = {
      {103, "Component"}, {212, "Handheld Export"},
      {300, std::string(255, 'x')},  // the 256-byte buffer keeps 255 and the zero
      {301, "Caf\xE9"},              // wide texts narrow to their low bytes
      {302, ""},          {9999, ""},  // a missing string is empty
  };
  for (const auto& c : cases) {
    // Old content in both targets shows that a missing or empty string overwrites rather than
    // leaves them.
    std::string text = "old";
    LoadStringText(c.id, text);
    EXPECT_EQ(text, c.text) << c.id;
    CString cstring("old");
    LoadCString(c.id, cstring);
    EXPECT_EQ(std::string(cstring), c.text) << c.id;
    // The stored length is compared too, since LoadCString writes behind the string's back and a
    // stale length could hide after the zero.
    EXPECT_EQ(cstring.GetLength(), static_cast<int>(c.text.size())) << c.id;
  }
  SetStringModule(nullptr);
  std::string text = "old";
  LoadStringText(103, text);
  EXPECT_EQ(text, "") << "no module, no strings";
}

TEST(CommaLists, SplitKeepsEmptyFields) {
  struct Case {
    const char* text;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}}, {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}}, {"a,", {"a", ""}},
      {",", {"", ""}},            {"a", {"a"}},             {"", {}},           {nullptr, {}},
  };
  for (const auto& c : cases) {
    // An entry already in the list must survive, as the split appends.
    std::vector<std::string> out = {"kept"};
    SplitCommaList(c.text, out);
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), c.fields.begin(), c.fields.end());
    EXPECT_EQ(out, expected) << (c.text ? c.text : "null");
  }
}

TEST(CommaLists, JoinAppendsWithOrWithoutSpacing) {
  struct Case {
    std::vector<std::string> list;
    const char* spacing;
    std::string out;
  } cases[] = {
      {{"a", "b", "c"}, "", "<a,b,c"},   {{"a", "b", "c"}, nullptr, "<a,b,c"},
      {{"a", "b"}, " ", "<a, b"},        {{"a", "b"}, "anything", "<a, b"},
      {{"", ""}, "", "<,"},              {{}, " ", "<"},
  };
  for (const auto& c : cases) {
    // The "<" stands for earlier text that the join must keep; with an empty list it is all that
    // remains.
    std::string out = "<";
    EXPECT_EQ(JoinCommaList(c.list, out, c.spacing), static_cast<int>(c.list.size()));
    EXPECT_EQ(out, c.out);
  }
}

TEST(Texts, DuplicateAndFree) {
  char* copy = DuplicateText("C:\\Maps");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "C:\\Maps");
  FreeText(&copy);
  EXPECT_EQ(copy, nullptr);
  // The first call cleared the pointer, so this one meets null instead of freeing the same memory
  // twice.
  FreeText(&copy);
  FreeText(nullptr);
  EXPECT_EQ(DuplicateText(""), nullptr);
}

TEST(Texts, ByteCountsAndTolerance) {
  struct Count {
    std::uint32_t bytes;
    const char* text;
  } counts[] = {
      {0, "Size: 0 bytes"},          {1, "Size: 1 byte"},           {1023, "Size: 1023 bytes"},
      {1024, "Size: 1.00 KB"},       {1536, "Size: 1.50 KB"},       {1048575, "Size: 1.00 MB"},
      {8000000, "Size: 7.63 MB"},    {4294967295u, "Size: 4.00 GB"},
  };
  // 1048575 bytes are 1023.999 KB, which two decimals would round to 1024.00, so the expected text
  // moves up to 1.00 MB. 8000000 / 1048576 = 7.629 gives 7.63 MB.
  for (const auto& c : counts) {
    std::string text = "Size: ";
    AppendByteCount(text, c.bytes);
    EXPECT_EQ(text, c.text) << c.bytes;
  }
  // The formats beyond what the component passes.
  EXPECT_EQ(PanekitFormatByteSpace(1536, 0, 0, 0), "2 KB");
  // Nine decimals are asked for and six come back.
  EXPECT_EQ(PanekitFormatByteSpace(1536, 0, 9, 0), "1.500000 KB");
  EXPECT_EQ(PanekitFormatByteSpace(-2048, 0, 1, 0), "-2.0 KB");
  // Terabytes are the largest unit here: 2048 of them stay 2048.00 TB.
  EXPECT_EQ(PanekitFormatByteSpace(1024.0 * 1024 * 1024 * 1024 * 2048, 0, 2, 0), "2048.00 TB");
  // 0.0 / 0.0 is not a number and yields an empty text.
  EXPECT_EQ(PanekitFormatByteSpace(0.0 / 0.0, 0, 2, 0), "");

  struct Tolerance {
    std::uint32_t a, b, tolerance;
    bool within;
  } tolerances[] = {
      {10, 7, 4, true}, {7, 10, 4, true}, {7, 10, 3, false}, {5, 5, 0, false}, {5, 5, 1, true},
      {0, 0xFFFFFFFFu, 5, false}, {0xFFFFFFFFu, 0xFFFFFFFEu, 2, true},
  };
  // 7 and 10 differ by 3, which is not less than 3. For 0 and 0xFFFFFFFF a plain a - b would wrap
  // to 1 and wrongly pass a tolerance of 5.
  for (const auto& t : tolerances)
    EXPECT_EQ(WithinTolerance(t.a, t.b, t.tolerance), t.within) << t.a << " " << t.b << " " << t.tolerance;
}

}  // namespace
