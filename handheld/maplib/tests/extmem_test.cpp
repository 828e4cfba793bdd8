#include "map/extmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

// The bytes in use are private; the class names this peek as its friend so
// that tests can check them.
struct CDExtMemPeek {
  static std::uint16_t Used(const CDExtMem& m) { return m.length_; }
  static std::string Content(CDExtMem& m) {
    return std::string(reinterpret_cast<const char*>(m.GetBuffer()), m.length_);
  }
};

namespace {

using Peek = CDExtMemPeek;

TEST(CDExtMem, StartsEmptyOrWithTheInitialBlock) {
  CDExtMem none;
  EXPECT_EQ(none.GetBuffer(), nullptr);
  EXPECT_EQ(none.GetLength(), 0u);
  CDExtMem sized(40);
  EXPECT_NE(sized.GetBuffer(), nullptr);
  EXPECT_EQ(sized.GetLength(), 40u);
  EXPECT_EQ(Peek::Used(sized), 0u);
  static_assert(!std::is_copy_constructible_v<CDExtMem>);
  static_assert(!std::is_copy_assignable_v<CDExtMem>);
}

TEST(CDExtMem, OneByteIntoAnEmptyBufferGrowsByAHundred) {
  CDExtMem m;
  ASSERT_TRUE(m.Insert(0, std::uint8_t{'x'}));
  EXPECT_EQ(Peek::Used(m), 1u);
  EXPECT_EQ(m.GetLength(), 100u);
}

TEST(CDExtMem, AppendingAtGetLengthBuildsNulTerminatedNames) {
  CDExtMem m;
  ASSERT_TRUE(m.Insert(m.GetLength(), "Seattle"));
  EXPECT_EQ(m.GetLength(), 7u);  // a run grows the block to the exact size
  ASSERT_TRUE(m.Insert(m.GetLength(), std::uint8_t{0}));
  EXPECT_EQ(m.GetLength(), 107u);
  ASSERT_TRUE(m.Insert(m.GetLength(), "Tacoma"));
  ASSERT_TRUE(m.Insert(m.GetLength(), std::uint8_t{0}));
  EXPECT_EQ(m.GetLength(), 107u);  // both fitted in place
  EXPECT_EQ(Peek::Content(m), std::string("Seattle\0Tacoma\0", 15));
}

TEST(CDExtMem, InsertBeforeTheEndShiftsTheTail) {
  CDExtMem m;
  ASSERT_TRUE(m.SetData("abef", 4));
  ASSERT_TRUE(m.Insert(2, "cd"));
  EXPECT_EQ(Peek::Content(m), "abcdef");
  EXPECT_EQ(m.GetLength(), 6u);  // exact size when the block was too small
  ASSERT_TRUE(m.Insert(0, std::uint8_t{'>'}));
  EXPECT_EQ(Peek::Content(m), ">abcdef");
  EXPECT_EQ(m.GetLength(), 106u);
  // A middle insert into a roomy block keeps its capacity.
  ASSERT_TRUE(m.Insert(3, "_", 1));
  EXPECT_EQ(Peek::Content(m), ">ab_cdef");
  EXPECT_EQ(m.GetLength(), 106u);
}

// Inserting bytes taken from the buffer itself must not read the block it
// is replacing.
TEST(CDExtMem, InsertsACopyOfItsOwnBytes) {
  CDExtMem m;
  ASSERT_TRUE(m.SetData("abc", 3));
  ASSERT_TRUE(m.Insert(1, m.GetBuffer(), 3));
  EXPECT_EQ(Peek::Content(m), "aabcbc");
}

TEST(CDExtMem, DeleteCutsTheCountAtTheEnd) {
  struct Case {
    std::uint16_t pos, n;
    bool ok;
    const char* left;
  } cases[] = {
      {2, 10, true, "ab"},
      {1, 2, true, "ade"},
      {0, 5, true, ""},
      {5, 1, false, "abcde"},
      {9, 1, false, "abcde"},
  };
  for (const auto& c : cases) {
    CDExtMem m;
    ASSERT_TRUE(m.SetData("abcde", 5));
    EXPECT_EQ(m.Delete(c.pos, c.n), c.ok) << c.pos << "," << c.n;
    EXPECT_EQ(Peek::Content(m), c.left) << c.pos << "," << c.n;
  }
}

TEST(CDExtMem, EmptyKeepsTheBlockForTheNextAppend) {
  CDExtMem m;
  ASSERT_TRUE(m.Insert(0, std::uint8_t{'a'}));
  std::uint8_t* block = m.LockBuffer();
  m.UnlockBuffer();
  m.Empty();
  EXPECT_EQ(Peek::Used(m), 0u);
  EXPECT_EQ(m.GetLength(), 100u);
  ASSERT_TRUE(m.Insert(m.GetLength(), std::uint8_t{'b'}));
  EXPECT_EQ(m.GetBuffer(), block);
  EXPECT_EQ(Peek::Content(m), "b");
}

TEST(CDExtMem, SetDataReplacesTheContent) {
  CDExtMem m;
  EXPECT_FALSE(m.SetData("", 0));  // no block yet
  ASSERT_TRUE(m.SetData("hello", 5));
  EXPECT_EQ(m.GetLength(), 5u);
  ASSERT_TRUE(m.SetData("hi", 2));
  EXPECT_EQ(m.GetLength(), 5u);  // a smaller content keeps the block
  EXPECT_EQ(Peek::Content(m), "hi");
}

// The pointer-address form copies the bytes the pointer points to, not the
// bytes of the pointer variable itself.
TEST(CDExtMem, SetDataThroughAPointerAddressFollowsThePointer) {
  const std::uint8_t text[] = {'w', 'x', 'y', 'z'};
  const std::uint8_t* p = text;
  CDExtMem m;
  ASSERT_TRUE(m.SetData(&p, 4));
  EXPECT_EQ(Peek::Content(m), "wxyz");
}

// Sizes are 16-bit: growth past 65535 bytes is refused, never wrapped.
TEST(CDExtMem, RefusesToGrowPast65535Bytes) {
  std::string big(65530, 'a');
  CDExtMem m;
  ASSERT_TRUE(m.Insert(0, big.c_str()));
  EXPECT_FALSE(m.Insert(m.GetLength(), "123456"));
  EXPECT_EQ(Peek::Used(m), 65530u);
  ASSERT_TRUE(m.Insert(m.GetLength(), "12345"));
  EXPECT_EQ(Peek::Used(m), 65535u);
  EXPECT_EQ(m.GetLength(), 65535u);
  EXPECT_FALSE(m.Insert(m.GetLength(), std::uint8_t{'!'}));
  EXPECT_FALSE(m.Insert(0, std::uint8_t{'!'}));
  EXPECT_EQ(Peek::Used(m), 65535u);
  EXPECT_EQ(m.GetBuffer()[65534], '5');

  // One byte short of full: the 100-byte growth is capped at the limit.
  CDExtMem n;
  ASSERT_TRUE(n.Insert(0, big.c_str()));
  ASSERT_TRUE(n.Insert(n.GetLength(), "1234"));
  ASSERT_TRUE(n.Insert(n.GetLength(), std::uint8_t{'5'}));
  EXPECT_EQ(n.GetLength(), 65535u);
  EXPECT_EQ(Peek::Used(n), 65535u);
}

}  // namespace
