// Scripted pick records for the serializer tests: primitives with their
// texts, points and address values held, a piece run through the passes as
// the cutter runs them, and the records of a written map read back field by
// field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "export/palmserializer2.h"
#include "route_check.h"

namespace cmapser_test {

using Bytes = std::vector<std::uint8_t>;

// A picked primitive with what it points to.
struct Pick {
  pkallData r{};
  std::string texts, label;
  std::vector<geoPoint> points;
  std::uint32_t address[4] = {0, 0, 0, 0};

  Pick(std::int32_t kind, std::uint32_t cls, std::vector<std::string> t = {});
  Pick(const Pick& o);
  Pick& operator=(const Pick&) = delete;
  Pick& Points(std::vector<geoPoint> p);
  Pick& At(geoPoint p);
  Pick& Label(const std::string& text);
  Pick& Address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
  Pick& Colour(std::uint32_t main, std::uint32_t second = 0);
  Pick& Width(std::uint32_t w);
  void Fix();  // points the record at the held data again
};

// How the cutter hands a primitive on.
enum class Call { kSingle, kFirst, kNext, kLast };
struct Step {
  Call call;
  const Pick* pick;
};
inline Step Single(const Pick& p) { return {Call::kSingle, &p}; }
inline Step First(const Pick& p) { return {Call::kFirst, &p}; }
inline Step Next(const Pick& p) { return {Call::kNext, &p}; }
inline Step Last(const Pick& p) { return {Call::kLast, &p}; }

// Runs one piece through the passes (the first pass sees areas only) and
// commits it, or discards it when the serializer reports it too big.
// Returns the piece status.
int RunPiece(CDSerializer& s, const geoRect& rect, int level, const std::vector<Step>& steps);

// The records of a database file.
using route_check::ReadRecords;
// The database name in a database file's header.
std::string DatabaseName(const std::filesystem::path& file);

// An item of a piece record.
struct Item {
  std::uint16_t offset = 0;
  std::uint8_t kind = 0, colour = 0, colour2 = 0, flags = 0;
  std::uint32_t classCode = 0;
  std::uint16_t nameAt = 0, shieldAt = 0, link = 0;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> grid;  // lines and areas
  std::vector<geoPoint> points;                             // shape points
  std::vector<std::vector<std::uint32_t>> ranges;           // address ranges (four values and, joined, the index)
  std::uint8_t classByte = 0;                               // texts
  std::vector<std::uint16_t> referrers;
  std::vector<std::string> lines;
  std::uint8_t anchor[2] = {0, 0};
};

struct Group {
  std::uint16_t triple = 0, firstItem = 0, lastItem = 0, firstText = 0, lastText = 0;
};

struct Piece {
  geoRect box{};
  std::uint8_t background = 0;
  std::uint16_t flags = 0;
  std::vector<std::uint16_t> table1, table2, table3;
  std::vector<Group> groups;
  std::map<std::uint16_t, Item> items;  // by offset: lines, areas, texts, and shape points reached by links
  // Items of a kind, in offset order.
  std::vector<const Item*> OfKind(std::uint8_t kind) const;
  const Item& At(std::uint16_t offset) const { return items.at(offset); }
};
// Parses a 'VT' record; fails the test on a malformed one.
Piece ParsePiece(const Bytes& record);

// Record 0's 'GS' triples as (first, second, third) strings.
std::vector<std::vector<std::string>> NameTriples(const Bytes& record0);

}  // namespace cmapser_test
