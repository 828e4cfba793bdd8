/*
 * Follows a graphics context through its life: what creation reads from the system, how setters
 * change it, what attaching and detaching a device context does, and how buffers and private
 * records come and go. The tests call gfx functions, then read the context's fields or the pixels
 * of a small bitmap directly. System version and module table are sampled at creation, so tests
 * that fake them do so first. Tests that draw attach a DC and detach it with a null gfxSetDC while
 * the bitmap behind it still exists.
 */
#include <cstring>
#include <memory>

#include "fixtures.h"
#include "platform/msimg32.h"

namespace {

using gfxtest::GfxTest;

// Ends the context through gfxDestroyGC, so a test that leaves early at a failed ASSERT still
// gives it back. unique_ptr skips the deleter for a null pointer.
struct ContextDeleter {
  void operator()(gfxContext* c) const { gfxDestroyGC(c); }
};
using Context = std::unique_ptr<gfxContext, ContextDeleter>;
// Creation looks at the system version and at msimg32.dll, so a test that fakes either has to do
// it before this call.
Context Make() { return Context(gfxCreateGC()); }

using ContextTest = GfxTest;

TEST_F(ContextTest, StartsWithTheDocumentedValues) {
  Context c = Make();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->dc, nullptr);
  EXPECT_EQ(c->textDpiRatio, 1.0);
  EXPECT_EQ(c->lineDpiRatio, 1.0);
  EXPECT_EQ(c->symbolDpiRatio, 1.0);
  EXPECT_EQ(c->dpiX, 82.0);
  EXPECT_EQ(c->deviceRect.right, 1000000);
  EXPECT_EQ(c->deviceRect.bottom, 1000000);
  EXPECT_EQ(c->osKind, 1);  // NT by default
  EXPECT_NE(c->flags & gfxFlagAlphaBlend, 0u);
  EXPECT_NE(c->alphaBlend, nullptr);
  EXPECT_NE(c->transparentBlt, &gfxNoTransparentBlt);
  // Creating the context takes one reference to the module; the 0 after the reset below shows that
  // destroying it gives that one back.
  EXPECT_EQ(platform::ModuleLoadCount("msimg32.dll"), 1);
#ifdef GFX_TEST_ATI
  EXPECT_EQ(c->flags & gfxFlagATIFix, gfxFlagATIFix);
#else
  EXPECT_EQ(c->flags & gfxFlagATIFix, 0u);
#endif
  gfxSetATIFix(c.get(), 0);
  EXPECT_EQ(c->flags & gfxFlagATIFix, 0u);
  c.reset();
  EXPECT_EQ(platform::ModuleLoadCount("msimg32.dll"), 0);  // released with the context
}

// Rows fake one answer of the system and give what a context must record: kind 1 for NT, 2 for
// Windows 98, 3 for Windows 95. Win32s and a failed query both give zeros, although the last row
// carries plausible NT 5.0 numbers. In the two Windows 9x rows the top bytes of the build hold the
// version: 0x040A0888 starts with 0x04 and 0x0A, that is 4 and 10.
TEST_F(ContextTest, SystemVersionGivesTheKind) {
  struct Case {
    DWORD platform, major, minor, build;
    bool fail;
    int kind, osMajor, osMinor;
  } cases[] = {
      {VER_PLATFORM_WIN32_NT, 5, 1, 2600, false, 1, 5, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A0888, false, 2, 4, 10},  // 98: major, minor from the build
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x040003B6, false, 3, 4, 0},    // 95
      {VER_PLATFORM_WIN32s, 3, 1, 0, false, 0, 0, 0},
      {VER_PLATFORM_WIN32_NT, 5, 0, 2195, true, 0, 0, 0},
  };
  for (const Case& k : cases) {
    platform::SetSystemVersion(k.platform, k.major, k.minor, k.build, k.fail);
    Context c = Make();
    EXPECT_EQ(c->osKind, k.kind) << k.platform << " " << k.build;
    EXPECT_EQ(c->osMajor, k.osMajor);
    EXPECT_EQ(c->osMinor, k.osMinor);
  }
}

// The two entry points count separately: lacking AlphaBlend costs only the flag, lacking
// TransparentBlt only swaps in gfxNoTransparentBlt. The inner blocks end their context before the
// module table is changed again.
TEST_F(ContextTest, ImagingModuleMissingOrPartial) {
  platform::RemoveModule("msimg32.dll");
  {
    Context c = Make();
    EXPECT_EQ(c->imagingModule, nullptr);
    EXPECT_EQ(c->flags & gfxFlagAlphaBlend, 0u);
    EXPECT_EQ(c->transparentBlt, &gfxNoTransparentBlt);
    // transparentBlt points at a function even without the module, so a caller can call it
    // unchecked and gets FALSE as an ordinary failure.
    EXPECT_EQ(c->transparentBlt(nullptr, 0, 0, 1, 1, nullptr, 0, 0, 1, 1, 0), FALSE);
  }
  platform::RestoreModules();
  platform::SetModuleEntry("msimg32.dll", "AlphaBlend", nullptr);
  {
    Context c = Make();
    EXPECT_NE(c->imagingModule, nullptr);
    EXPECT_EQ(c->flags & gfxFlagAlphaBlend, 0u);
    EXPECT_NE(c->transparentBlt, &gfxNoTransparentBlt);
  }
  platform::RestoreModules();
  platform::SetModuleEntry("msimg32.dll", "TransparentBlt", nullptr);
  Context c = Make();
  EXPECT_NE(c->flags & gfxFlagAlphaBlend, 0u);
  EXPECT_EQ(c->transparentBlt, &gfxNoTransparentBlt);
}

// Without a context the resolution getters fall back to 82.0 and the functions with a status give
// 0. The void ones must return without touching anything; reaching the end of the test is their
// check.
TEST_F(ContextTest, NullContextsWhereTheyAreAllowed) {
  EXPECT_EQ(gfxGetDpiHorz(nullptr), 82.0);
  EXPECT_EQ(gfxGetDpiVert(nullptr), 82.0);
  EXPECT_EQ(gfxSetTransparencyMethod(nullptr, 2), 0);
  const std::int32_t on = 1;
  EXPECT_EQ(gfxSetOption(nullptr, gfxOptionATIFix, &on), 0);
  gfxSetATIFix(nullptr, 1);
  gfxSetPolyFill(nullptr, 1);
  gfxSetTextDpiRatio(nullptr, 2.0);
  datRect r{0, 0, 1, 1};
  gfxSetClipRgn(nullptr, &r);
  gfxRemoveClipRgn(nullptr);
  gfxClearRect(nullptr, &r);
  gfxDestroyGC(nullptr);
  gfxEndBatch(nullptr);
  EXPECT_EQ(gfxStartBatch(nullptr, 0, 0, 1, 1), 0);
}

// The rows run in order on one context, so an expected method can rest on the row before. Choosing
// a method replaces the previous one, and a null value counts as off. Options 5 and -1 are refused
// with 0, and the 4 of the preceding row stays.
TEST_F(ContextTest, OptionsAndTransparencyMethod) {
  Context c = Make();
  const std::int32_t on = 1, off = 0;
  struct Case {
    std::int32_t option;
    const std::int32_t* value;
    int result;
    std::uint32_t method;
  } cases[] = {
      {gfxOptionTransparentBlt, &on, 1, 2}, {gfxOptionTransparentBlt, &off, 1, 0},
      {gfxOptionNoTransparency, &on, 1, 4}, {gfxOptionNoTransparency, nullptr, 1, 0},
      {gfxOptionTransparentBlt, &on, 1, 2}, {gfxOptionMaskTransparency, nullptr, 1, 0},
      {gfxOptionNoTransparency, &on, 1, 4}, {5, &off, 0, 4},
      {-1, &off, 0, 4},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(gfxSetOption(c.get(), static_cast<gfxOption>(k.option), k.value), k.result) << k.option;
    EXPECT_EQ(c->flags & gfxFlagTransparencyMask, k.method) << k.option;
  }
  EXPECT_EQ(gfxSetOption(c.get(), gfxOptionDIBSections, &on), 1);
  EXPECT_NE(c->flags & gfxFlagDIBSections, 0u);
  EXPECT_EQ(gfxSetOption(c.get(), gfxOptionDIBSections, &off), 1);
  EXPECT_EQ(c->flags & gfxFlagDIBSections, 0u);
  EXPECT_EQ(gfxSetOption(c.get(), gfxOptionATIFix, &on), 1);
  EXPECT_NE(c->flags & gfxFlagATIFix, 0u);
  // Only the bits 2 and 4 of the 7 are kept, so the method reads 6, and the call still returns 1.
  EXPECT_EQ(gfxSetTransparencyMethod(c.get(), 7), 1);
  EXPECT_EQ(c->flags & gfxFlagTransparencyMask, 6u);
  gfxSetPolyFill(c.get(), 1);
  EXPECT_NE(c->flags & gfxFlagPolyFill, 0u);
}

TEST_F(ContextTest, RatiosClearTheCurrentPrimitive) {
  Context c = Make();
  symPrimitive p{};
  symFont f{};
  // Stack addresses serve as markers that the setters have to null. The line ratio drops the
  // current primitive but keeps the font; the text ratio drops both, so the primitive is planted
  // again in between.
  c->currentPrimitive = &p;
  c->fontRecord = &f;
  gfxSetLineDpiRatio(c.get(), 2.0);
  EXPECT_EQ(c->currentPrimitive, nullptr);
  EXPECT_EQ(c->fontRecord, &f);
  c->currentPrimitive = &p;
  gfxSetTextDpiRatio(c.get(), 1.5);
  EXPECT_EQ(c->currentPrimitive, nullptr);
  EXPECT_EQ(c->fontRecord, nullptr);
  gfxSetSymbolDpiRatio(c.get(), 0.5);
  EXPECT_EQ(gfxGetLineDpiRatio(c.get()), 2.0);
  EXPECT_EQ(gfxGetTextDpiRatio(c.get()), 1.5);
  EXPECT_EQ(gfxGetSymbolDpiRatio(c.get()), 0.5);
}

TEST_F(ContextTest, DeviceResolutionAndKind) {
  Context c = Make();
  HDC screen = GetDC(nullptr);
  gfxSetDC(c.get(), screen);
  EXPECT_EQ(gfxGetDC(c.get()), screen);
  EXPECT_EQ(c->deviceFlags, 0u);
  const double expected = GetDeviceCaps(screen, HORZRES) * 25.4 / GetDeviceCaps(screen, HORZSIZE);
  EXPECT_DOUBLE_EQ(gfxGetDpiHorz(c.get()), expected);
  EXPECT_NEAR(gfxGetDpiVert(c.get()), 96.0, 1.5);
  HDC printer = platform::gdi::CreateTestPrinterDC(1200, 1600, 300);
  gfxSetDC(c.get(), printer);
  EXPECT_EQ(c->deviceFlags, gfxDeviceNotDisplay);
  // 1200 pixels at 300 per inch are 101.6 mm; reported as 102 mm, that gives 1200 * 25.4 / 102 =
  // 298.8, inside the tolerance of 1.5.
  EXPECT_NEAR(gfxGetDpiHorz(c.get()), 300.0, 1.5);  // through whole millimetres
  gfxSetDC(c.get(), nullptr);
  EXPECT_EQ(c->deviceFlags, 0u);
  EXPECT_EQ(gfxGetDpiHorz(c.get()), 82.0);
  EXPECT_EQ(gfxGetDpiVert(c.get()), 82.0);
  DeleteDC(printer);
  ReleaseDC(nullptr, screen);
}

TEST_F(ContextTest, ClipRegionIsInclusiveAndClipsTheMBR) {
  gfxtest::Section s(40, 40, 32);
  Context c = Make();
  gfxSetDC(c.get(), s.dc);
  // All four edges belong to the clip. GDI regions leave right and bottom out, so the region has
  // to reach to 21 for pixel (20, 20) to be painted.
  datRect clip{10, 10, 20, 20};
  gfxSetClipRgn(c.get(), &clip);
  ASSERT_NE(c->clipRegion, nullptr);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  const RECT all{0, 0, 40, 40};
  FillRect(s.dc, &all, black);
  DeleteObject(black);
  EXPECT_EQ(GetPixel(s.dc, 10, 10), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 20, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 21, 20), CLR_INVALID);  // outside the clip
  EXPECT_EQ(GetPixel(s.dc, 9, 10), CLR_INVALID);
  // While a clip region is set, gfxClipMBR cuts to the clip rectangle; after its removal it cuts
  // to the device rectangle from gfxSetRect.
  datRect r{0, 0, 100, 100};
  gfxClipMBR(c.get(), &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 20);
  EXPECT_EQ(r.bottom, 20);
  gfxRemoveClipRgn(c.get());
  EXPECT_EQ(c->clipRegion, nullptr);
  devRect device{5, 6, 30, 31};
  gfxSetRect(c.get(), &device);
  r = datRect{0, 0, 100, 100};
  gfxClipMBR(c.get(), &r);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 31);
  EXPECT_NE(GetPixel(s.dc, 35, 35), CLR_INVALID);
  gfxSetDC(c.get(), nullptr);
}

TEST_F(ContextTest, ClearRectFillsWithTheBackgroundColour) {
  gfxtest::Section s(8, 8, 24);
  Context c = Make();
  gfxSetDC(c.get(), s.dc);
  SetBkColor(s.dc, RGB(10, 20, 30));
  // Right and bottom are exclusive here, unlike in gfxSetClipRgn: columns and rows 2 to 4 are
  // filled.
  datRect r{2, 2, 5, 5};
  gfxClearRect(c.get(), &r);
  EXPECT_EQ(GetPixel(s.dc, 2, 2), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(s.dc, 4, 4), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(s.dc, 5, 5), RGB(255, 255, 255));  // FillRect leaves right and bottom out
  gfxSetDC(c.get(), nullptr);
}

TEST_F(ContextTest, ObjectsTakenOverAreDeletedAndTheFirstDisplacedPutBack) {
  gfxtest::Section s(4, 4, 32);
  Context c = Make();
  gfxSetDC(c.get(), s.dc);
  HGDIOBJ original = GetCurrentObject(s.dc, OBJ_PEN);
  HPEN a = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HPEN b = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
  // The context takes ownership of both pens. penDisplaced keeps the DC's own pen and not a,
  // because a is deleted when b replaces it and could not be selected back.
  gfxSelectPen(c.get(), a);
  gfxSelectPen(c.get(), b);  // a is deleted
  EXPECT_EQ(c->penDisplaced, original);
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), b);
  // DeleteObject fails on a handle that no longer exists. The DC holds b by now, so the FALSE is
  // not caused by a being selected.
  EXPECT_FALSE(DeleteObject(a));  // already gone
  gfxSelectPen(c.get(), nullptr);
  EXPECT_EQ(c->pen, b);
  gfxClearDC(c.get());
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), original);
  EXPECT_EQ(c->pen, nullptr);
  EXPECT_FALSE(DeleteObject(b));
  gfxSetDC(c.get(), nullptr);
}

// A font taken over while no DC is attached goes into the next DC; clearing
// that DC must put the DC's own font back before deleting ours, else the
// delete meets a selected font.
TEST_F(ContextTest, FontOwnedWithoutADcIsPutBackBeforeItIsDeleted) {
  gfxtest::Section s(4, 4, 32);
  Context c = Make();
  HGDIOBJ original = GetCurrentObject(s.dc, OBJ_FONT);
  LOGFONTW lf{};
  lf.lfHeight = 12;
  HFONT font = CreateFontIndirectW(&lf);
  ASSERT_NE(font, nullptr);
  // With no DC attached the font is only recorded; gfxSetDC selects it below and notes the font it
  // pushes out.
  gfxSelectFont(c.get(), font);
  EXPECT_EQ(c->font, font);
  gfxSetDC(c.get(), s.dc);
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_FONT), font);
  EXPECT_EQ(c->fontDisplaced, original);
  gfxClearDC(c.get());
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_FONT), original);
  EXPECT_EQ(c->font, nullptr);
  EXPECT_FALSE(DeleteObject(font));  // deleted by the context
  gfxSetDC(c.get(), nullptr);
}

TEST_F(ContextTest, FeatureTableChosenByFlags) {
  Context c = Make();
  symFeatTable t0{}, t1{}, t2{};
  gfxSetFeatTable(c.get(), &t0, &t1, &t2);
  // 0x0002 chooses the second table and 0x0010 the third; with both set, 0x0012, the second wins.
  // 0x0001 has no say, so the first is used.
  struct Case {
    std::uint16_t flags;
    symFeatTable* table;
  } cases[] = {{0, &t0}, {0x0002, &t1}, {0x0010, &t2}, {0x0012, &t1}, {0x0001, &t0}};
  for (const Case& k : cases) {
    symPrimitive p{};
    p.flags = k.flags;
    EXPECT_EQ(gfxGetFeatTable(c.get(), &p), k.table) << k.flags;
  }
}

int CallbackSeen(void* user, OBJID id, void* out) {
  auto* seen = static_cast<std::uint32_t*>(user);
  seen[0] = id.low;
  seen[1] = id.high;
  seen[2] = out != nullptr;
  return 7;
}

TEST_F(ContextTest, DataCallbackReceivesTheItemsIdentifier) {
  Context c = Make();
  symDataRaster item{};
  item.id = OBJID{0x11223344, 0x55667788};
  projRasterInfo info{};
  gfxGetRasterProjInfo(c.get(), &item, &info);  // no callback: nothing
  std::uint32_t seen[3] = {};
  gfxSetDataCallback(c.get(), &CallbackSeen, seen);
  gfxGetRasterProjInfo(c.get(), &item, &info);
  EXPECT_EQ(seen[0], 0x11223344u);
  EXPECT_EQ(seen[1], 0x55667788u);
  EXPECT_EQ(seen[2], 1u);
}

TEST_F(ContextTest, BatchesCopyTheAreaInAndOutOnce) {
  gfxtest::Section s(30, 20, 32, false, RGB(0, 0, 255));
  Context c = Make();
  gfxEndBatch(c.get());  // no DC, no batch: nothing
  gfxSetDC(c.get(), s.dc);
  gfxEndBatch(c.get());  // without a batch: copies nothing
  ASSERT_EQ(gfxStartBatch(c.get(), 5, 4, 10, 8), 1);
  EXPECT_EQ(gfxStartBatch(c.get(), 0, 0, 30, 20), 1);  // already open: the first area stays
  EXPECT_EQ(c->batch.x, 5);
  EXPECT_EQ(c->batch.width, 10);
  // the buffer holds the device's pixels, 32 bits because the DC's bitmap is
  EXPECT_EQ(c->batch.sectionInfo.dsBm.bmBitsPixel, 32);
  // Buffer pixel (0, 0) stands for device pixel (5, 4), the batch's origin. Red written here comes
  // out there, while device (5, 5) gets buffer pixel (0, 1), still the blue copied in at the
  // start.
  HDC mem = c->batch.memoryDC;
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 255));
  SetPixel(mem, 0, 0, RGB(255, 0, 0));
  SetPixel(s.dc, 5, 5, RGB(0, 255, 0));  // drawn on the DC inside the area: covered at the end
  gfxEndBatch(c.get());
  EXPECT_EQ(c->batchActive, 0);
  EXPECT_EQ(c->batch.section, nullptr);
  EXPECT_EQ(GetPixel(s.dc, 5, 4), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 5, 5), RGB(0, 0, 255));
  gfxSetDC(c.get(), nullptr);
}

TEST_F(ContextTest, OffscreenDepthFollowsTheDcsBitmap) {
  struct Case {
    int bpp;
    int depth;
  } cases[] = {{32, 32}, {24, 24}, {16, 24}, {8, 24}};
  for (const Case& k : cases) {
    gfxtest::Section s(6, 6, k.bpp);
    Context c = Make();
    gfxSetDC(c.get(), s.dc);
    // The offscreen buffer sits in the same batch fields as a batch. A 32-bit bitmap gets 32 bits;
    // 24, 16 and 8 get 24.
    ASSERT_EQ(gfxBeginOffscreen(c.get(), 0, 0, 4, 4, 0), 1);
    EXPECT_EQ(c->batch.sectionInfo.dsBm.bmBitsPixel, k.depth) << k.bpp;
    gfxEndOffscreen(c.get());
    gfxSetDC(c.get(), nullptr);
  }
  // A memory DC with its own 1 x 1 bitmap: 24.
  HDC mem = CreateCompatibleDC(nullptr);
  Context c = Make();
  gfxSetDC(c.get(), mem);
  gfxBeginOffscreen(c.get(), 0, 0, 4, 4, 0);
  EXPECT_EQ(c->batch.sectionInfo.dsBm.bmBitsPixel, 24);
  gfxSetDC(c.get(), nullptr);
  DeleteDC(mem);
}

TEST_F(ContextTest, CallersDibSectionIsRecorded) {
  gfxtest::Section s(7, 5, 24, true);
  Context c = Make();
  gfxSetDIBSection(c.get(), s.bitmap);
  EXPECT_EQ(c->dibInfo.dsBm.bmBits, s.bits);
  // The negative height marks a top-down bitmap and must survive. A row of 7 pixels at 24 bits is
  // 21 bytes, padded to 24, so five rows take 120.
  EXPECT_EQ(c->dibInfo.dsBmih.biHeight, -5);
  EXPECT_EQ(c->dibInfo.dsBmih.biSizeImage, static_cast<DWORD>(s.Size()));
  gfxSetDIBSection(c.get(), nullptr);
  EXPECT_EQ(c->dibInfo.dsBm.bmBits, nullptr);
}

TEST_F(ContextTest, ColourPrivateValue) {
  symColor colour{};
  colour.component[0] = 0x1211;
  colour.component[1] = 0x3433;
  colour.component[2] = 0x5655;
  ASSERT_EQ(gfxInitColorPriv(&colour), 0);
  // The low byte of each 16-bit component is used: 0x11 from component 0 lowest, 0x55 from
  // component 2 next, 0x33 from component 1 above it, and 0x02 on top.
  EXPECT_EQ(*static_cast<std::uint32_t*>(colour.priv), 0x02335511u);
  void* first = colour.priv;
  EXPECT_EQ(gfxInitColorPriv(&colour), 0);  // already built
  EXPECT_EQ(colour.priv, first);
  gfxDestroyColorPriv(&colour);
  EXPECT_EQ(colour.priv, nullptr);
  gfxDestroyColorPriv(&colour);
  gfxDestroyColorPriv(nullptr);
}

TEST_F(ContextTest, PrimitiveSetUpAndReleaseByType) {
  Context c = Make();
  struct Case {
    std::int16_t type;
    bool priv;
    const char* debug;
  } cases[] = {
      {1, true, ""},     {2, true, ""},     {4, true, ""},    {8, true, ""},
      {32, true, ""},    {64, false, ""},   {128, false, ""}, {256, false, ""},
      {16, false, "Geez - I don't know how to render this primitive...\n"},
      {-1, false, "Geez - I don't know how to render this primitive...\n"},
  };
  for (const Case& k : cases) {
    symPrimitive p{};
    p.type = k.type;
    platform::TakeDebugOutput();
    // An unknown type is reported only as debug text; the return value is 0 for it too. Types 64,
    // 128 and 256 are known but get no private record.
    EXPECT_EQ(gfxInitPrimitivePriv(c.get(), &p, nullptr), 0);
    EXPECT_EQ(platform::TakeDebugOutput(), k.debug) << k.type;
    EXPECT_EQ(p.priv != nullptr, k.priv) << k.type;
    gfxDestroyPrimitivePriv(&p);
    EXPECT_EQ(p.priv, nullptr);
    const bool known = k.type == 1 || k.type == 2 || k.type == 4 || k.type == 8 || k.type == 32 || k.type == 64 ||
                       k.type == 128 || k.type == 256;
    EXPECT_EQ(platform::TakeDebugOutput(), known ? "" : "gfxDestroyPrimitivePriv: uknown primitive type\n");
  }
}

TEST_F(ContextTest, HiddenAndTranslucentPrimitivesGetTheirDrawFunctions) {
  Context c = Make();
  symPrimitive hidden{};
  hidden.type = symTypeLine;
  hidden.flags = symFlagHidden;
  // 0xA in the top four bits asks for translucency and the low byte is the opacity, here 128.
  // Hidden takes precedence over it.
  hidden.mode = 0xA080;
  gfxInitPrimitivePriv(c.get(), &hidden, nullptr);
  EXPECT_EQ(hidden.draw, &gfxDrawNothing);
  symPrimitive translucent{};
  translucent.type = symTypePolygon;
  translucent.mode = 0xA080;
  gfxInitPrimitivePriv(c.get(), &translucent, nullptr);
  EXPECT_EQ(translucent.draw, &gfxDrawTranslucent);
  symPrimitive shade{};
  shade.type = symTypePolygon;
  shade.mode = 0x9080;
  gfxInitPrimitivePriv(c.get(), &shade, nullptr);
  EXPECT_NE(shade.draw, &gfxDrawTranslucent);
  for (symPrimitive* p : {&hidden, &translucent, &shade}) gfxDestroyPrimitivePriv(p);
}

}  // namespace
