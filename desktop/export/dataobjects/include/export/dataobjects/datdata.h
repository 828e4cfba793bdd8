// CKelvoExport_DatData: one selected export area, kept as a feature record
// of the host's kind (so the host can draw the selection like map data): a
// closed rectangle with a name.
//
// The record: kind 10; the feature class (one of the two area classes
// below); 0; the area's index value; 0, 0; the points; the texts (0 the
// name, 1 a second name); integer values; four integers 0. Beside it a size
// estimate in bytes and two int32 values, 0 at start.
//
// A rectangle x0, y0, x1, y1 (geoPoint units, y growing southward) is kept
// as the five points (x0,y0), (x1,y0), (x1,y1), (x0,y1), (x0,y0); it reads
// back from points 0 and 2, all zeros while the record has fewer than 3.
//
// Area classes: the host draws a record in the style of its feature class.
// The two classes (normal and highlighted) are asked of the host service
// once per process, by two style requests (kServiceRequestStyleClass), the
// first time a record is built while a host service is set; a record built
// before that has class 0. A new record is normal.
//
// The points, texts and numbers live in the component's area-record arrays
// (component/area_arrays.h); an entry of the text array without text is a
// text the record does not hold.
//
// Apartment-threaded, like the component: one thread.
#pragma once

#include <cstdint>
#include <string>

#include "component/area_arrays.h"
#include "hostcom/hostcom.h"
#include "geo/point.h"

// The style records of the two classes, six longs each: colour, width, two
// values of the host's, second colour, one more value. As colours
// 0x00BBGGRR: 0x0505A5 and 0xC8C8C8 normal, 0x4343FB and 0xE1E1E1
// highlighted.
inline constexpr LONG kNormalAreaStyle[6] = {329125, 3, 0, 3, 13158600, 1};
inline constexpr LONG kHighlightedAreaStyle[6] = {4408315, 3, 0, 3, 14803425, 1};

struct AreaClasses {
  std::uint32_t normal = 0;
  std::uint32_t highlighted = 0;
};

// The service the area classes are asked of: the process-wide host service
// (set at Attach, cleared at Detach). Not held with a reference: its setter
// keeps it alive while it is set.
void SetAreaClassService(IVantrel_FrameworkService* service);
// The two classes; asks the service the first time it is called with a
// service set (one request per class, whatever they answer), and never
// again in this process.
AreaClasses CurrentAreaClasses();
// Forgets the classes, so that the next record asks again (tests).
void ForgetAreaClasses();

class CKelvoExport_DatData {
 public:
  static constexpr std::int32_t kKind = 10;
  static constexpr int kRectPoints = 5;

  explicit CKelvoExport_DatData(std::int32_t indexValue);
  CKelvoExport_DatData(const CKelvoExport_DatData& other);
  CKelvoExport_DatData& operator=(const CKelvoExport_DatData& other);
  virtual ~CKelvoExport_DatData();

  std::int32_t Kind() const { return kind_; }
  std::uint32_t FeatureClass() const { return featureClass_; }
  std::int32_t IndexValue() const { return indexValue_; }

  // Five points for the rectangle; false (nothing changed) without room
  // for them.
  bool SetRect(const geoRect& rect);
  // Points 0 and 2; all zeros under 3 points.
  geoRect GetRect() const;
  // All four values equal.
  bool EqualsRect(const geoRect& rect) const;
  // x0 <= x <= x1 and y0 <= y <= y1.
  bool Contains(geoPoint point) const;

  // Text 0 into `name`; false (name emptied) when there is none.
  bool Name(std::string* name) const;
  // Text i, or null when it holds none.
  const char* Text(int i) const;
  int TextCount() const { return arrays_.texts.Count(); }
  // Text i := text (null: an empty text); the list grows to i + 1 entries
  // when shorter, and the entry is used. False for i < 0.
  bool SetText(int i, const char* text);

  std::int32_t SizeEstimate() const { return sizeEstimate_; }
  void SetSizeEstimate(std::int32_t bytes) { sizeEstimate_ = bytes; }

  // The highlighted class, or the normal one.
  void SetHighlight(bool on);

  // The first four points as eight integers x0, y0, ... for the host; false
  // and all zeros under 4 points.
  bool FirstFourPoints(std::int32_t out[8]) const;

  int PointCount() const { return arrays_.points.Count(); }
  // Point i; i must lie below PointCount().
  geoPoint PointAt(int i) const;

 private:
  // The feature record's own values; its constant zeros (after the class,
  // after the index value, and the four at its end) and the two values
  // beside the size estimate are never anything else, so they are not kept.
  std::int32_t kind_ = kKind;
  std::uint32_t featureClass_ = 0;
  std::int32_t indexValue_ = 0;
  // Its points, texts and numbers, in the component's area-record arrays.
  AreaRecordArrays arrays_;
  std::int32_t sizeEstimate_ = 0;
};
