// Memory handles and the handle table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map/dm.h"
#include "map/mem.h"
#include "mem/handles.h"

namespace {

TEST(MemHandles, LockUnlockFreeAndTheirCodes) {
  MemHandle h = MemHandleNew(16);
  ASSERT_NE(h, 0);
  EXPECT_EQ(MemHandleSize(h), 16u);
  auto* p = static_cast<unsigned char*>(MemHandleLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);  // zero-filled
  std::memcpy(p, "keep", 4);
  EXPECT_EQ(MemHandleFree(h), memErrChunkLocked);
  EXPECT_EQ(DmGetLastErr(), memErrChunkLocked);
  EXPECT_EQ(std::memcmp(MemHandleLock(h), "keep", 4), 0);  // data kept; locked twice now
  EXPECT_EQ(MemHandleUnlock(h), 0);
  EXPECT_EQ(MemHandleUnlock(h), 0);
  // An unlock without a lock is refused, so the count cannot wrap and the
  // handle cannot be freed while someone still holds it.
  EXPECT_EQ(MemHandleUnlock(h), memErrInvalidParam);
  EXPECT_EQ(MemHandleFree(h), 0);
  // Freed: invalid everywhere.
  EXPECT_EQ(MemHandleLock(h), nullptr);
  EXPECT_EQ(MemHandleSize(h), 0u);
  EXPECT_EQ(MemHandleUnlock(h), memErrInvalidParam);
  EXPECT_EQ(MemHandleFree(h), memErrInvalidParam);
  EXPECT_EQ(MemHandleResize(h, 4), memErrInvalidParam);
  for (MemHandle bad : {MemHandle{0}, MemHandle{65535}}) {
    EXPECT_EQ(MemHandleLock(bad), nullptr);
    EXPECT_EQ(MemHandleFree(bad), memErrInvalidParam);
  }
}

TEST(MemHandles, ZeroSizedChunksAreValid) {
  MemHandle h = MemHandleNew(0);
  ASSERT_NE(h, 0);
  EXPECT_NE(MemHandleLock(h), nullptr);
  EXPECT_EQ(MemHandleSize(h), 0u);
  MemHandleUnlock(h);
  EXPECT_EQ(MemHandleFree(h), 0);
}

TEST(MemHandles, ResizeKeepsDataAndGrowthGivesZeros) {
  MemHandle h = MemHandleNew(4);
  std::memcpy(MemHandleLock(h), "abcd", 4);
  MemHandleUnlock(h);
  ASSERT_EQ(MemHandleResize(h, 2), 0);
  ASSERT_EQ(MemHandleResize(h, 4), 0);  // the old bytes 2 and 3 do not come back
  EXPECT_EQ(std::memcmp(MemHandleLock(h), "ab\0\0", 4), 0);
  MemHandleUnlock(h);
  ASSERT_EQ(MemHandleResize(h, 1 << 20), 0);
  auto* p = static_cast<const unsigned char*>(MemHandleLock(h));
  EXPECT_EQ(std::memcmp(p, "ab", 2), 0);
  std::vector<unsigned char> zeros((1 << 20) - 2, 0);
  EXPECT_EQ(std::memcmp(p + 2, zeros.data(), zeros.size()), 0);
  MemHandleUnlock(h);
  MemHandleFree(h);
}

TEST(MemHandles, TheTableGrowsByAThousandUpTo32000) {
  std::vector<MemHandle> handles;
  // Fill the table as far as it goes; it grows one step of 1000 at a time.
  int steps = 0;
  const int start = maplib::TableCapacity();
  int capacity = start;
  for (;;) {
    MemHandle h = MemHandleNew(1);
    if (!h) break;
    handles.push_back(h);
    if (maplib::TableCapacity() != capacity) {
      EXPECT_EQ(maplib::TableCapacity(), capacity + 1000);
      EXPECT_EQ(h, capacity == 0 ? 1 : capacity);  // the entry just above the old last one
      capacity = maplib::TableCapacity();
      ++steps;
    }
  }
  EXPECT_EQ(DmGetLastErr(), memErrNotEnoughSpace);
  EXPECT_EQ(maplib::TableCapacity(), 32000);
  EXPECT_EQ(steps, (32000 - start) / 1000);
  // A free entry below the top is taken again even though the table cannot grow.
  MemHandle middle = handles[handles.size() / 2];
  ASSERT_EQ(MemHandleFree(middle), 0);
  EXPECT_EQ(MemHandleNew(1), middle);
  for (MemHandle h : handles) MemHandleFree(h);
}

TEST(MemHandles, PointersOutsideTheTable) {
  void* p = MemPtrNew(8);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, "\0\0\0\0\0\0\0\0", 8), 0);
  EXPECT_EQ(MemPtrRecoverHandle(p), 0);
  EXPECT_EQ(MemChunkFree(p), 0);
  // Only memory from MemPtrNew is freed: a handle's data is refused.
  MemHandle h = MemHandleNew(4);
  void* data = MemHandleLock(h);
  EXPECT_EQ(MemPtrRecoverHandle(data), h);
  EXPECT_EQ(MemChunkFree(data), memErrInvalidParam);
  EXPECT_EQ(MemHandleSize(h), 4u);
  MemHandleUnlock(h);
  MemHandleFree(h);
  EXPECT_EQ(MemChunkFree(nullptr), 0);

  char buf[8] = "abcdefg";
  EXPECT_EQ(MemMove(buf + 1, buf, 4), 0);
  EXPECT_STREQ(buf, "aabcdfg");
  EXPECT_EQ(MemSet(buf, 3, 'z'), 0);
  EXPECT_STREQ(buf, "zzzcdfg");
  EXPECT_EQ(MemSet(buf, -1, 'q'), 0);
  EXPECT_STREQ(buf, "zzzcdfg");
  EXPECT_EQ(MemNumCards(), 1);
}

}  // namespace
