// Test helpers for the first map serializer: primitives that own what their
// pick records point to, a piece cut through both passes the way the cutter
// runs them, and the serializer's finished database read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/palmserializer.h"
#include "platform/classlib/file.h"
#include "testing/tempdir.h"
#include "vmapreader.h"

namespace vmaptest {

// The golden piece: level 12, row 100, column 200, 255 grid steps of 4096
// units each way, so grid value g lies at x1 + g * 4096.
inline constexpr std::uint32_t kX1 = 0x80000000, kY1 = 0x60000000;
inline constexpr std::uint32_t kUnit = 4096;
inline constexpr std::uint32_t kX2 = kX1 + 255 * kUnit, kY2 = kY1 + 255 * kUnit;

// An expected record or file: big-endian numbers, texts (a length byte and
// the bytes), bytes.
struct Expect {
  std::vector<std::uint8_t> b;
  Expect& u8(std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Expect& u16(std::uint32_t v) { return u8(v >> 8).u8(v); }
  Expect& u24(std::uint32_t v) { return u8(v >> 16).u16(v); }
  Expect& u32(std::uint32_t v) { return u16(v >> 16).u16(v); }
  Expect& text(const std::string& s) {
    u8(static_cast<std::uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Expect& bytes(const std::vector<std::uint8_t>& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
  Expect& fill(std::size_t n, std::uint8_t v) {
    b.insert(b.end(), n, v);
    return *this;
  }
  Expect& points(std::initializer_list<std::pair<int, int>> ps) {
    for (auto [x, y] : ps) u8(x).u8(y);
    return *this;
  }
};

inline geoPoint At(double gx, double gy) {
  return geoPoint{static_cast<std::uint32_t>(static_cast<std::int64_t>(kX1) + static_cast<std::int64_t>(gx * kUnit)),
                  static_cast<std::uint32_t>(static_cast<std::int64_t>(kY1) + static_cast<std::int64_t>(gy * kUnit))};
}

inline _subtile_region_info Piece(std::int32_t level = 12, geoRect r = geoRect{kX1, kY1, kX2, kY2}) {
  _subtile_region_info p{};
  p.kind = 5;
  p.level = level;
  p.row = 100;
  p.column = 200;
  p.x1 = r.xmin;
  p.y1 = r.ymin;
  p.x2 = r.xmax;
  p.y2 = r.ymax;
  return p;
}

// How the cutter hands a primitive on.
enum class Call { kSingle, kOpen, kNext, kLast };

// A primitive that owns its texts, points and address numbers.
struct Prim {
  std::int32_t kind = 0;
  std::uint32_t runFlags = 0;
  std::uint32_t classCode = 0;
  std::int32_t priority = 0;
  std::vector<std::string> names;
  std::vector<geoPoint> points;  // kinds 3 and 4; kinds 1, 2 and 5 use points[0]
  std::string label;
  std::vector<std::uint32_t> address;
  std::uint32_t colour1 = 0, colour2 = 0, colour3 = 0;
  std::uint32_t word20 = 0, word25 = 0, word26 = 0;
  Call call = Call::kSingle;

  mutable std::string texts_;
  pkallData Record() const {
    pkallData r{};
    r.kind = kind;
    r.runFlags = runFlags;
    r.classCode = classCode;
    r.priority = priority;
    texts_.clear();
    for (const auto& n : names) {
      texts_ += n;
      texts_.push_back('\0');
    }
    r.textCount = static_cast<std::int32_t>(names.size());
    r.texts = names.empty() ? nullptr : texts_.data();
    r.address = address.size() == 4 ? address.data() : nullptr;
    if (kind == kSymLine || kind == kSymArea) {
      r.pointCount = static_cast<std::int32_t>(points.size());
      r.points = points.data();
    } else if (!points.empty()) {
      r.point = points.front();
    }
    if (kind == kSymText) {
      r.label = label.c_str();
      r.colour22 = colour1;
      r.colour23 = colour2;
    } else {
      r.colour21 = colour1;
      r.colour22 = colour2;
      r.colour23 = colour3;
      r.lineWord20 = word20;
    }
    r.lineWord25 = word25;
    r.lineWord26 = word26;
    return r;
  }
};

inline Prim Text(std::uint32_t classCode, const std::string& name, geoPoint at) {
  Prim p;
  p.kind = kSymText;
  p.classCode = classCode;
  p.priority = 90;
  if (!name.empty()) p.names = {name};
  p.label = name;
  p.points = {at};
  p.colour1 = 0xFFFFFF;
  return p;
}

inline Prim Area(std::uint32_t classCode, const std::string& name, std::vector<geoPoint> points) {
  Prim p;
  p.kind = kSymArea;
  p.classCode = classCode;
  p.priority = 10;
  if (!name.empty()) p.names = {name};
  p.points = std::move(points);
  p.colour1 = 0x99CCFF;
  p.colour2 = 0x0000FF;
  return p;
}

inline std::vector<geoPoint> Square(double gx1, double gy1, double gx2, double gy2) {
  return {At(gx1, gy1), At(gx2, gy1), At(gx2, gy2), At(gx1, gy2), At(gx1, gy1)};
}

inline Prim Line(std::uint32_t classCode, const std::string& name, std::vector<geoPoint> points) {
  Prim p;
  p.kind = kSymLine;
  p.classCode = classCode;
  p.priority = 0x34;
  if (!name.empty()) p.names = {name};
  p.points = std::move(points);
  p.colour1 = 0xFF0000;  // palette index 125
  p.colour2 = 0x0000FF;  // 95
  p.word25 = 3;
  return p;
}

// One piece through both passes as the cutter runs them: the first pass
// hands on the areas only. Returns the piece status.
inline std::int32_t CutPiece(PalmSerializer& s, const _subtile_region_info& piece, const std::vector<Prim>& prims,
                             bool commit = true) {
  s.BeginPiece(piece);
  for (int pass = 0; s.MorePasses(); ++pass) {
    s.BeginPass();
    for (const Prim& p : prims) {
      if (pass == 0 && p.kind != kSymArea) continue;
      const pkallData r = p.Record();
      switch (p.call) {
        case Call::kSingle: s.AddFeature(&r, 1); break;
        case Call::kOpen: s.AddFeature(&r, 0); break;
        case Call::kNext: s.AddFeatureNext(&r); break;
        case Call::kLast: s.AddFeatureLast(&r); break;
      }
    }
    s.EndPass();
  }
  const std::int32_t status = s.GetPieceStatus();
  if (commit && status == 0) s.CommitPiece();
  else s.DiscardPiece();
  return status;
}

inline std::vector<std::uint8_t> ReadAll(CFile& f) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(f.GetLength()));
  f.SeekToBegin();
  if (!bytes.empty()) f.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(p));
  FILE* f = std::fopen(p.c_str(), "rb");
  if (f == nullptr) return {};
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(n);
  return bytes;
}

// A desktop root with its C: folder, for the serializer's working files.
class DesktopRoot {
 public:
  DesktopRoot() { std::filesystem::create_directories(C()); }
  std::filesystem::path C() const { return dir_.path() / "desktop" / "C"; }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", (dir_.path() / "desktop").string()};
};

}  // namespace vmaptest
