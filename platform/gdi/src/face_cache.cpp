/*
 * Hands out FreeType faces shared by file and height, and counts their uses. AcquireFace looks
 * among the open faces first and opens one on a miss; ReleaseFace queues a face after its last
 * use, and an overfull queue closes its oldest entry. The map owns the faces while the idle queue
 * holds plain pointers, so a face must leave the queue before it is used again or destroyed.
 */
#include "face_cache.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "glyph_cache.h"
#include "internal.h"
#include "platform/gdi_testing.h"

namespace platform::gdi {
namespace {

constexpr std::size_t kIdleFaces = 8;
constexpr std::size_t kMaxHinted = 1024;

FT_Library Library() {
  // Runs once: a failed start is remembered as null, so later calls to Open fail without another
  // try.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
    return l;
  }();
  return lib;
}

struct Faces {
  std::map<std::pair<std::string, LONG>, std::unique_ptr<FontFace>> open;
  std::deque<FontFace*> idle;  // faces no font uses, the last let go at the back
  std::uint64_t serials = 0;
};

Faces& TheFaces() {
  static Faces faces;
  return faces;
}

void DropHinted(FontFace& f) {
  for (auto& [glyph, h] : f.hinted) {
    if (h.glyph) FT_Done_Glyph(h.glyph);
  }
  f.hinted.clear();
}

FontFace* Open(const std::string& file, LONG h) {
  FT_Library lib = Library();
  if (!lib) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) return nullptr;
  // FreeType gives a descender below the baseline as a negative number; desc is its depth.
  const double units = face->units_per_EM, asc = face->ascender, desc = -face->descender;
  auto f = std::make_unique<FontFace>();
  f->face = face;
  if (h < 0) {
    f->em = static_cast<int>(-h);
    f->ascent = static_cast<int>(std::lround(f->em * asc / units));
    f->descent = static_cast<int>(std::lround(f->em * desc / units));
  } else {
    // A cell height: the em is scaled so that ascent + descent is exactly h.
    f->em = std::max(1, static_cast<int>(std::lround(h * units / (asc + desc))));
    // With h 16, units 2048, asc 1900 and desc 500, em is 14 (from 13.65), ascent 13 and descent
    // 3. Taking descent as the remainder keeps the sum at h whatever the rounding.
    f->ascent = static_cast<int>(std::lround(h * asc / (asc + desc)));
    f->descent = static_cast<int>(h) - f->ascent;
  }
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(f->em)) != 0) return nullptr;
  f->mono = FT_IS_FIXED_WIDTH(face) != 0;
  return f.release();
}

void Close(Faces& faces, FontFace* f) {
  // Must come before the erase, which destroys f and its serial.
  DropGlyphsOf(f->serial);
  for (auto it = faces.open.begin(); it != faces.open.end(); ++it) {
    if (it->second.get() == f) {
      faces.open.erase(it);
      return;
    }
  }
}

}  // namespace

FontFace::~FontFace() {
  DropHinted(*this);
  if (face) FT_Done_Face(face);
}

FontFace* AcquireFace(const std::string& file, LONG height) {
  Faces& faces = TheFaces();
  auto key = std::make_pair(file, height);
  auto it = faces.open.find(key);
  FontFace* f = nullptr;
  if (it != faces.open.end()) {
    f = it->second.get();
    // Left in the queue, the face could be closed while its new font uses it.
    if (f->fonts == 0) faces.idle.erase(std::find(faces.idle.begin(), faces.idle.end(), f));
  } else {
    f = Open(file, height);
    if (!f) return nullptr;
    f->serial = ++faces.serials;
    faces.open.emplace(std::move(key), std::unique_ptr<FontFace>(f));
  }
  ++f->fonts;
  return f;
}

void ReleaseFace(FontFace* f) {
  if (!f || --f->fonts > 0) return;
  Faces& faces = TheFaces();
  faces.idle.push_back(f);
  if (faces.idle.size() > kIdleFaces) {
    FontFace* oldest = faces.idle.front();
    faces.idle.pop_front();
    Close(faces, oldest);
  }
}

const HintedGlyph& Hinted(FontFace& f, FT_UInt glyph) {
  const auto known = f.hinted.find(glyph);
  if (known != f.hinted.end()) return known->second;
  // Frees the outlines too, so references returned earlier die here.
  if (f.hinted.size() >= kMaxHinted) DropHinted(f);
  HintedGlyph h;
  // A transform stays set on a face until changed, and loading would apply it to the outline.
  FT_Set_Transform(f.face, nullptr, nullptr);
  if (FT_Load_Glyph(f.face, glyph, FT_LOAD_TARGET_MONO) == 0) {
    h.loaded = true;
    // Rounds 1/64 pixels to whole ones: 416 (6.5 pixels) gives 448 >> 6 = 7.
    h.advance = static_cast<int>((f.face->glyph->advance.x + 32) >> 6);
    if (FT_Get_Glyph(f.face->glyph, &h.glyph) != 0) h.glyph = nullptr;
  }
  // A failed load is stored as well, so it is not tried again while the entry lasts.
  return f.hinted.emplace(glyph, h).first->second;
}

std::size_t testing::OpenFaceCount() {
  GDI_LOCK();
  return TheFaces().open.size();
}

}  // namespace platform::gdi
