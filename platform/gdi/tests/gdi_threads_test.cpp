#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi_batch.h"

namespace {

// Draws lines and text into a fresh 32-bit surface and reads it back; with
// `batched`, the drawing is done in a drawing batch that lets the lock go
// halfway (as a map draw does around its abort callback), and the batch is
// nested.
std::vector<COLORREF> Render(int seed, bool batched = false) {
  std::optional<platform::gdi::DrawingBatch> batch, inner;
  if (batched) {
    batch.emplace();
    inner.emplace();
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(48, 24, 1, 32, nullptr);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  HPEN pen = CreatePen(PS_SOLID, 1 + seed % 5, RGB(0, 0, 255));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, 0, seed % 24, nullptr);
  LineTo(dc, 48, 23 - seed % 24);
  if (batched) {
    inner.reset();
    const platform::gdi::BatchPause pause;
  }
  LOGFONTW lf{};
  lf.lfHeight = 12 + seed % 4;
  lf.lfEscapement = 300 * (seed % 3);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 4, 12, u"Elm", 3);
  std::vector<COLORREF> px;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 48; ++x) px.push_back(GetPixel(dc, x, y));
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBmp);
  DeleteObject(font);
  DeleteObject(pen);
  DeleteObject(bmp);
  DeleteDC(dc);
  return px;
}

// Contexts used from several threads at once draw what one thread draws.
TEST(GdiThreads, ConcurrentContextsDrawAlike) {
  constexpr int kThreads = 4, kRounds = 20;
  std::vector<std::vector<COLORREF>> expected;
  for (int s = 0; s < kThreads * kRounds; ++s) expected.push_back(Render(s));
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &expected, &mismatches] {
      for (int r = 0; r < kRounds; ++r) {
        const int s = t * kRounds + r;
        if (Render(s) != expected[static_cast<std::size_t>(s)]) ++mismatches[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

// Threads that draw in batches, and threads that do not, draw what one
// thread draws: a batch holds the lock for all its calls, and its pause lets
// the others in.
TEST(GdiThreads, BatchedAndPlainContextsDrawAlike) {
  constexpr int kThreads = 4, kRounds = 12;
  std::vector<std::vector<COLORREF>> expected;
  for (int s = 0; s < kThreads * kRounds; ++s) expected.push_back(Render(s));
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &expected, &mismatches] {
      for (int r = 0; r < kRounds; ++r) {
        const int s = t * kRounds + r;
        if (Render(s, t % 2 == 0) != expected[static_cast<std::size_t>(s)]) ++mismatches[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
