// The area records' arrays: resizing keeps what it should, the texts'
// buffers grow and shrink by their capacity rules, and the selection
// record copies or zeroes what it is given.
#include "component/area_arrays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// An entry as the test expects it: its text (none: no buffer) and capacity.
struct Entry {
  std::optional<std::string> text;
  // Capacity counts characters without the closing zero. It is 0 both for an entry without a
  // buffer and for a buffer of one byte; the text tells the two apart.
  int capacity;
};

// A null text is checked for first, as a std::string can't be built from a null pointer.
std::vector<Entry> Entries(const AreaTextArray& a) {
  std::vector<Entry> out;
  for (int i = 0; i < a.Count(); ++i)
    out.push_back({a.Text(i) ? std::optional<std::string>(a.Text(i)) : std::nullopt, a.Capacity(i)});
  return out;
}

// Each case runs its steps on a new array and then compares every entry. Resize and SetCapacity
// take a buffer size in bytes, while Capacity leaves out the closing zero, so a size of 8 is
// expected back as 7.
TEST(AreaTextArray, ResizeCapacityAndAssignment) {
  const std::optional<std::string> none;
  const struct {
    const char* name;
    std::function<void(AreaTextArray&)> steps;
    std::vector<Entry> expected;
  } cases[] = {
      {"a capacity gives every entry an empty buffer", [](AreaTextArray& a) { a.Resize(3, 8); },
       {{"", 7}, {"", 7}, {"", 7}}},
      {"a capacity replaces the texts held",
       [](AreaTextArray& a) {
         a.Resize(2, 8);
         a.Assign(0, "abc");
         // "abc" would fit the new 4 bytes, yet it must go: a positive capacity starts every entry
         // afresh.
         a.Resize(3, 4);
       },
       {{"", 3}, {"", 3}, {"", 3}}},
      {"no capacity keeps the first texts when shrinking",
       [](AreaTextArray& a) {
         a.Resize(2, 8);
         a.Assign(0, "abc");
         a.Assign(1, "de");
         // A capacity of 0 asks for the texts to be kept, and the remaining entry also keeps its
         // 8-byte buffer.
         a.Resize(1, 0);
       },
       {{"abc", 7}}},
      {"no capacity adds entries without text when growing",
       [](AreaTextArray& a) {
         a.Resize(1, 8);
         a.Assign(0, "abc");
         // A negative capacity behaves as 0 does here.
         a.Resize(3, -1);
       },
       {{"abc", 7}, {none, 0}, {none, 0}}},
      {"a negative size empties", [](AreaTextArray& a) {
         a.Resize(2, 8);
         a.Resize(-4, 0);
       },
       {}},
      {"a text that fits is copied into the buffer",
       [](AreaTextArray& a) {
         a.Resize(1, 4);
         // The limit case: three characters and the zero fill the 4 bytes exactly, so the capacity
         // stays 3.
         a.Assign(0, "abc");
       },
       {{"abc", 3}}},
      {"a longer text grows the buffer to its length + 1",
       [](AreaTextArray& a) {
         a.Resize(1, 4);
         // Six characters and the zero need 7 bytes, which is read back as capacity 6, with no
         // spare room.
         a.Assign(0, "abcdef");
       },
       {{"abcdef", 6}}},
      {"an entry without text gets one of its length",
       [](AreaTextArray& a) {
         a.Resize(1, 0);
         a.Assign(0, "xy");
       },
       {{"xy", 2}}},
      {"a null text assigns the empty text",
       [](AreaTextArray& a) {
         a.Resize(1, 0);
         // A null text still creates a one-byte buffer, so the entry reads "" and not null.
         a.Assign(0, nullptr);
       },
       {{"", 0}}},
      {"a shorter text keeps the capacity",
       [](AreaTextArray& a) {
         a.Resize(1, 0);
         a.Assign(0, "abcdef");
         a.Assign(0, "x");
       },
       {{"x", 6}}},
      {"capacity 0 frees the text",
       [](AreaTextArray& a) {
         a.Resize(2, 4);
         a.SetCapacity(0, 0);
         // A negative size frees the text just as 0 does for the entry before.
         a.SetCapacity(1, -3);
       },
       {{none, 0}, {none, 0}}},
      {"capacity on an entry without text gives an empty buffer",
       [](AreaTextArray& a) {
         a.Resize(1, 0);
         a.SetCapacity(0, 5);
       },
       {{"", 4}}},
      {"growing keeps the whole text",
       [](AreaTextArray& a) {
         a.Resize(1, 4);
         a.Assign(0, "abc");
         a.SetCapacity(0, 10);
       },
       {{"abc", 9}}},
      {"shrinking keeps length - 1 bytes and a zero",
       [](AreaTextArray& a) {
         a.Resize(1, 0);
         a.Assign(0, "abcdef");
         // Four bytes hold "abc" and the zero; the rest of the text is cut off.
         a.SetCapacity(0, 4);
       },
       {{"abc", 3}}},
      {"shrinking to one byte leaves an empty text",
       [](AreaTextArray& a) {
         a.Resize(1, 0);
         a.Assign(0, "abcdef");
         a.SetCapacity(0, 1);
       },
       {{"", 0}}},
      {"shrinking a short text keeps it whole",
       [](AreaTextArray& a) {
         a.Resize(1, 16);
         a.Assign(0, "ab");
         // "ab" needs 3 of the 4 bytes, so the smaller buffer loses nothing.
         a.SetCapacity(0, 4);
       },
       {{"ab", 3}}},
      {"an index outside the array changes nothing",
       [](AreaTextArray& a) {
         a.Resize(1, 4);
         // With one entry, 1 is the first index past the end and -1 lies before the start. Both
         // calls must return false and leave the entry as it was.
         EXPECT_FALSE(a.Assign(1, "abc"));
         EXPECT_FALSE(a.Assign(-1, "abc"));
         EXPECT_FALSE(a.SetCapacity(1, 9));
         EXPECT_FALSE(a.SetCapacity(-1, 9));
       },
       {{"", 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AreaTextArray a;
    c.steps(a);
    const std::vector<Entry> got = Entries(a);
    // Stops the test on a different count, since the loop below indexes expected by the size of
    // got.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.expected[i].text) << "entry " << i;
      EXPECT_EQ(got[i].capacity, c.expected[i].capacity) << "entry " << i;
    }
  }
}

// Compares the pointers, as equal texts alone would not show that the buffer was replaced.
TEST(AreaTextArray, TheSameBufferSizeKeepsTheBuffer) {
  AreaTextArray a;
  a.Resize(1, 0);
  a.Assign(0, "abc");
  const char* before = a.Text(0);
  // Capacity gives 3 for "abc"; adding 1 for the zero names the present buffer size of 4.
  ASSERT_TRUE(a.SetCapacity(0, a.Capacity(0) + 1));
  EXPECT_EQ(a.Text(0), before);
  EXPECT_STREQ(a.Text(0), "abc");
  // A text of exactly the capacity fits without a new buffer.
  ASSERT_TRUE(a.Assign(0, "xyz"));
  EXPECT_EQ(a.Text(0), before);
}

TEST(AreaRecordArrays, ResizeKeepsTheFirstValuesAndInitSkipsEmptySizes) {
  AreaRecordArrays r;
  // Three points, two texts with buffers of 5 bytes, and four numbers; the 5 bytes show below as
  // capacity 4.
  r.Init(3, 2, 5, 4);
  EXPECT_EQ(r.points.Count(), 3);
  EXPECT_EQ(r.texts.Count(), 2);
  EXPECT_EQ(r.texts.Capacity(1), 4);
  EXPECT_EQ(r.numbers.Count(), 4);
  // The points become (1, 10), (2, 11), (3, 12) and the numbers -1 to -4: no value is zero, so a
  // kept value can't be mistaken for a new one.
  for (int i = 0; i < 3; ++i) r.points.data()[i] = {static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i + 10)};
  for (int i = 0; i < 4; ++i) r.numbers.data()[i] = -i - 1;

  // Shrinking drops (3, 12), and growing again must bring a zero pair in its place, not the old
  // values.
  r.points.Resize(2);
  r.points.Resize(4);
  ASSERT_EQ(r.points.Count(), 4);
  EXPECT_EQ(r.points.data()[1].x, 2u);
  EXPECT_EQ(r.points.data()[1].y, 11u);
  EXPECT_EQ(r.points.data()[2].x, 0u);  // new pairs are zero
  r.numbers.Resize(1);
  r.numbers.Resize(2);
  EXPECT_EQ(r.numbers.data()[0], -1);
  EXPECT_EQ(r.numbers.data()[1], 0);

  // Sizes of 0 leave their array as it was.
  r.texts.Assign(0, "kept");
  // The text buffer size of 9 has no effect either, because the text count is 0.
  r.Init(0, 0, 9, 0);
  EXPECT_EQ(r.points.Count(), 4);
  EXPECT_STREQ(r.texts.Text(0), "kept");
  EXPECT_EQ(r.numbers.Count(), 2);
  // A size above 0 does resize, here from 4 points to 1, and keeps the first value.
  r.Init(1, 0, 0, 0);
  EXPECT_EQ(r.points.Count(), 1);
  EXPECT_EQ(r.points.data()[0].x, 1u);
}

TEST(SelectionRecord, CopiesWhatIsGivenAndZeroesWhatIsNot) {
  SelectionRecord s;
  EXPECT_EQ(s.valid, 0);
  const std::int32_t rect[4] = {1, -2, 3, 4};
  std::uint8_t block[32];
  // Bytes 1 to 32, none of them zero, so a byte that was not copied shows up in the comparison.
  for (int i = 0; i < 32; ++i) block[i] = static_cast<std::uint8_t>(i + 1);
  s.Set(7, rect, block);
  EXPECT_EQ(s.valid, 1);
  EXPECT_EQ(s.kind, 7);
  EXPECT_EQ(std::memcmp(s.rect, rect, sizeof rect), 0);
  EXPECT_EQ(std::memcmp(s.block, block, sizeof block), 0);
  // Set on the filled record: null pointers must clear the earlier rectangle and block, while the
  // record stays valid and takes the new kind.
  s.Set(2, nullptr, nullptr);
  EXPECT_EQ(s.valid, 1);
  EXPECT_EQ(s.kind, 2);
  // A new record serves as the zeroed pattern for both arrays.
  const SelectionRecord zero;
  EXPECT_EQ(std::memcmp(s.rect, zero.rect, sizeof rect), 0);
  EXPECT_EQ(std::memcmp(s.block, zero.block, sizeof block), 0);
}

}  // namespace
