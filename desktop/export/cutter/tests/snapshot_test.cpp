/*
 * Renders map snapshots from a real map extract through the cutter and checks what reaches the
 * serializer. The fixture loads the extract, takes its bounds as the area and centres the map
 * there. The tests then call the snapshot routine directly with a recorder that states the palette
 * and bit depth it wants, or run a whole cut and read the recorder's call list. The recorder keeps
 * the bitmap header and pixel bytes, so the checks work on those rather than on files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "export/cutter.h"
#include "host/host_object.h"
#include "platform/classlib/file.h"
#include "testing/recordserializer.h"
#include "testing/tempdir.h"

namespace {

using testing_support::RecordingSerializer;

class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here also keeps the test body from running, so no test works with an unset
    // area.
    ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/west-oakland-extra.osm", {}, &error)) << error;
    area_ = host_.map().NextSource(nullptr)->store().bounds;
    // Each bound is halved before adding so that the sum stays within 32 bits: 2000000000 and
    // 2000000100 would overflow when added, but their halves give 2000000050.
    host_.map().SetCenter(geoPoint{area_.xmin / 2 + area_.xmax / 2, area_.ymin / 2 + area_.ymax / 2});
    host_.map().SetMagnification(16);
    // Paths on C: resolve into this folder, and writing the mask palette there needs it to exist,
    // as a file stream creates no folders.
    std::filesystem::create_directories(dir_.path() / "desktop" / "C");
  }
  // The recorded 8-bit raster as a PNG, for looking at.
  void SavePng(const RecordingSerializer& r, const std::string& name) {
    const auto* info = reinterpret_cast<const BITMAPINFO*>(r.rasterInfo.data());
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateBitmap(info->bmiHeader.biWidth, info->bmiHeader.biHeight, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    StretchDIBits(dc, 0, 0, info->bmiHeader.biWidth, info->bmiHeader.biHeight, 0, 0, info->bmiHeader.biWidth,
                  info->bmiHeader.biHeight, r.rasterData.data(), info, DIB_RGB_COLORS, SRCCOPY);
    const std::string out = ::testing::TempDir() + name;
    platform::gdi::SaveBitmapPng(bmp, out.c_str());
    // A bitmap must be out of its device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  }
  // Declaration order matters: the two members below build their paths from this folder, and the
  // environment variable is set before the host is constructed.
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", (dir_.path() / "desktop").string()};
  host::HostObject host_{(dir_.path() / "conn").string()};
  geoRect area_{};
};

TEST_F(Snapshot, EightBitsThroughTheColourCube) {
  CDCutter cutter(0);
  cutter.SetName("Cutter");
  RecordingSerializer r;
  r.rasterPalette = "0,31,0,";  // every level: mode 0, no palette file
  r.rasterBits = 8;
  ASSERT_EQ(cutter.RenderRasterSnapshot(&area_, 16, &r, &host_.map()), 0);
  ASSERT_FALSE(r.rasterInfo.empty());
  const auto* info = reinterpret_cast<const BITMAPINFO*>(r.rasterInfo.data());
  EXPECT_EQ(info->bmiHeader.biBitCount, 8);
  EXPECT_EQ(info->bmiHeader.biClrUsed, 217u);
  EXPECT_GT(info->bmiHeader.biWidth, 100);
  // Not all one colour: the map was drawn.
  std::set<std::uint8_t> indices(r.rasterData.begin(), r.rasterData.end());
  // A blank raster would give one index, or two if row padding differs, so four distinct values
  // need real drawing.
  EXPECT_GT(indices.size(), 3u);
  // The map's filter and drawing setting are its own again.
  EXPECT_EQ(host_.map().GetFilter(), 0u);
  EXPECT_EQ(host_.map().NamedSettingText(), "");
  SavePng(r, "snapshot-8bit.png");
}

TEST_F(Snapshot, OneBitPlainAndAsAColourMask) {
  CDCutter cutter(0);
  RecordingSerializer plain;
  plain.rasterPalette = "0,31,0,";
  plain.rasterBits = 1;
  ASSERT_EQ(cutter.RenderRasterSnapshot(&area_, 16, &plain, &host_.map()), 0);
  EXPECT_EQ(reinterpret_cast<const BITMAPINFO*>(plain.rasterInfo.data())->bmiHeader.biBitCount, 1);

  // A mask: the water colour's entry carries bit value 1, white 0.
  std::ofstream(dir_.path() / "desktop" / "C" / "mask.pal") << "; water\n153,204,255,1\n255,255,255,0\n";
  RecordingSerializer mask;
  mask.rasterPalette = "0,31,1,C:\\mask.pal";
  mask.rasterBits = 1;
  ASSERT_EQ(cutter.RenderRasterSnapshot(&area_, 16, &mask, &host_.map()), 0);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(mask.rasterInfo.data());
  EXPECT_EQ(info->bmiHeader.biBitCount, 1);
  EXPECT_EQ(info->bmiHeader.biClrUsed, 2u);
  std::size_t set = 0;
  for (std::uint8_t byte : mask.rasterData) set += static_cast<std::size_t>(__builtin_popcount(byte));
  EXPECT_GT(set, 0u);  // the pond and the reservoir
  // Fewer than half of all bits may be set, for example under 4000 in 1000 bytes, so an inverted
  // mask of mostly land fails.
  EXPECT_LT(set, mask.rasterData.size() * 8 / 2);
}

TEST_F(Snapshot, Refusals) {
  CDCutter cutter(0);
  RecordingSerializer none;  // no raster format
  // The unsigned literal is E_FAIL, which reads as -2147467259 in the signed result.
  EXPECT_EQ(cutter.RenderRasterSnapshot(&area_, 16, &none, &host_.map()), static_cast<std::int32_t>(0x80004005u));
  EXPECT_EQ(cutter.RenderRasterSnapshot(&area_, 16, nullptr, &host_.map()), static_cast<std::int32_t>(0x80004005u));
  RecordingSerializer missing;
  missing.rasterPalette = "0,31,0,C:\\no-such.pal";
  missing.rasterBits = 1;
  EXPECT_EQ(cutter.RenderRasterSnapshot(&area_, 16, &missing, &host_.map()), static_cast<std::int32_t>(0x80004005u));
  EXPECT_TRUE(missing.rasterData.empty());
}

TEST_F(Snapshot, ACutWithTheSnapshotOnRendersBeforeEndCut) {
  CDCutter cutter(0);
  // The test never deletes the recorder after handing it to the cutter, and reads it only while
  // the cutter is in scope.
  auto* r = new RecordingSerializer();
  r->rasterPalette = "0,31,0,";
  ASSERT_TRUE(cutter.AddSerializer(r, &host_.map(), false));
  CFile file;
  ASSERT_TRUE(cutter.OpenSerializer("Recorder", "C:\\x", &file));
  cutter.SetRasterSnapshot(true);
  ASSERT_TRUE(cutter.CutArea(&area_, 12, nullptr, nullptr, nullptr, 16));
  // With fewer than two calls the unsigned index below would wrap round, so the test stops here.
  ASSERT_GE(r->calls.size(), 2u);
  EXPECT_EQ(r->calls[r->calls.size() - 2], "PutRaster");
  EXPECT_EQ(r->calls.back(), "EndCut");
  EXPECT_EQ(r->rasterArea.xmin, area_.xmin);
}

}  // namespace
