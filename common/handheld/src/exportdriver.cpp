// CExportDriver: target, routes, waypoint lines, waypoint files and the
// file services. The raster half is in exportdriver_raster.cpp.
#include "handheld/exportdriver.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exportpaths.h"
#include "handheld/palmdatabase.h"
#include "platform/bytes.h"
#include "platform/classlib/filefind.h"
#include "platform/classlib/time.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "platform/ticks.h"

namespace {

constexpr std::uint32_t kTypeRoad = platform::FourCC("RteS");
constexpr std::uint32_t kTypeDirect = platform::FourCC("RteP");
constexpr std::uint32_t kCreatorQarn = platform::FourCC("Qarn");

// A little-endian image being built.
class LeImage {
 public:
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Double(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    // The low half goes first, so the eight bytes together are one little-endian number.
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  // Fills exactly `field` bytes, padded with zeros. Text that is as long as the field or longer is
  // cut and has no terminating zero.
  void Text(const char* text, std::size_t field) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + field, 0);
    std::memcpy(bytes_.data() + at, text, strnlen(text, field));
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The first 32 bytes of a name, zero-terminated.
struct CutName {
  // strncpy adds no zero after 32 copied characters; the zeroed 33rd byte ends the text.
  explicit CutName(const char* name) { std::strncpy(text, name ? name : "", 32); }
  char text[33] = {};
};

}  // namespace

std::string SafeFileName(const std::string& name) {
  std::string safe = name;
  // strchr also finds the terminating zero of its list, so a zero byte in the name needs the extra
  // test to stay as it is.
  for (char& c : safe)
    if (std::strchr("\\/:*?\"<>|", c) && c != '\0') c = '_';
  return safe;
}

// folder, a separator unless it ends in one, the name and the extension.
std::string FolderFile(const char* folder, const std::string& name, const char* ext) {
  std::string path = folder;
  // An empty folder gets no separator, which leaves the path relative instead of pointing at the
  // drive's root.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path + SafeFileName(name) + ext;
}

CExportDriver::CExportDriver() = default;

CExportDriver::~CExportDriver() = default;

int CExportDriver::ResetMapStream() {
  mapStream_.reset();
  tileCount_ = 0;
  return 0;
}

// Copies the fields into the driver's own target, so `info` need not outlive the call. If the
// allocation fails there is still no target, and the route writers then answer kExportNothing.
void CExportDriver::SetTarget(const ExportAreaInfo& info) {
  if (!target_) target_.reset(new (std::nothrow) ExportAreaInfo());
  if (!target_) return;
  target_->deviceKind = info.deviceKind;
  target_->tileWidth = info.tileWidth;
  target_->tileHeight = info.tileHeight;
  target_->compression = info.compression;
  // Clearing the whole field and copying at most its size less one keeps the folder
  // zero-terminated.
  std::memset(target_->folder, 0, sizeof target_->folder);
  std::memcpy(target_->folder, info.folder, strnlen(info.folder, sizeof info.folder - 1));
}

// The size is that of the plain route image: header, items, vias and shape points, as
// WriteRouteImage lays them out. The header and record list of a handheld database are not
// counted. The two outputs are set only when there is a target; the return value does not depend
// on one.
int CExportDriver::GetRouteSize(int* size1, int* size2) {
  const int size = static_cast<int>(kRouteHeaderSize + kRouteItemSize * numItems_ + kRouteViaSize * numVias_ +
                                    kRouteShapeSize * numShape_);
  if (target_) {
    if (size1) *size1 = size;
    if (size2) *size2 = size;
  }
  return size;
}

// Lowers only the count; the item's data stays in the array. With no items the count stays at 0.
void CExportDriver::DropLastViaItem() {
  if (numItems_ > 0) --numItems_;
  // Dropped once: a second write of the same route keeps its items.
  lastItemIsVia_ = 0;
}

int CExportDriver::WriteRoute(const char* name, bool clear) { return WriteRouteCommon(name, nullptr, clear); }

int CExportDriver::WriteRouteToStream(const char* name, CFile* out, bool clear) {
  if (!out) return kExportNothing;
  return WriteRouteCommon(name, out, clear);
}

// Common path of both route writers: a null `out` writes a file into the target folder, otherwise
// the route goes to the stream. The device kind picks the format, and a kind that is neither of
// the two gives kExportNothing.
int CExportDriver::WriteRouteCommon(const char* name, CFile* out, bool clear) {
  const CutName cut(name);
  if (!target_) return kExportNothing;
  // Must come before any size or offset is worked out, because those are derived from numItems_.
  // Without a target the call has already returned and the route is unchanged.
  if (lastItemIsVia_) DropLastViaItem();
  // One missing total is enough: a time of 0 with 12.5 miles counts as no totals.
  const bool noTotals = totalTime_ == 0 || totalMiles_ == 0.0;
  int result = kExportNothing;
  // Streams need totals for either device. For files only the Windows CE branch asks for them, so
  // a Palm OS file is written without them too.
  if (out && noTotals) {
    result = kExportRouteNotWritten;
  } else if (target_->deviceKind == kDeviceWinCE) {
    if (noTotals) {
      result = kExportRouteNotWritten;
    } else if (out) {
      result = WriteRouteImage(*out, cut.text);
    } else {
      // The file takes the full name, while the name field inside the image gets the one cut to 32
      // bytes.
      const std::string path = FolderFile(target_->folder, name ? name : "", ".ITN");
      CFile file;
      if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) {
        result = kExportRouteNotWritten;
      } else {
        result = WriteRouteImage(file, cut.text);
        if (result == kExportOk) {
          // Closing can still fail, for instance when the last data reaches the disk, so the
          // result stands only after it.
          try {
            file.Close();
          } catch (const CFileException&) {
            result = kExportRouteNotWritten;
          }
        }
        // Abort closes the file without throwing, and it has to be closed before it can be
        // removed. No partial route file is meant to stay in the folder.
        if (result != kExportOk) {
          file.Abort();
          platform::RemoveStreamFile(classlib::DesktopPath(path));
        }
      }
    }
  } else if (target_->deviceKind == kDevicePalmOS) {
    result = WriteRouteDatabase(cut.text, out);
  }
  // The route is cleared after a failed write as well; only the early return for a missing target
  // keeps it.
  if (clear) clearRoute();
  return result;
}

// Builds the whole image in memory and writes it with one call at the stream's current position.
// The order is header, items, vias, shape points, with all numbers little-endian.
int CExportDriver::WriteRouteImage(CFile& out, const char* cutName) {
  LeImage img;
  const std::uint32_t items = static_cast<std::uint32_t>(numItems_);
  const std::uint32_t vias = static_cast<std::uint32_t>(numVias_);
  img.U32(kRouteImageMagic);
  img.Text(cutName, kRouteNameChars);
  img.U32(static_cast<std::uint32_t>(CTime::GetCurrentTime().GetTime()));
  img.I32(totalTime_);
  img.Double(totalMiles_);
  // Three pairs of offset and count follow, for items, vias and shape points. Offsets count from
  // the start of the image, so the size constants must match the bytes the loops below append; a
  // new field in an item needs a larger kRouteItemSize.
  img.U32(kRouteHeaderSize);
  img.U32(items);
  img.U32(kRouteHeaderSize + kRouteItemSize * items);
  img.U32(vias);
  img.U32(kRouteHeaderSize + kRouteItemSize * items + kRouteViaSize * vias);
  img.I32(numShape_);
  for (std::int32_t i = 0; i < numItems_; ++i) {
    const RouteItin& it = items_[i];
    img.Text(it.name, kRouteNameChars);
    img.Text(it.dir, kRouteDirChars);
    img.I32(it.time);
    img.I32(it.dist);
    img.I32(it.isVia);
    img.I32(it.cfcc);
    img.U32(it.pt.x);
    img.U32(it.pt.y);
  }
  for (std::int32_t i = 0; i < numVias_; ++i) {
    img.Text(vias_[i].name, kRouteNameChars);
    img.U32(vias_[i].pt.x);
    img.U32(vias_[i].pt.y);
  }
  for (std::int32_t i = 0; i < numShape_; ++i) {
    img.U32(shape_[i].x);
    img.U32(shape_[i].y);
  }
  try {
    out.Write(img.Bytes().data(), static_cast<UINT>(img.Bytes().size()));
  } catch (const CFileException&) {
    return kExportRouteNotWritten;
  }
  return kExportOk;
}

// Writes the same fields in the same order as WriteRouteImage, but through CPalmDatabase, which
// stores numbers big-endian. No record is added, so Create splits the bytes into records of a
// fixed size. The scratch store is in memory (last argument 1).
int CExportDriver::WriteRouteDatabase(const char* cutName, CFile* out) {
  const std::string path = FolderFile(target_->folder, cutName, ".PDB");
  auto db = std::make_unique<CPalmDatabase>(path.c_str(), cutName, routeKind_ == 1 ? kTypeRoad : kTypeDirect,
                                            kCreatorQarn, 1);
  if (!db->IsOpen()) return kExportNotCreated;
  const std::uint32_t items = static_cast<std::uint32_t>(numItems_);
  const std::uint32_t vias = static_cast<std::uint32_t>(numVias_);
  char field[kRouteNameChars];
  // Clears the shared field before each use, so no bytes of the previous text follow a shorter
  // one. `n` must not exceed kRouteNameChars, the size of the field.
  auto text = [&](const char* t, std::size_t n) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, t, strnlen(t, n));
    db->Write(field, static_cast<std::uint32_t>(n));
  };
  db->WriteDWord(kRouteImageMagic);
  text(cutName, kRouteNameChars);
  db->WriteDWord(static_cast<std::uint32_t>(CTime::GetCurrentTime().GetTime()));
  db->WriteDWord(static_cast<std::uint32_t>(totalTime_));
  db->WriteDouble(totalMiles_);
  db->WriteDWord(kRouteHeaderSize);
  db->WriteDWord(items);
  db->WriteDWord(kRouteHeaderSize + kRouteItemSize * items);
  db->WriteDWord(vias);
  db->WriteDWord(kRouteHeaderSize + kRouteItemSize * items + kRouteViaSize * vias);
  db->WriteDWord(static_cast<std::uint32_t>(numShape_));
  std::uint32_t viaNumber = 0;
  for (std::int32_t i = 0; i < numItems_; ++i) {
    const RouteItin& it = items_[i];
    text(it.name, kRouteNameChars);
    db->Write(it.dir, kRouteDirChars);
    db->WriteDWord(static_cast<std::uint32_t>(it.time));
    db->WriteDWord(static_cast<std::uint32_t>(it.dist));
    // Vias are numbered from 1 in item order, where the plain image stores isVia itself: flags 1,
    // 0, 1 are written as 1, 0, 2.
    db->WriteDWord(it.isVia ? ++viaNumber : 0);
    db->WriteDWord(static_cast<std::uint32_t>(it.cfcc));
    db->WriteDWord(it.pt.x);
    db->WriteDWord(it.pt.y);
  }
  for (std::int32_t i = 0; i < numVias_; ++i) {
    text(vias_[i].name, kRouteNameChars);
    db->WriteDWord(vias_[i].pt.x);
    db->WriteDWord(vias_[i].pt.y);
  }
  for (std::int32_t i = 0; i < numShape_; ++i) {
    db->WriteDWord(shape_[i].x);
    db->WriteDWord(shape_[i].y);
  }
  return db->Create(out) ? kExportOk : kExportNotCreated;
}

// Replaces the stream's contents with one waypoint of eight fields parted by colons, in the order
// ReadWaypointFiles expects. The name and the note must hold no colon, since it would shift the
// fields after it; the last text may.
bool CExportDriver::WriteWaypointLine(CFile& stream, const char* name, std::uint32_t y, std::uint32_t x,
                                      const char* note, const char* text) {
  const auto id = static_cast<std::int32_t>(GetTickCount() + static_cast<std::uint32_t>(std::rand()));
  std::string line = "1296126539:1365340782:";
  // Three 32-bit numbers of at most 11 characters, three colons and the zero need 37 bytes. The
  // words are printed as signed numbers, so 0xFFFFFFFF appears as -1, and the reader's cast turns
  // it back.
  char numbers[48];
  std::snprintf(numbers, sizeof numbers, "%ld:%ld:%ld:", static_cast<long>(static_cast<std::int32_t>(y)),
                static_cast<long>(static_cast<std::int32_t>(x)), static_cast<long>(id));
  line += numbers;
  line += name ? name : "";
  line += ':';
  line += note ? note : "";
  line += ':';
  line += text ? text : "";
  try {
    stream.SeekToBegin();
    stream.Write(line.data(), static_cast<UINT>(line.size()));
    // Cuts off what is left of longer earlier contents behind the new line.
    stream.SetLength(line.size());
  } catch (const CFileException&) {
  }
  return true;
}

int CExportDriver::AppendPointToTextFile(const WaypointEntry& point) {
  return pointfile::AppendPointToTextFile(pointSendFile_, point);
}

std::list<WaypointEntry> CExportDriver::ReadPointTextFile() {
  return pointfile::ReadPointTextFile(pointReceiveFile_);
}

namespace {

// The file's bytes read as text (CR LF as LF); false when it can't be read.
bool ReadTextFile(const std::string& path, std::string& text) {
  try {
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone)) return false;
    const ULONGLONG length = file.GetLength();
    // Keeps the length within what one Read call can take as a UINT.
    if (length > 0x7FFFFFFF) return false;
    std::string raw(static_cast<std::size_t>(length), '\0');
    // Read may return fewer bytes than asked for; the unread tail must not count as text.
    raw.resize(file.Read(raw.data(), static_cast<UINT>(raw.size())));
    text.clear();
    for (std::size_t i = 0; i < raw.size(); ++i)
      if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text.push_back(raw[i]);
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

}  // namespace

// The folder must end in a separator, because the pattern is appended to it directly. An empty
// title takes every file. Files that cannot be read are passed over.
std::list<WaypointEntry> CExportDriver::ReadWaypointFiles(const std::string& folder, const std::string& title) {
  std::list<WaypointEntry> entries;
  CFileFind find;
  BOOL more = find.FindFile((folder + "*." + "WPT").c_str());
  while (more) {
    // FindNextFile makes the next match current and tells whether another follows, so it runs
    // before the file is looked at, and the last match is still handled when it returns FALSE.
    more = find.FindNextFile();
    if (find.IsDirectory()) continue;
    if (!title.empty() && find.GetFileTitle() != title) continue;
    std::string text;
    if (!ReadTextFile(find.GetFilePath(), text)) continue;
    // Fields counted from 1; the seventh ":" starts the third text.
    WaypointEntry entry;
    // "a:b:5:-1:7:Dock:n:x:y" gives y = 5, x = 0xFFFFFFFF, id = 7, name "Dock", note "n" and text
    // "x:y". The first two fields are skipped unchecked.
    std::size_t start = 0;
    int field = 1;
    bool complete = false;
    while (true) {
      const std::size_t colon = text.find(':', start);
      if (colon == std::string::npos) break;
      const std::string value = text.substr(start, colon - start);
      switch (field) {
        case 3: entry.y = static_cast<std::uint32_t>(std::strtol(value.c_str(), nullptr, 10)); break;
        case 4: entry.x = static_cast<std::uint32_t>(std::strtol(value.c_str(), nullptr, 10)); break;
        case 5: entry.id = static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10)); break;
        case 6: entry.name = value; break;
        case 7: entry.note = value; break;
        default: break;
      }
      start = colon + 1;
      if (++field == 8) {
        entry.text = text.substr(start);
        complete = true;
        break;
      }
    }
    // A file with fewer than seven colons adds no entry.
    if (complete) entries.push_back(std::move(entry));
  }
  return entries;
}

// Tries "trip.txt", then "trip_0.txt", "trip_1.txt" and so on, and gives an empty string when all
// are taken. The name is only checked, not reserved. The folder must bring its own separator.
std::string CExportDriver::MakeFreeFileName(const std::string& folder, const std::string& base,
                                            const std::string& ext) {
  std::string candidate = folder + base + "." + ext;
  if (!FileExists(candidate.c_str())) return candidate;
  for (int n = 0; n <= 999999; ++n) {
    candidate = folder + base + "_" + std::to_string(n) + "." + ext;
    if (!FileExists(candidate.c_str())) return candidate;
  }
  return {};
}

// Asks the directory instead of opening the file, so a file locked by another program is found
// too. A folder of that name also counts.
bool FileExists(const char* path) {
  if (!path || !*path) return false;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(classlib::DesktopPath(path).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

bool SaveStreamToFile(CFile& stream, const char* path) {
  std::FILE* f = platform::OpenStream(classlib::DesktopPath(path ? path : ""), "w");
  if (!f) return false;
  std::uint64_t read = 0, written = 0;
  try {
    stream.SeekToBegin();
    std::vector<char> buffer(65536);
    std::string text;
    for (UINT n; (n = stream.Read(buffer.data(), static_cast<UINT>(buffer.size()))) > 0;) {
      read += n;
      // Text mode: each line feed goes out as CR LF.
      text.clear();
      for (UINT i = 0; i < n; ++i) {
        if (buffer[i] == '\n') text.push_back('\r');
        text.push_back(buffer[i]);
      }
      if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) break;
      // Counts source bytes, not the carriage returns added, so that it can be compared with
      // `read`: "a\n" counts 2 although 3 bytes go out.
      written += n;
    }
  } catch (const CFileException&) {
  }
  // fclose writes out what is still buffered, so its failure means the file is incomplete.
  const bool closed = std::fclose(f) == 0;
  return closed && read == written;
}
