#include "export/dataobjects/datdata.h"

#include <cstring>

namespace {

// The process's area classes and the service they are asked of. Plain
// constants at load: the empty record is built before anything is set.
IVantrel_FrameworkService* g_service = nullptr;
bool g_asked = false;
AreaClasses g_classes;

std::uint32_t AskClass(IVantrel_FrameworkService* service, const LONG (&style)[6]) {
  LONG record[6];
  std::memcpy(record, style, sizeof record);
  LONG answer = 0;
  if (FAILED(service->FrameworkService_Request(kServiceRequestStyleClass, record, &answer))) return 0;
  return static_cast<std::uint32_t>(answer);
}

}  // namespace

void SetAreaClassService(IVantrel_FrameworkService* service) { g_service = service; }

AreaClasses CurrentAreaClasses() {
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

CKelvoExport_DatData::CKelvoExport_DatData(const CKelvoExport_DatData& other) = default;
CKelvoExport_DatData& CKelvoExport_DatData::operator=(const CKelvoExport_DatData& other) = default;
CKelvoExport_DatData::~CKelvoExport_DatData() = default;

bool CKelvoExport_DatData::SetRect(const geoRect& r) {
  if (points_.Size() < kRectPoints && !points_.Resize(kRectPoints)) return false;
  const geoPoint corners[kRectPoints] = {
      {r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}, {r.xmin, r.ymin}};
  for (int i = 0; i < kRectPoints; ++i) points_[i] = corners[i];
  return true;
}

geoRect CKelvoExport_DatData::GetRect() const {
  if (points_.Size() < 3) return geoRect{0, 0, 0, 0};
  return geoRect{points_[0].x, points_[0].y, points_[2].x, points_[2].y};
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

const char* CKelvoExport_DatData::Text(int i) const {
  if (i < 0 || i >= texts_.Size()) return nullptr;
  return texts_.Text(i);
}

bool CKelvoExport_DatData::SetText(int i, const char* text) {
  if (i < 0) return false;
  if (texts_.Size() <= i && !texts_.Resize(i + 1)) return false;
  texts_.Assign(i, text);
  return true;
}

void CKelvoExport_DatData::SetHighlight(bool on) {
  const AreaClasses classes = CurrentAreaClasses();
  featureClass_ = on ? classes.highlighted : classes.normal;
}

bool CKelvoExport_DatData::FirstFourPoints(std::int32_t out[8]) const {
  const bool enough = points_.Size() >= 4;
  for (int i = 0; i < 4; ++i) {
    out[2 * i] = enough ? static_cast<std::int32_t>(points_[i].x) : 0;
    out[2 * i + 1] = enough ? static_cast<std::int32_t>(points_[i].y) : 0;
  }
  return enough;
}
