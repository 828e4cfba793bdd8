// Writes builder images as databases through the database calls.
#include <gtest/gtest.h>

#include <filesystem>

#include "map/dm.h"
#include "map/mem.h"
#include "platform/wtext.h"
#include "testing/mapbuilder.h"

namespace mapbuilder {

// Returns zero only when the creation, each record and the close all succeed; otherwise the first
// error found.
std::uint16_t MapImage::Write(const char* name, std::uint32_t type, std::uint32_t creator) const {
  if (Err err = DmCreateDatabase(0, name, creator, type, false)) return err;
  const LocalID id = DmFindDatabase(0, name);
  if (!id) return DmGetLastErr();
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  if (!db) return DmGetLastErr();
  Err err = errNone;
  for (const Bytes& r : records) {
    UInt16 at = 0;
    const MemHandle h = DmNewRecord(db, &at, static_cast<UInt32>(r.size()));
    if (!h) {
      // A null handle must not end in a zero result, so dmErrMemError stands in when no last error
      // is set.
      err = DmGetLastErr() ? DmGetLastErr() : dmErrMemError;
      break;
    }
    // An empty record is still created, which keeps the later records at their indexes, but there
    // is nothing to lock or write.
    if (!r.empty()) {
      void* p = MemHandleLock(h);
      err = p ? DmWrite(p, 0, r.data(), static_cast<UInt32>(r.size())) : memErrInvalidParam;
      MemHandleUnlock(h);
    }
    // The release comes before the test of err, so a failed write doesn't leave the record held
    // when the database is closed.
    DmReleaseRecord(db, at, true);
    if (err) break;
  }
  const Err closed = DmCloseDatabase(db);
  // A write error wins over the result of the close.
  return err ? err : closed;
}

MapFolder::MapFolder() : root_("QARN_HANDHELD_ROOT", dir_.str()) {
  std::filesystem::create_directories(dir_.path() / "My Documents");
  // Copied before the path is replaced; when there was none, oldActive_ stays empty and the
  // destructor restores nothing.
  if (const WChar* old = DmSuppGetActivePath()) oldActive_ = old;
  DmSuppSetActivePath(u"\\My Documents\\");
}

MapFolder::~MapFolder() {
  for (std::uint32_t id : ids_) DmDeleteDatabase(0, id);
  if (!oldActive_.empty()) DmSuppSetActivePath(oldActive_.c_str());
}

DataSourceDBRef MapFolder::Add(const char* name, const MapImage& image, std::uint32_t type,
                               std::uint32_t creator) {
  const std::uint16_t err = image.Write(name, type, creator);
  EXPECT_EQ(err, 0) << "writing " << name;
  const LocalID id = err ? 0 : DmFindDatabase(0, name);
  EXPECT_NE(id, 0u) << "finding " << name;
  // Only databases that were written and found are noted for the destructor to delete.
  if (id) ids_.push_back(id);
  return DataSourceMakeSourceRef(0, id);
}

std::string MapFolder::linuxFolder() const { return (dir_.path() / "My Documents").string(); }

}  // namespace mapbuilder
