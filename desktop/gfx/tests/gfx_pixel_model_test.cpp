// The pixel writers against the independent model in model/pixel_model.py
// (its tables in model/pixel_model.txt).
#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>

#include "fixtures.h"
#include "row_fill.h"

namespace {

using gfxtest::GfxTest;
using gfxtest::Section;

struct Model {
  std::map<std::string, std::vector<std::vector<int>>> tables;
  std::vector<int> sample;
  struct Run {
    int w, h, bpp, topDown, ox, oy, aw, ah, x, y, n;
    std::vector<int> offsets;
  };
  std::vector<Run> runs;

  static const Model& Get() {
    static const Model m = Load();
    return m;
  }
  static Model Load() {
    Model m;
    std::ifstream in(GFX_TEST_MODEL);
    std::string word;
    while (in >> word) {
      if (word == "table") {
        std::string name;
        int rows = 0, cols = 0;
        in >> name >> rows >> cols;
        auto& t = m.tables[name];
        for (int r = 0; r < rows; ++r) {
          std::string hex;
          in >> hex;
          std::vector<int> row;
          for (int c = 0; c < cols; ++c) row.push_back(std::stoi(hex.substr(2 * c, 2), nullptr, 16));
          t.push_back(row);
        }
      } else if (word == "sample") {
        std::string line;
        std::getline(in, line);
        std::istringstream ls(line);
        int v;
        while (ls >> v) m.sample.push_back(v);
      } else if (word == "runs") {
        int n = 0;
        in >> n;
        for (int i = 0; i < n; ++i) {
          Run r{};
          int count = 0;
          in >> r.w >> r.h >> r.bpp >> r.topDown >> r.ox >> r.oy >> r.aw >> r.ah >> r.x >> r.y >> r.n >> count;
          r.offsets.resize(static_cast<std::size_t>(count));
          for (int& o : r.offsets) in >> o;
          m.runs.push_back(r);
        }
      }
    }
    return m;
  }
  const std::vector<std::vector<int>>& T(const std::string& name) const { return tables.at(name); }
};

using PixelModel = GfxTest;

TEST_F(PixelModel, ChannelArithmeticMatchesExhaustively) {
  const Model& m = Model::Get();
  ASSERT_EQ(m.T("shade8").size(), 256u);
  for (int f = 0; f < 256; ++f) {
    for (int c = 0; c < 256; ++c) ASSERT_EQ(gfxShadeChannel(c, f), m.T("shade8")[f][c]) << f << " " << c;
    for (int c = 0; c < 32; ++c) ASSERT_EQ(gfxShadeChannelMax(c, f, 31), m.T("shade5")[f][c]) << f << " " << c;
  }
  for (int c = 0; c < 256; ++c) EXPECT_EQ(c * 31 / 255, m.T("plain5")[0][c]);
  const std::vector<int>& s = m.sample;
  for (int a = 0; a < 256; ++a) {
    std::size_t k = 0;
    for (int c : s)
      for (int C : s) ASSERT_EQ(gfxBlendChannel(c, a, C), m.T("blend8")[a][k++]);
  }
  const int bpps[] = {1, 4, 8, 16, 24, 32};
  for (int i = 0; i < 6; ++i)
    for (int w = 1; w <= 40; ++w) EXPECT_EQ(gfxDibStride(w, bpps[i]), m.T("stride")[i][w - 1]);
}

// One pixel of a section through gfxWriteDibPixel: (value before, factor or
// opacity, colour) -> value after, per channel.
struct OnePixel {
  Section s;
  explicit OnePixel(int bpp) : s(1, 1, bpp) {}
  std::array<int, 3> Write(std::array<int, 3> before, std::uint16_t mode, COLORREF colour) {
    if (s.bpp == 16) {
      const unsigned v = static_cast<unsigned>((before[0] << 10) | (before[1] << 5) | before[2]);
      s.bits[0] = static_cast<std::uint8_t>(v);
      s.bits[1] = static_cast<std::uint8_t>(v >> 8);
    } else {
      s.bits[0] = static_cast<std::uint8_t>(before[2]);
      s.bits[1] = static_cast<std::uint8_t>(before[1]);
      s.bits[2] = static_cast<std::uint8_t>(before[0]);
    }
    DIBSECTION dib{};
    GetObjectA(s.bitmap, sizeof dib, &dib);
    gfxPixelWriter w;
    EXPECT_TRUE(gfxPixelWriterInit(&w, dib, colour, mode));
    w.x = w.y = 0;
    w.offset = 0;
    gfxWriteDibPixel(&w);
    if (s.bpp == 16) {
      const unsigned v = s.bits[0] | (s.bits[1] << 8);
      return {static_cast<int>((v >> 10) & 31), static_cast<int>((v >> 5) & 31), static_cast<int>(v & 31)};
    }
    return {s.bits[2], s.bits[1], s.bits[0]};
  }
};

TEST_F(PixelModel, DibPixelsOf24And32BitsMatch) {
  const Model& m = Model::Get();
  for (int bpp : {24, 32}) {
    OnePixel px(bpp);
    for (int f = 0; f < 256; f += 1) {
      for (int c = 0; c < 256; c += 5) {
        auto out = px.Write({c, 255 - c, c / 2}, static_cast<std::uint16_t>(0x9000 | f), 0);
        ASSERT_EQ(out[0], m.T("shade8")[f][c]);
        ASSERT_EQ(out[1], m.T("shade8")[f][255 - c]);
        ASSERT_EQ(out[2], m.T("shade8")[f][c / 2]);
      }
      std::size_t k = 0;
      for (int c : m.sample)
        for (int C : m.sample) {
          auto out = px.Write({c, c, c}, static_cast<std::uint16_t>(0xA000 | f), RGB(C, 0, 255 - C));
          ASSERT_EQ(out[0], m.T("blend8")[f][k]) << bpp << " a " << f << " c " << c << " C " << C;
          ++k;
        }
    }
    auto plain = px.Write({1, 2, 3}, 3, 0x02123456);  // palette-relative: its RGB
    EXPECT_EQ(plain, (std::array<int, 3>{0x56, 0x34, 0x12}));
    auto other = px.Write({1, 2, 3}, 0x8000, RGB(9, 9, 9));  // other special modes write nothing
    EXPECT_EQ(other, (std::array<int, 3>{1, 2, 3}));
  }
}

TEST_F(PixelModel, DibPixelsOf16BitsMatchExhaustively) {
  const Model& m = Model::Get();
  OnePixel px(16);
  const std::size_t n = m.sample.size();
  for (int f = 0; f < 256; ++f)
    for (int c = 0; c < 32; ++c) {
      auto out = px.Write({c, 31 - c, c / 2}, static_cast<std::uint16_t>(0x9000 | f), 0);
      ASSERT_EQ(out[0], m.T("shade5")[f][c]);
      ASSERT_EQ(out[1], m.T("shade5")[f][31 - c]);
      ASSERT_EQ(out[2], m.T("shade5")[f][c / 2]);
      for (std::size_t k = 0; k < n; ++k) {
        const int C = m.sample[k];
        auto b = px.Write({c, c, c}, static_cast<std::uint16_t>(0xA000 | f), RGB(C, C, C));
        ASSERT_EQ(b[0], m.T("blend5")[f][static_cast<std::size_t>(c) * n + k]) << f << " " << c << " " << C;
        ASSERT_EQ(b[2], b[0]);
      }
    }
  for (int C = 0; C < 256; ++C) {
    auto out = px.Write({0, 0, 0}, 3, RGB(C, 0, 255 - C));
    ASSERT_EQ(out[0], m.T("plain5")[0][C]);
    ASSERT_EQ(out[2], m.T("plain5")[0][255 - C]);
  }
}

// Every run case of the model, written through gfxWritePixelRuns into the
// caller's section (area = the section) or the batch buffer (a section at
// least as large as the area, at the area's origin): exactly the model's
// bytes change.
TEST_F(PixelModel, RunsWriteTheModelsPixels) {
  for (const Model::Run& r : Model::Get().runs) {
    SCOPED_TRACE(::testing::Message() << r.w << "x" << r.h << "x" << r.bpp << " td " << r.topDown << " run " << r.x
                                      << "," << r.y << "+" << r.n);
    Section s(r.w, r.h, r.bpp, r.topDown != 0, RGB(255, 255, 255));
    gfxContext* c = gfxCreateGC();
    gfxSetDC(c, s.dc);
    const bool batch = r.ox != 0 || r.oy != 0 || r.aw != r.w || r.ah != r.h;
    if (batch) {
      // the buffer is the test's section, mirroring area (ox, oy, aw, ah)
      c->batch.section = s.bitmap;
      GetObjectA(s.bitmap, sizeof c->batch.sectionInfo, &c->batch.sectionInfo);
      c->batch.memoryDC = nullptr;
      c->batch.x = r.ox;
      c->batch.y = r.oy;
      c->batch.width = r.aw;
      c->batch.height = r.ah;
    } else {
      gfxSetDIBSection(c, s.bitmap);
    }
    symPrimitive p{};
    p.mode = 3;
    p.polygon.colour = RGB(0, 0, 0);
    const devPoint run{r.x, r.y};
    const std::int32_t len = r.n;
    gfxWritePixelRuns(c, &p, 1, &run, &len);
    std::vector<int> changed;  // offsets of the pixels turned black
    const int bytes = r.bpp / 8;
    for (int row = 0; row < r.h; ++row)
      for (int x = 0; x < r.w; ++x) {
        const int at = row * s.stride + x * bytes;
        bool black = true;
        for (int k = 0; k < bytes && k < 3; ++k) black = black && s.bits[at + k] == 0;
        if (black) changed.push_back(at);
      }
    std::sort(changed.begin(), changed.end());
    std::vector<int> expected = r.offsets;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed, expected);
    if (batch) std::memset(static_cast<void*>(&c->batch), 0, sizeof c->batch);
    gfxSetDC(c, nullptr);
    gfxDestroyGC(c);
  }
}

// Shade and blend through GDI (no section, no buffer) agree with the model,
// and a blend outside the clip leaves the pixel.
TEST_F(PixelModel, ShadePixelThroughGdi) {
  const Model& m = Model::Get();
  Section s(4, 1, 32);
  for (int f : {0, 1, 64, 126, 127, 128, 200, 254, 255}) {
    SetPixel(s.dc, 0, 0, RGB(10, 100, 250));
    gfxShadePixel(s.dc, 0, 0, static_cast<COLORREF>(f), static_cast<std::uint16_t>(0x9000 | f));
    EXPECT_EQ(GetPixel(s.dc, 0, 0),
              RGB(m.T("shade8")[f][10], m.T("shade8")[f][100], m.T("shade8")[f][250]));
  }
  gfxShadePixel(s.dc, 1, 0, RGB(1, 2, 3), 3);
  EXPECT_EQ(GetPixel(s.dc, 1, 0), RGB(1, 2, 3));
  IntersectClipRect(s.dc, 0, 0, 2, 1);
  gfxShadePixel(s.dc, 3, 0, RGB(1, 2, 3), 0xA080);
  SelectClipRgn(s.dc, nullptr);
  EXPECT_EQ(GetPixel(s.dc, 3, 0), RGB(255, 255, 255));
}

// The same runs and colours through the three ways pixels go: straight into
// 16/24/32-bit sections, into the batch buffer, and through plain GDI (a
// palette section, which is not written directly): the colours agree.
TEST_F(PixelModel, RunsAgreeAcrossSectionsBufferAndGdi) {
  const devPoint runs[] = {{-2, 1}, {3, 2}, {5, 4}, {0, 7}};
  const std::int32_t lengths[] = {4, 9, 2, 3};
  for (std::uint16_t mode : {std::uint16_t{3}, std::uint16_t{0x9040}, std::uint16_t{0x90C0}, std::uint16_t{0xA060}}) {
    std::vector<COLORREF> reference;
    for (int way = 0; way < 5; ++way) {
      const int bpp = way == 0 ? 24 : way == 1 ? 32 : way == 2 ? 16 : way == 3 ? 32 : 8;
      Section s(8, 6, bpp, way == 1, RGB(200, 200, 200));
      gfxContext* c = gfxCreateGC();
      gfxSetDC(c, s.dc);
      if (way == 3) {
        ASSERT_EQ(gfxStartBatch(c, 0, 0, 8, 6), 1);
      } else {
        gfxSetDIBSection(c, s.bitmap);
      }
      symPrimitive p{};
      p.mode = mode;
      p.polygon.colour = RGB(8, 16, 248);
      gfxWritePixelRuns(c, &p, 4, runs, lengths);
      if (way == 3) gfxEndBatch(c);
      std::vector<COLORREF> got;
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) got.push_back(GetPixel(s.dc, x, y));
      if (way == 0) {
        reference = got;
      } else if (way != 2 && way != 4) {
        EXPECT_EQ(got, reference) << "mode " << mode << " way " << way;
      } else {
        // 5-bit channels and a grey palette: which pixels changed must agree
        for (std::size_t i = 0; i < got.size(); ++i)
          EXPECT_EQ(got[i] == GetPixel(s.dc, 7, 5), reference[i] == reference.back()) << way << " " << i;
      }
      gfxSetDC(c, nullptr);
      gfxDestroyGC(c);
    }
  }
}

// A palette section is written through GDI at the right pixels and stays
// inside its bits; a top-down section is not mirrored.
TEST_F(PixelModel, PaletteAndTopDownSectionsAreNotCorrupted) {
  for (int bpp : {1, 4, 8}) {
    Section s(9, 3, bpp, false, RGB(255, 255, 255));
    std::vector<std::uint8_t> guard(s.bits + s.Size(), s.bits + s.Size());  // nothing beyond: ASan watches
    gfxContext* c = gfxCreateGC();
    gfxSetDC(c, s.dc);
    gfxSetDIBSection(c, s.bitmap);
    symPrimitive p{};
    p.polygon.colour = RGB(0, 0, 0);
    const devPoint run{-1, 2};
    const std::int32_t len = 30;
    gfxWritePixelRuns(c, &p, 1, &run, &len);
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(GetPixel(s.dc, x, 2), RGB(0, 0, 0)) << bpp;
      EXPECT_EQ(GetPixel(s.dc, x, 1), RGB(255, 255, 255)) << bpp;
    }
    gfxSetDC(c, nullptr);
    gfxDestroyGC(c);
  }
  Section td(4, 3, 24, true);
  gfxContext* c = gfxCreateGC();
  gfxSetDC(c, td.dc);
  gfxSetDIBSection(c, td.bitmap);
  symPrimitive p{};
  p.polygon.colour = RGB(0, 0, 0);
  const devPoint run{0, 0};
  const std::int32_t len = 1;
  gfxWritePixelRuns(c, &p, 1, &run, &len);
  EXPECT_EQ(td.bits[0], 0);  // row 0 of a top-down section is its first row of bits
  EXPECT_EQ(GetPixel(td.dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(td.dc, 0, 2), RGB(255, 255, 255));
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
}

// A buffer made for a large area and reused for a smaller one: rows are
// found by the buffer's own height, writes stay in the area.
TEST_F(PixelModel, ReusedLargerBufferAddressesItsOwnRows) {
  Section s(20, 20, 32, false, RGB(255, 255, 255));
  gfxContext* c = gfxCreateGC();
  gfxSetDC(c, s.dc);
  ASSERT_EQ(gfxBeginOffscreen(c, 0, 0, 20, 20, 0), 1);
  ASSERT_EQ(gfxBeginOffscreen(c, 2, 3, 5, 4, 1), 1);  // reused: 20 x 20 section for a 5 x 4 area
  EXPECT_EQ(c->batch.sectionInfo.dsBm.bmHeight, 20);
  symPrimitive p{};
  p.polygon.colour = RGB(0, 0, 0);
  const devPoint runs[] = {{2, 3}, {0, 6}, {2, 7}};
  const std::int32_t lengths[] = {1, 50, 1};
  gfxWritePixelRuns(c, &p, 3, runs, lengths);
  gfxEndBatch(c);
  EXPECT_EQ(GetPixel(s.dc, 2, 3), RGB(0, 0, 0));
  for (int x = 2; x < 7; ++x) EXPECT_EQ(GetPixel(s.dc, x, 6), RGB(0, 0, 0)) << x;
  EXPECT_EQ(GetPixel(s.dc, 7, 6), RGB(255, 255, 255));  // outside the area
  EXPECT_EQ(GetPixel(s.dc, 2, 7), RGB(255, 255, 255));  // row 7 is outside the area
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
}

}  // namespace

namespace {

// The run writer gives the same bytes as writing its pixels one by one.
TEST_F(PixelModel, RunWriterEqualsPixelByPixel) {
  std::uint32_t seed = 12345;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  for (int bpp : {16, 24, 32})
    for (int m = 0; m < 40; ++m) {
      const std::uint16_t mode = m < 3    ? std::uint16_t(m * 5)
                                 : m < 20 ? std::uint16_t(0x9000 | (m * 13))
                                 : m < 39 ? std::uint16_t(0xA000 | (m * 13 - 250))
                                          : std::uint16_t(0x8000);
      Section a(37, 2, bpp), b(37, 2, bpp);
      for (std::size_t i = 0; i < a.Size(); ++i) a.bits[i] = b.bits[i] = next();
      DIBSECTION dib{};
      GetObjectA(a.bitmap, sizeof dib, &dib);
      gfxPixelWriter w;
      ASSERT_TRUE(gfxPixelWriterInit(&w, dib, RGB(next(), next(), next()), mode));
      w.x = 0;
      w.y = 1;
      w.offset = gfxDibOffset(w, 0, 1);
      gfxWriteDibRun(w, 37);
      GetObjectA(b.bitmap, sizeof dib, &dib);
      gfxPixelWriter v = w;
      v.bits = b.bits;
      for (v.x = 0; v.x < 37; ++v.x) {
        v.offset = gfxDibOffset(v, v.x, 1);
        gfxWriteDibPixel(&v);
      }
      ASSERT_EQ(std::vector<std::uint8_t>(a.bits, a.bits + a.Size()), std::vector<std::uint8_t>(b.bits, b.bits + b.Size()))
          << bpp << " mode " << mode;
    }
}

}  // namespace

namespace {

// Every way a solid 32-bit run can be written (the plain merge, the wide
// merge) leaves the same bytes: the
// colour in the first three bytes of each pixel of the run, every fourth
// byte and every pixel outside the run as they were, whatever the run's
// length and where it starts against the 64-byte lines.
TEST(RowFill, EveryWayWritesTheSameBytes) {
  using gfxtesting::RowFill;
  std::uint32_t seed = 99;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  constexpr int kRoom = 160;
  alignas(64) std::uint32_t before[kRoom], plain[kRoom], other[kRoom];
  int compared = 0;
  for (int start = 0; start < 20; ++start)
    for (int n : {0, 1, 2, 3, 15, 16, 17, 31, 33, 47, 64, 100, 139}) {
      if (start + n > kRoom) continue;
      for (auto& v : before) v = next();
      const std::uint32_t rgb = next() & 0x00FFFFFFu;
      std::copy(before, before + kRoom, plain);
      ASSERT_TRUE(gfxtesting::FillRow32With(RowFill::kPlain, plain + start, n, rgb));
      for (int i = 0; i < kRoom; ++i) {
        const bool in = i >= start && i < start + n;
        ASSERT_EQ(plain[i], in ? (before[i] & 0xFF000000u) | rgb : before[i]) << i;
      }
      for (RowFill way : {RowFill::kWideMerge}) {
        std::copy(before, before + kRoom, other);
        if (!gfxtesting::FillRow32With(way, other + start, n, rgb)) continue;  // not on this processor
        ++compared;
        ASSERT_TRUE(std::equal(plain, plain + kRoom, other)) << "way " << int(way) << " start " << start << " n " << n;
      }
    }
  if (compared == 0) GTEST_SKIP() << "the processor has only the plain merge";
}

}  // namespace
