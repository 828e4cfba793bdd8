// Least forms of the map view's calls from Parts not built yet, and the
// doubles tests put behind them.
#include <string>

#include "qarnhh/pending2.h"

namespace qarnhh::pending {
Doubles& TestDoubles() {
  static Doubles doubles;
  return doubles;
}
// Assigns over the one shared object, so references obtained earlier stay valid but lose their
// callbacks and recorded calls.
void ResetDoubles() { TestDoubles() = Doubles{}; }
}  // namespace qarnhh::pending

using qarnhh::pending::TestDoubles;

namespace {
// A null argument is recorded as empty brackets, for example "MapViewRedrawNow()".
void Note(const char16_t* name, const char16_t* argument) {
  std::u16string line(name);
  line += u"(";
  if (argument) line += argument;
  line += u")";
  TestDoubles().calls.push_back(line);
}
}  // namespace

bool MapViewExists() { return TestDoubles().viewExists; }
MapHandle MapGetHandle() { return TestDoubles().viewExists ? TestDoubles().map : nullptr; }
HWND MapViewMainWindow() { return TestDoubles().mainWindow; }

std::int32_t MapViewLoadSource(DataSourceDBRef, const char16_t* path) {
  Note(u"MapViewLoadSource", path);
  return 1;
}

std::int32_t MapViewDropSource(DataSourceDBRef source) {
  // The id is made of ASCII characters, so widening them one by one is enough: 7 is recorded as
  // "MapViewDropSource(7)".
  const std::string id = std::to_string(source.localID);
  Note(u"MapViewDropSource", std::u16string(id.begin(), id.end()).c_str());
  return 1;
}

std::int32_t MapViewRedrawNow() {
  Note(u"MapViewRedrawNow", nullptr);
  return 1;
}

std::int32_t MapGotoPoint(geoPoint point, const char16_t* label, std::int32_t) {
  Note(u"MapGotoPoint", label);
  // The call is recorded before the double is asked. Without a double, the result depends on
  // whether a view is said to exist.
  auto& d = TestDoubles();
  if (d.gotoPoint) return d.gotoPoint(point, label);
  return d.viewExists ? 1 : 0;
}

void DataGoToSelectedRoute(HWND) { Note(u"DataGoToSelectedRoute", nullptr); }
