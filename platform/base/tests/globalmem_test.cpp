// Global memory blocks: zeroing, sizes, locks and refused handles.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/globalmem.h"

namespace {

TEST(GlobalMem, AllocLockFree) {
  HGLOBAL h = GlobalAlloc(GHND, 44);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 44u);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 44; ++i) EXPECT_EQ(p[i], 0) << i;
  std::memset(p, 0xAB, 44);
  EXPECT_EQ(GlobalLock(h), p);  // blocks do not move
  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));  // not locked at all
  EXPECT_EQ(GlobalFree(h), nullptr);

  // A freed handle is refused, and not handed out again.
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
  HGLOBAL again = GlobalAlloc(GMEM_FIXED, 44);
  EXPECT_NE(again, h);
  GlobalFree(again);

  HGLOBAL empty = GlobalAlloc(GPTR, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalSize(empty), 0u);
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalFree(empty);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
}

}  // namespace
