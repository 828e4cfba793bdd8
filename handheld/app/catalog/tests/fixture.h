// A handheld root for the catalogue tests: two map folders, "\My Documents"
// with the sample town, a road route made by the router, a direct route,
// two waypoint files and a GPS log; "\Storage Card\Maps" with a second map,
// a waypoint file and a GPS log. The settings list both folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "map/geo.h"
#include "testing/tempdir.h"

namespace catalog_fixture {

inline constexpr const char16_t* kSecondFolder = u"\\Storage Card\\Maps";

class Root {
 public:
  // `withFiles` false gives the root and settings only.
  explicit Root(bool withFiles = true);
  ~Root();
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;

  // The Linux path behind a handheld path.
  std::filesystem::path Linux(const std::u16string& path) const;
  // Writes a plain file of `bytes` bytes.
  void WriteFile(const std::u16string& path, std::size_t bytes) const;
  // Writes a waypoint file of that name, id, position and close-to text.
  void WriteWaypoint(const std::u16string& path, const std::u16string& name, std::uint32_t id, geoPoint at = {},
                     const std::u16string& closeTo = u"") const;
  // Writes a one-record database of the type into a handheld folder.
  void WriteDb(const std::u16string& folder, const char* name, std::uint32_t type, std::size_t bytes) const;
  // Replaces the route database at `path` with a direct route of two points
  // whose first point, where the route starts, is `start`.
  void WriteDirectRoute(const std::u16string& path, geoPoint start) const;
  // Writes a GPS log of one fix at `at` (a point within -90..90, -180..180
  // degrees) and makes the track reader forget it. Returns the point the
  // log reads as, `at` to within the rounding of the degrees.
  geoPoint WriteLog(const std::u16string& path, geoPoint at) const;
  // Stores the folder list (folders joined by zeros) in the settings.
  void SetFolders(const std::u16string& list, int count) const;

 private:
  testing_support::TempDir dir_;
  testing_support::ScopedEnv env_;
};

}  // namespace catalog_fixture
