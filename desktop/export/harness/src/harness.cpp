/*
 * Runs a map export from a job description to a finished output file. RunVectorExport picks a
 * serializer, registers it with a CDCutter, cuts each area at each chosen level, and turns the
 * outcome into one result code. Setup comes before cutting: descriptor, colour depth and roads go
 * into the serializer before the cutter opens it on the file. During a cut the ExportComponent is
 * the shared state: the loop writes the level position there, and the progress callback reads it
 * and the cancel flag.
 */
#include "export/harness.h"

#include "export/palmserializer.h"
#include "export/palmserializer2.h"
#include "platform/classlib/file.h"
#include "platform/files.h"

HostMapObject* GetHostMapObject(host::HostObject* host) {
  if (host == nullptr) return nullptr;
  auto* map = static_cast<host::HostMapInterface*>(host->QueryService(host::kIidMap));
  return map ? map->GetDrawingEngine() : nullptr;
}

MapDescriptor MakeMapDescriptor(std::uint32_t productId, std::uint32_t deviceKind, std::uint64_t value,
                                geoPoint center, std::uint8_t magnification) {
  // The byte counts passed to put must add up to 34, because d[at++] has no bounds check:
  // 1+1+4+4+8+4+4+4+4. The length byte 32 leaves out the first two bytes. A magnification of 14 is
  // written as 00 00 00 0E.
  MapDescriptor d{};
  std::size_t at = 0;
  auto put = [&](std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) d[at++] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(2, 1);
  put(32, 1);
  put(productId, 4);
  put(deviceKind, 4);
  put(value, 8);
  put(center.y, 4);
  put(center.x, 4);
  put(magnification, 4);
  put(0, 4);
  return d;
}

bool ExportProgressCallback(std::int32_t done, std::int32_t total, void* component) {
  auto* c = static_cast<ExportComponent*>(component);
  if (c == nullptr || c->cancel) return false;
  host::HostProgress* progress =
      c->host ? static_cast<host::HostProgress*>(c->host->QueryService(host::kIidProgress)) : nullptr;
  // At level index 1 of 4 with 50 of 200 done, the result is (1 + 0.25) / 4 * 100 = 31.25, shown
  // as 31. A level count or total of zero must not reach a division.
  const double levels = c->levels > 0 ? c->levels : 1;
  const double share = total != 0 ? static_cast<double>(done) / total : 0.0;
  const auto percent = static_cast<std::int32_t>((c->levelIndex + share) / levels * 100.0);
  if (progress) progress->Refresh(percent);
  c->shown.push_back(percent);
  if (progress) progress->Refresh(percent);
  return true;
}

std::string DesktopPathOf(const std::string& linuxPath) {
  // The drive folder of C names the root: "<root>/C".
  std::string root = platform::MapPath(u"C:\\");
  while (!root.empty() && root.back() == '/') root.pop_back();
  if (root.size() < 2 || root[root.size() - 1] != 'C' || root[root.size() - 2] != '/') return linuxPath;
  root.pop_back();  // "<root>/"
  // With root "/x/", "/x/D/conn" has its drive letter at index 3 and its tail from index 5, giving
  // "D:\conn". "/x/D" gives "D:\", while "/x/Data" comes back unchanged because a longer folder
  // name is no drive.
  if (linuxPath.size() < root.size() + 1 || linuxPath.compare(0, root.size(), root) != 0) return linuxPath;
  const char drive = linuxPath[root.size()];
  const bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  if (!letter || (linuxPath.size() > root.size() + 1 && linuxPath[root.size() + 1] != '/')) return linuxPath;
  std::string out = std::string(1, drive) + ":\\";
  for (std::size_t i = root.size() + 2; i < linuxPath.size(); ++i) out += linuxPath[i] == '/' ? '\\' : linuxPath[i];
  return out;
}

cmapser::PalmSerializer2* MakeStreetMapSerializer(host::HostObject& host, const ExportAreaInfo& areaInfo) {
  auto* s = new cmapser::PalmSerializer2(cmapser::kStreetMapName);
  s->ConnectProgress(&host);
  s->SetAreaInfo(areaInfo);
  return s;
}

void SetUpRoads(host::HostObject& host, cmapser::PalmSerializer2& s) {
  for (host::HostSource* source = host.map().NextSource(nullptr); source; source = host.map().NextSource(source)) {
    if (source->usage() & host::HostSource::kUsageRoads) {
      s.SetRoadSource(source);
      break;
    }
  }
  std::string folder;
  // The connectivity path is set only when the host answers 0; otherwise the serializer keeps what
  // it had.
  if (host.GetProductData(host::kRoutingConnectivity, &folder) == 0)
    s.SetConnectivityPath(DesktopPathOf(folder).c_str(), 9);
}

namespace {

// The first map serializer, for every other product: version 2.0 (records
// of version 200, lines never joined), the host for its progress service
// and the road-word flag, and the export area for its rasters.
PalmSerializer* MakeFirstMapSerializer(host::HostObject& host, const VectorExport& job) {
  auto* s = new PalmSerializer(2.0f);
  s->ConnectProgress(&host);
  s->SetAreaInfo(job.areaInfo);
  return s;
}

}  // namespace

std::int32_t RunVectorExport(host::HostObject& host, ExportComponent& component, const VectorExport& job) {
  cmapser::PalmSerializer2* street = job.streetMap ? MakeStreetMapSerializer(host, job.areaInfo) : nullptr;
  CDSerializer* serializer = street                ? street
                             : job.makeSerializer ? job.makeSerializer()
                                                  : MakeFirstMapSerializer(host, job);
  if (serializer == nullptr) return kExportOpenFailed;
  if (job.descriptor) serializer->SetDescriptor(job.descriptor->data(), static_cast<std::int32_t>(job.descriptor->size()));
  serializer->SetColourDepth(job.colourDepth);
  if (street && job.routing) SetUpRoads(host, *street);
  // A null name becomes an empty string, since std::string must not be built from a null pointer.
  const std::string name = serializer->GetName() ? serializer->GetName() : "";

  CDCutter cutter(0);
  for (std::uint32_t c : job.filterClasses) cutter.AddFilter(c);
  // The serializer is deleted here only when the cutter refuses it; after a successful add, this
  // function no longer deletes it.
  if (!cutter.AddSerializer(serializer, GetHostMapObject(&host), false)) {
    delete serializer;
    return kExportOpenFailed;
  }
  cutter.SetName(job.cutterName.c_str());
  CFile file;
  if (!file.Open(job.outputPath.c_str(), CFile::modeCreate | CFile::modeReadWrite)) return kExportOpenFailed;
  if (!cutter.OpenSerializer(name.c_str(), job.outputPath.c_str(), &file)) {
    file.Abort();
    try {
      CFile::Remove(job.outputPath.c_str());
    } catch (const CFileException&) {
    }
    return kExportOpenFailed;
  }

  // Mask 0x5000 has bits 12 and 14 set, so the levels are 12 and 14 and the progress is split in
  // two.
  std::vector<std::int32_t> levels;
  for (std::int32_t level = 0; level < 32; ++level) {
    if (job.levelMask & (1u << level)) levels.push_back(level);
  }
  component.levels = static_cast<std::int32_t>(levels.size());
  component.host = &host;
  std::int32_t result = 0;
  for (const geoRect& area : job.areas) {
    for (std::size_t i = 0; i < levels.size() && result == 0; ++i) {
      // The flag is not cleared at the start, so one already set ends the export before its first
      // cut.
      if (component.cancel) {
        result = kExportCancelled;
        break;
      }
      component.levelIndex = static_cast<std::int32_t>(i);
      // A single area is cut from level 12 up at the magnification the
      // handheld shows streets at.
      const std::int32_t magnification = job.areas.size() == 1 && levels[i] >= 12 ? 14 : 0;
      if (!cutter.CutArea(&area, levels[i], job.notice.c_str(), ExportProgressCallback, &component, magnification)) {
        result = component.cancel ? kExportCancelled : kExportCutFailed;
      }
    }
    if (result != 0) break;
  }
  // Starts at 0 so that a finish which reports nothing counts as a failure. It runs after a
  // cancelled or failed cut too.
  std::int32_t finished = 0;
  cutter.FinishSerializer(&finished);
  // A serializer whose Finish answers 0 wrote no map (its database refused a
  // record, or could not be created): that is a failed export.
  if (result == 0 && finished == 0) result = kExportCutFailed;
  try {
    file.Close();
  } catch (const CFileException&) {
    // Closing can still fail on the last write; an earlier error keeps its own code.
    if (result == 0) result = kExportCutFailed;
  }
  // Removal comes after the close, because Windows normally refuses to delete an open file. A
  // failed removal does not change the result.
  if (result != 0) {
    try {
      CFile::Remove(job.outputPath.c_str());
    } catch (const CFileException&) {
    }
  }
  return result;
}
