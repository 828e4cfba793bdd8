/*
 * Holds one area: its outline points, texts, numbers, index value, size estimate and feature
 * class. A rectangle is stored as a closed ring of corners by SetRect and read back from two of
 * them by GetRect, on which EqualsRect and Contains rely. The normal and highlighted classes are
 * shared by the whole process: they are asked of the service on first use and then kept until
 * ForgetAreaClasses.
 */
#include "export/dataobjects/datdata.h"

#include <algorithm>
#include <cstring>

namespace {

// The process's area classes and the service they are asked of. Plain
// constants at load: the empty record is built before anything is set.
IVantrel_FrameworkService* g_service = nullptr;
bool g_asked = false;
AreaClasses g_classes;

std::uint32_t AskClass(IVantrel_FrameworkService* service, const LONG (&style)[6]) {
  LONG record[6];
  // The style is constant and the request takes a plain array, so it works on a copy.
  std::memcpy(record, style, sizeof record);
  LONG answer = 0;
  if (FAILED(service->FrameworkService_Request(kServiceRequestStyleClass, record, &answer))) return 0;
  return static_cast<std::uint32_t>(answer);
}

}  // namespace

void SetAreaClassService(IVantrel_FrameworkService* service) { g_service = service; }

AreaClasses CurrentAreaClasses() {
  // With no service set, nothing is marked as asked, so a later call can still ask. Once asked,
  // the answers stay, even if a class came back as 0 for a failed request or the service is
  // changed.
  if (!g_asked && g_service != nullptr) {
    g_asked = true;
    g_classes.normal = AskClass(g_service, kNormalAreaStyle);
    g_classes.highlighted = AskClass(g_service, kHighlightedAreaStyle);
  }
  return g_classes;
}

void ForgetAreaClasses() {
  g_asked = false;
  g_classes = AreaClasses{};
}

CKelvoExport_DatData::CKelvoExport_DatData(std::int32_t indexValue)
    : featureClass_(CurrentAreaClasses().normal), indexValue_(indexValue) {}

// The assignment then replaces the normal class with the source's, so a copy of a highlighted area
// is highlighted too.
CKelvoExport_DatData::CKelvoExport_DatData(const CKelvoExport_DatData& other)
    : featureClass_(CurrentAreaClasses().normal) {
  *this = other;
}

CKelvoExport_DatData& CKelvoExport_DatData::operator=(const CKelvoExport_DatData& other) {
  // Needed for correctness, not just speed: emptying the texts below would lose them if source and
  // target were the same.
  if (this == &other) return *this;
  kind_ = other.kind_;
  featureClass_ = other.featureClass_;
  indexValue_ = other.indexValue_;
  sizeEstimate_ = other.sizeEstimate_;
  // The arrays own their buffers: copied entry by entry.
  const AreaRecordArrays& from = other.arrays_;
  arrays_.points.Resize(from.points.Count());
  std::copy_n(from.points.data(), from.points.Count(), arrays_.points.data());
  // Emptied first because the loop skips entries without a text; an old text at such an entry
  // would otherwise survive the copy.
  arrays_.texts.Resize(0, 0);
  arrays_.texts.Resize(from.texts.Count(), 0);
  for (int i = 0; i < from.texts.Count(); ++i)
    if (const char* text = from.texts.Text(i)) arrays_.texts.Assign(i, text);
  arrays_.numbers.Resize(from.numbers.Count());
  std::copy_n(from.numbers.data(), from.numbers.Count(), arrays_.numbers.data());
  return *this;
}

CKelvoExport_DatData::~CKelvoExport_DatData() = default;

geoPoint CKelvoExport_DatData::PointAt(int i) const {
  const AreaPoint& p = arrays_.points.data()[i];
  return geoPoint{p.x, p.y};
}

bool CKelvoExport_DatData::SetRect(const geoRect& r) {
  // The list only grows here; an area with more points keeps those after the fifth.
  if (arrays_.points.Count() < kRectPoints) arrays_.points.Resize(kRectPoints);
  if (arrays_.points.Count() < kRectPoints) return false;
  // The ring ends where it starts. The rectangle 0,0 to 10,20 becomes (0,0), (10,0), (10,20),
  // (0,20), (0,0).
  const AreaPoint corners[kRectPoints] = {
      {r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}, {r.xmin, r.ymin}};
  std::copy_n(corners, kRectPoints, arrays_.points.data());
  return true;
}

geoRect CKelvoExport_DatData::GetRect() const {
  if (PointCount() < 3) return geoRect{0, 0, 0, 0};
  // Points 0 and 2 are opposite corners in the order SetRect writes, minimum first; another order
  // there would break every lookup by rectangle or point.
  const geoPoint a = PointAt(0), b = PointAt(2);
  return geoRect{a.x, a.y, b.x, b.y};
}

bool CKelvoExport_DatData::EqualsRect(const geoRect& rect) const {
  const geoRect r = GetRect();
  return r.xmin == rect.xmin && r.ymin == rect.ymin && r.xmax == rect.xmax && r.ymax == rect.ymax;
}

bool CKelvoExport_DatData::Contains(geoPoint p) const {
  const geoRect r = GetRect();
  return r.xmin <= p.x && p.x <= r.xmax && r.ymin <= p.y && p.y <= r.ymax;
}

bool CKelvoExport_DatData::Name(std::string* name) const {
  const char* text = Text(0);
  if (name != nullptr) name->assign(text ? text : "");
  return text != nullptr;
}

const char* CKelvoExport_DatData::Text(int i) const { return arrays_.texts.Text(i); }

bool CKelvoExport_DatData::SetText(int i, const char* text) {
  if (i < 0) return false;
  // Growing keeps the texts held; the new entries hold none.
  if (arrays_.texts.Count() <= i) arrays_.texts.Resize(i + 1, 0);
  return arrays_.texts.Assign(i, text);
}

void CKelvoExport_DatData::SetHighlight(bool on) {
  const AreaClasses classes = CurrentAreaClasses();
  // The class is the only mark of a highlight on the area; which area is highlighted is tracked by
  // the list that holds it.
  featureClass_ = on ? classes.highlighted : classes.normal;
}

bool CKelvoExport_DatData::FirstFourPoints(std::int32_t out[8]) const {
  const bool enough = PointCount() >= 4;
  // All eight values are written in any case: x and y in turn, point 1 at out[2] and out[3], or
  // zeros when there are fewer than four points.
  for (int i = 0; i < 4; ++i) {
    const geoPoint p = enough ? PointAt(i) : geoPoint{0, 0};
    out[2 * i] = static_cast<std::int32_t>(p.x);
    out[2 * i + 1] = static_cast<std::int32_t>(p.y);
  }
  return enough;
}
