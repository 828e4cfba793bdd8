/*
 * Serves the area list to the host as feature records, one per NextItem call. BeginQuery puts the
 * cursor on the first area and remembers the query, each NextItem fills that query's result record
 * from the area at the cursor and steps on, and EndQuery lets go of the query; all three need the
 * connection to be open. Data type and data usage are each kept as a number and as text, and
 * SetParameter updates the two together.
 */
#include "export/dataobjects/dataconnection.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kDataType[] = "ZTS.DataDriver.DataType";
constexpr char kDataUsage[] = "ZTS.DataDriver.DataUsage";
constexpr char kDataTypeValue[] = "ZTS.DataDriver.DataType.Value";
constexpr char kDataUsageValue[] = "ZTS.DataDriver.DataUsage.Value";
// What a text the record does not hold reads as.
constexpr char kNoText[] = "";

bool Named(const char* name, const char* key) { return strcasecmp(name, key) == 0; }

std::string Decimal(std::int32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  return text;
}

// The text's decimal value as atoi reads it, held to 32 bits.
std::int32_t DecimalValue(const std::string& text) {
  // Reading 64 bits first lets the clamp catch values beyond 32: "4294967295" becomes 2147483647.
  // Text with no leading number gives 0.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

CKelvoExport_DataConnection::CKelvoExport_DataConnection(const CKelvoExport_MapDrawData* areas) : areas_(areas) {}

CKelvoExport_DataConnection::~CKelvoExport_DataConnection() = default;

int CKelvoExport_DataConnection::GetParameter(ztDataParameter* param) {
  if (param == nullptr || param->name == nullptr) return kBadParameter;
  if (Named(param->name, kDataType)) {
    // The caller gets the address of the member's own characters, not a copy, so it holds only
    // until the text is next set.
    param->value = reinterpret_cast<std::uintptr_t>(dataTypeText_.c_str());
  } else if (Named(param->name, kDataUsage)) {
    param->value = reinterpret_cast<std::uintptr_t>(dataUsageText_.c_str());
  } else if (Named(param->name, kDataTypeValue)) {
    // Going through uint32 keeps a negative number from being sign-extended in the wider value: -1
    // is handed out as 4294967295.
    param->value = static_cast<std::uint32_t>(dataType_);
  } else if (Named(param->name, kDataUsageValue)) {
    param->value = static_cast<std::uint32_t>(dataUsage_);
  } else {
    return kBadParameter;
  }
  return kOk;
}

int CKelvoExport_DataConnection::SetParameter(ztDataParameter* param) {
  if (param == nullptr || param->name == nullptr) return kBadParameter;
  if (Named(param->name, kDataTypeValue)) {
    dataType_ = static_cast<std::int32_t>(param->value);
    // The text follows the number, so both forms of the parameter agree; a usage of 0x10000409
    // reads back as "268436489".
    dataTypeText_ = Decimal(dataType_);
  } else if (Named(param->name, kDataUsageValue)) {
    dataUsage_ = static_cast<std::int32_t>(param->value);
    dataUsageText_ = Decimal(dataUsage_);
  } else if (Named(param->name, kDataUsage)) {
    const auto* text = reinterpret_cast<const char*>(param->value);
    // Null counts as empty text, and longer text is cut at kMaxUsageText. The text is stored as
    // given while the number takes its leading digits: "12abc" keeps that text with the number 12.
    dataUsageText_.assign(text ? text : "", text ? strnlen(text, kMaxUsageText) : 0);
    dataUsage_ = DecimalValue(dataUsageText_);
  } else {
    return kBadParameter;
  }
  return kOk;
}

int CKelvoExport_DataConnection::BeginQuery(ztQuery* query, ztFilter, ParameterSet*) {
  if (!Open()) return kNotOpen;
  // A new query starts again from the first area, whether or not the previous one was ended; the
  // filter and parameter set are not used.
  cursor_ = 0;
  query_ = query;
  return kOk;
}

int CKelvoExport_DataConnection::NextItem(std::int32_t) {
  if (!Open() || query_ == nullptr) return kNotOpen;
  ztFeatureRecord* out = query_->result;
  // Checked before the cursor moves, so a call without a result record skips no area.
  if (out == nullptr) return kNoResult;
  if (areas_ == nullptr || cursor_ >= areas_->Count()) return kNoMore;
  const CKelvoExport_DatData& area = areas_->AreaAt(cursor_++);
  out->kind = area.Kind();
  out->classCode = area.FeatureClass();
  out->item = 0;
  out->flags = 0;
  out->id[0] = 0;
  out->id[1] = static_cast<std::uint32_t>(area.IndexValue());
  out->nameCount = std::min(area.TextCount(), kZtMaxFeatureNames);
  for (int i = 0; i < kZtMaxFeatureNames; ++i) {
    const char* text = i < out->nameCount ? area.Text(i) : nullptr;
    // The record gets pointers to the area's own texts, so they last no longer than the area's
    // texts do. Unused entries and missing texts point to an empty string, never null.
    out->names[i] = text ? text : kNoText;
  }
  // Only as many points as the caller has room for.
  const int room = out->points != nullptr ? std::max(out->pointCapacity, 0) : 0;
  // pointCount tells what was written, not what the area has: five points with room for three give
  // 3, and no point buffer gives 0.
  const int n = std::min(area.PointCount(), room);
  for (int i = 0; i < n; ++i) out->points[i] = area.PointAt(i);
  out->pointCount = n;
  return kOk;
}

int CKelvoExport_DataConnection::EndQuery(std::int32_t) {
  if (!Open()) return kNotOpen;
  query_ = nullptr;
  return kOk;
}

int CKelvoExport_DataConnection::GetName(char* buffer, std::int32_t length) {
  if (buffer == nullptr || length < 1) return kNotSupported;
  // One byte is kept for the terminator: a length of 4 turns "Area1" into "Are". The check above
  // makes length at least 1, so length - 1 cannot wrap when made unsigned.
  const std::size_t n = std::min({name_.size(), static_cast<std::size_t>(length - 1), kMaxName});
  std::memcpy(buffer, name_.data(), n);
  buffer[n] = '\0';
  return kOk;
}

int CKelvoExport_DataConnection::SetName(const char* name) {
  name_.assign(name ? name : "", name ? strnlen(name, kMaxName) : 0);
  return kOk;
}
