// Solid runs into 32-bit sections: the row fills and the joining of runs
// that meet in memory give the bytes of writing each pixel on its own.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "row_fill.h"

namespace {

using gfxtest::Section;

struct Random {
  std::uint32_t seed;
  std::uint32_t Next() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  }
};

// Every width from 0 to 67 (and a few long ones), starting at every pixel of
// a 64-byte line, in a buffer that ends where the run ends (so a store past
// the end is a heap overflow under the address sanitizer): the colour in the
// first three bytes of each pixel of the run, every fourth byte and every
// pixel before the run as they were.
TEST(RowFill, EveryWidthAtEveryStartWritesThreeBytesAPixel) {
  using gfxtesting::RowFill;
  Random random{7};
  std::vector<int> widths;
  for (int n = 0; n <= 67; ++n) widths.push_back(n);
  for (int n : {100, 139, 511, 512, 513, 600, 1100}) widths.push_back(n);
  for (RowFill way : {RowFill::kPlain, RowFill::kWideMerge})
    for (int start = 0; start < 16; ++start)
      for (int n : widths) {
        const auto size = static_cast<std::size_t>(start + n);
        // operator new gives 16-byte alignment; the start moves the run
        // through every 4-byte position of the 32- and 64-byte blocks.
        std::unique_ptr<std::uint32_t[]> buffer(new std::uint32_t[size == 0 ? 1 : size]);
        std::vector<std::uint32_t> before(size);
        for (auto& v : before) v = random.Next() ^ (random.Next() << 24);
        std::copy(before.begin(), before.end(), buffer.get());
        const std::uint32_t rgb = random.Next() & 0x00FFFFFFu;
        if (!gfxtesting::FillRow32With(way, buffer.get() + start, n, rgb)) break;  // not on this processor
        for (std::size_t i = 0; i < size; ++i) {
          const bool in = static_cast<int>(i) >= start;
          ASSERT_EQ(buffer[i], in ? (before[i] & 0xFF000000u) | rgb : before[i])
              << "way " << int(way) << " start " << start << " n " << n << " pixel " << i;
        }
      }
}

// The runs of one call, written by gfxWritePixelRuns and, for the expected
// bytes, pixel by pixel with gfxWriteDibPixel after the same clipping.
struct Layout {
  const char* name;
  // The runs for a section of w x h pixels.
  std::vector<std::pair<devPoint, std::int32_t>> (*runs)(int w, int h);
};

std::vector<std::pair<devPoint, std::int32_t>> WholeRowsDown(int w, int h) {
  std::vector<std::pair<devPoint, std::int32_t>> r;
  for (int y = 0; y < h; ++y) r.push_back({{0, y}, w});
  return r;
}
std::vector<std::pair<devPoint, std::int32_t>> WholeRowsUp(int w, int h) {
  std::vector<std::pair<devPoint, std::int32_t>> r;
  for (int y = h - 1; y >= 0; --y) r.push_back({{0, y}, w});
  return r;
}
std::vector<std::pair<devPoint, std::int32_t>> RowsInTwoPiecesLeftFirst(int w, int h) {
  std::vector<std::pair<devPoint, std::int32_t>> r;
  for (int y = 0; y < h; ++y) {
    r.push_back({{0, y}, w / 3});
    r.push_back({{w / 3, y}, w - w / 3});
  }
  return r;
}
std::vector<std::pair<devPoint, std::int32_t>> RowsInTwoPiecesRightFirst(int w, int h) {
  std::vector<std::pair<devPoint, std::int32_t>> r;
  for (int y = 0; y < h; ++y) {
    r.push_back({{w / 2, y}, w - w / 2});
    r.push_back({{0, y}, w / 2});
  }
  return r;
}
std::vector<std::pair<devPoint, std::int32_t>> OverlapsAndRepeats(int w, int h) {
  std::vector<std::pair<devPoint, std::int32_t>> r;
  for (int y = 0; y < h; ++y) {
    r.push_back({{0, y}, w});
    r.push_back({{0, y}, w});
    r.push_back({{w / 4, y}, w / 2 + 1});
    r.push_back({{0, y + 1}, w});
  }
  return r;
}
std::vector<std::pair<devPoint, std::int32_t>> ClippedAndOutside(int w, int h) {
  std::vector<std::pair<devPoint, std::int32_t>> r;
  r.push_back({{0, -1}, w});
  for (int y = 0; y < h; ++y) {
    r.push_back({{-5, y}, w + 10});
    r.push_back({{w - 2, y}, 9});
    r.push_back({{-9, y}, 4});
    r.push_back({{w, y}, 3});
  }
  r.push_back({{0, h}, w});
  return r;
}
std::vector<std::pair<devPoint, std::int32_t>> GapsAndEmptyRuns(int w, int h) {
  std::vector<std::pair<devPoint, std::int32_t>> r;
  for (int y = 0; y < h; ++y) {
    r.push_back({{1, y}, w - 1});
    r.push_back({{2, y}, 0});
    r.push_back({{2, y}, -3});
  }
  return r;
}
std::vector<std::pair<devPoint, std::int32_t>> ScatteredOddWidths(int w, int h) {
  std::vector<std::pair<devPoint, std::int32_t>> r;
  for (int y = 0; y < h; ++y)
    for (int x = y % 5; x < w; x += 7 + y) r.push_back({{x, y}, 1 + (x + 3 * y) % 67});
  return r;
}

const Layout kLayouts[] = {
    {"whole rows downwards", WholeRowsDown},
    {"whole rows upwards", WholeRowsUp},
    {"rows in two pieces, left first", RowsInTwoPiecesLeftFirst},
    {"rows in two pieces, right first", RowsInTwoPiecesRightFirst},
    {"overlaps and repeats", OverlapsAndRepeats},
    {"clipped and outside", ClippedAndOutside},
    {"gaps and empty runs", GapsAndEmptyRuns},
    {"scattered odd widths", ScatteredOddWidths},
};

TEST(SolidRuns, JoinedRunsWriteWhatPixelByPixelWrites) {
  Random random{2024};
  for (const Layout& layout : kLayouts)
    for (bool topDown : {true, false})
      for (int w : {1, 3, 16, 67, 130})
        for (int h : {1, 6}) {
          SCOPED_TRACE(::testing::Message() << layout.name << ", " << w << " x " << h << (topDown ? " top-down" : " bottom-up"));
          Section got(w, h, 32, topDown), want(w, h, 32, topDown);
          const std::size_t size = static_cast<std::size_t>(got.stride) * static_cast<std::size_t>(h);
          for (std::size_t i = 0; i < size; ++i) got.bits[i] = want.bits[i] = static_cast<std::uint8_t>(random.Next());
          const COLORREF colour = random.Next() & 0x00FFFFFFu;
          const auto runs = layout.runs(w, h);
          std::vector<devPoint> starts;
          std::vector<std::int32_t> lengths;
          for (const auto& [start, length] : runs) {
            starts.push_back(start);
            lengths.push_back(length);
          }

          gfxContext* c = gfxCreateGC();
          gfxSetDC(c, got.dc);
          gfxSetDIBSection(c, got.bitmap);
          symPrimitive p{};
          p.mode = 3;
          p.polygon.colour = static_cast<std::int32_t>(colour);
          gfxWritePixelRuns(c, &p, static_cast<std::int32_t>(runs.size()), starts.data(), lengths.data());
          gfxSetDC(c, nullptr);
          gfxDestroyGC(c);

          DIBSECTION dib{};
          ASSERT_NE(GetObjectA(want.bitmap, sizeof dib, &dib), 0);
          gfxPixelWriter v;
          ASSERT_TRUE(gfxPixelWriterInit(&v, dib, colour, 3));
          for (const auto& [start, length] : runs) {
            if (start.y < 0 || start.y >= h) continue;
            v.y = start.y;
            for (v.x = std::max(0, start.x); v.x < start.x + length && v.x < w; ++v.x) {
              v.offset = gfxDibOffset(v, v.x, v.y);
              gfxWriteDibPixel(&v);
            }
          }
          ASSERT_EQ(std::vector<std::uint8_t>(got.bits, got.bits + size), std::vector<std::uint8_t>(want.bits, want.bits + size));
        }
}

}  // namespace
