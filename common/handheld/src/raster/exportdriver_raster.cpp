// The raster half of CExportDriver: rendered images into a FESO tile file
// in the map stream, and the map stream into a ".FES" file or an 'RMap'
// database. Built as its own library so that builds without raster maps
// leave the tile cutter out.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "../exportpaths.h"
#include "handheld/exportdriver.h"
#include "handheld/palmdatabase.h"
#include "platform/bytes.h"
#include "platform/streams.h"

namespace {

constexpr std::uint32_t kTypeRasterMap = platform::FourCC("RMap");
constexpr std::uint32_t kCreatorZtap = platform::FourCC("ZTAP");
constexpr std::uint16_t kInfoRecordTag = 0x1001;  // leads the information record, little-endian
constexpr UINT kCopyBuffer = 65536;

// Rows are padded to whole 32-bit words, as a device-independent bitmap needs: 10 pixels at 8 bits
// are 80 bits, (80 + 31) / 32 gives 3 words, so 12 bytes. The product is taken in 64 bits so that
// a wide image does not overflow before the division.
std::uint32_t RowBytes(std::int32_t width, int bits) {
  return static_cast<std::uint32_t>(((static_cast<std::int64_t>(width) * bits + 31) / 32) * 4);
}

// Written byte by byte, so the result does not depend on the machine's own byte order: 0x1001
// becomes 01 10.
void PutLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// "<folder>\Kelvo<n>.bmp": a 14-byte file header, the bitmap information
// as given and the bits. A failed dump is left out quietly.
void SaveBmp(const char* folder, int number, const BITMAPINFO* info, const std::uint8_t* bits,
             std::uint32_t paletteEntries, std::uint32_t imageSize) {
  const std::string path = FolderFile(folder, "Kelvo" + std::to_string(number), ".bmp");
  // 40 bytes of header fields plus four per palette entry. With 256 entries the information takes
  // 1064 bytes and the bits start at offset 1078; with no palette they start at 54.
  const std::uint32_t infoSize = 40 + 4 * paletteEntries;
  std::uint8_t header[14] = {'B', 'M'};
  PutLe32(header + 2, 14 + infoSize + imageSize);
  PutLe32(header + 10, 14 + infoSize);
  std::uint8_t fields[40];
  const BITMAPINFOHEADER& h = info->bmiHeader;
  PutLe32(fields, h.biSize);
  PutLe32(fields + 4, static_cast<std::uint32_t>(h.biWidth));
  PutLe32(fields + 8, static_cast<std::uint32_t>(h.biHeight));
  PutLe16(fields + 12, h.biPlanes);
  PutLe16(fields + 14, h.biBitCount);
  PutLe32(fields + 16, h.biCompression);
  PutLe32(fields + 20, h.biSizeImage);
  PutLe32(fields + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
  PutLe32(fields + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
  PutLe32(fields + 32, h.biClrUsed);
  PutLe32(fields + 36, h.biClrImportant);
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return;
  try {
    file.Write(header, sizeof header);
    file.Write(fields, sizeof fields);
    for (std::uint32_t i = 0; i < paletteEntries; ++i) {
      const RGBQUAD& q = info->bmiColors[i];
      const std::uint8_t entry[4] = {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved};
      file.Write(entry, 4);
    }
    file.Write(bits, imageSize);
    // Closed inside the try, so that an error raised while closing also reaches the handler that
    // removes the partial file.
    file.Close();
  } catch (const CFileException&) {
    file.Abort();
    platform::RemoveStreamFile(classlib::DesktopPath(path));
  }
}

// Copies the whole map stream, from its beginning, into `out`.
bool CopyStream(CMemFile& stream, std::vector<std::uint8_t>& buffer, const std::function<void(const std::uint8_t*, UINT)>& put) {
  // Writing leaves the position wherever the last write ended, so the copy has to rewind first.
  // Chunks are at most the buffer's size, and a read of 0 bytes ends the loop. An exception thrown
  // by `put` passes through to the caller, which is how the Pocket PC branches learn of a failed
  // write.
  stream.SeekToBegin();
  for (UINT n; (n = stream.Read(buffer.data(), static_cast<UINT>(buffer.size()))) > 0;) put(buffer.data(), n);
  return true;
}

}  // namespace

int CExportDriver::SetInfoBlock(const void* bytes, std::uint32_t length) {
  // Only the pointer is kept. The caller's block must stay alive and unchanged until
  // WriteMapCommon copies it into the information record. A null pointer forces the length to 0,
  // so that copy is then skipped.
  infoBlock_ = bytes;
  infoLength_ = bytes ? length : 0;
  return 0;
}

int CExportDriver::CompressTile(const std::uint8_t* block, std::uint32_t length, std::uint32_t rows,
                                std::uint32_t rowBytes, int bits, std::uint8_t* out, std::uint32_t* outLength,
                                int type) {
  // With no compressor installed the output length is set to 0 and `out` is left untouched.
  if (!rasterTiles_.compress) {
    *outLength = 0;
    return 0;
  }
  return rasterTiles_.compress(block, length, rows, rowBytes, bits, out, outLength, type, nullptr);
}

// The plain function the cutter can call; `context` is the driver that WriteRasterTiles registered
// along with it. It returns 0 on each path and does not pass on CompressTile's own result.
int CompressTileCallback(const std::uint8_t* block, std::uint32_t length, std::uint32_t rows,
                         std::uint32_t rowBytes, int bits, std::uint8_t* out, std::uint32_t* outLength, int type,
                         void* context) {
  auto* driver = static_cast<CExportDriver*>(context);
  if (!driver) {
    *outLength = 0;
    return 0;
  }
  driver->CompressTile(block, length, rows, rowBytes, bits, out, outLength, type);
  return 0;
}

// Adds one image to the map being built. The first image sets up the stream and the cutter, later
// ones go into the same pair, and WriteMapCommon finishes the file. The caller's bits may be
// changed on the way, so they should not be reused as the original image afterwards.
int CExportDriver::WriteRasterTiles(const BITMAPINFO* info, std::uint8_t* bits, const geoRect& rect,
                                    std::uint16_t level, std::uint16_t detail, std::uint32_t tag, bool saveAsBmp) {
  if (!target_) return kExportNothing;
  if (!info || !rasterTiles_.makeCutter) return kExportNothing;
  const std::int32_t kind = target_->deviceKind;
  // A count of 0 marks the start of a new map. The old cutter goes before the stream it was given,
  // and byte order is fixed here from the current device kind. If either allocation fails the
  // count stays 0, so the next call starts afresh.
  if (tileCount_ == 0) {
    cutter_.reset();
    mapStream_.reset();
    try {
      cutter_ = rasterTiles_.makeCutter();
    } catch (const std::bad_alloc&) {
    }
    // Covers both a factory that returned nothing and one that ran out of memory, since the
    // handler above leaves cutter_ empty.
    if (!cutter_) return kExportNoMemory;
    mapStream_.reset(new (std::nothrow) CMemFile(1024));
    if (!mapStream_) {
      cutter_.reset();
      return kExportNoMemory;
    }
    cutter_->OpenRasterStream(mapStream_.get());
    cutter_->SetBigEndian(kind == kDevicePalmOS ? 1 : 0);
    cutter_->SetCompressionHook(CompressTileCallback, this);
  }
  // The source is always bottom-up; Palm OS tiles hold their rows top-down.
  const int bottomUpSource = 1;
  const int tilesBottomUp = kind == kDevicePalmOS ? 0 : 1;

  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int bitCount = h.biBitCount;
  // Only images of up to 8 bits carry a palette here: 1 bit gives 2 entries, 8 bits give 256, and
  // 24 bits give none.
  const std::uint32_t entries = bitCount <= 8 ? (1u << bitCount) : 0;
  std::vector<std::uint8_t> rgb(3 * entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    // The bitmap's entries hold blue first; the cutter is given packed red, green, blue triples.
    rgb[3 * i] = info->bmiColors[i].rgbRed;
    rgb[3 * i + 1] = info->bmiColors[i].rgbGreen;
    rgb[3 * i + 2] = info->bmiColors[i].rgbBlue;
  }
  const std::uint32_t height = static_cast<std::uint32_t>(std::abs(h.biHeight));
  // Row padding counts towards the size: 10 by 20 pixels at 8 bits are 12 * 20 = 240 bytes.
  const std::uint32_t imageSize = RowBytes(h.biWidth, bitCount) * height;
  // Dumped before the inversion below, so that the saved indices still match the palette saved
  // with them. The count has not moved yet, so the first image is number 0.
  if (saveAsBmp) SaveBmp(target_->folder, tileCount_, info, bits, entries, imageSize);

  // Palm OS draws index 0 as white: a palette that starts with black has its
  // indices inverted (in the caller's buffer).
  if (kind == kDevicePalmOS && entries > 0 && bits && rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0)
    for (std::uint32_t i = 0; i < imageSize; ++i) bits[i] = static_cast<std::uint8_t>(~bits[i]);

  cutter_->AddImage(level, detail, static_cast<std::uint16_t>(tag), rect, static_cast<std::uint32_t>(h.biWidth),
                    height, static_cast<std::uint16_t>(target_->tileWidth),
                    static_cast<std::uint16_t>(target_->tileHeight), bitCount, bits, target_->compression,
                    entries ? rgb.data() : nullptr, nullptr, 0, bottomUpSource, tilesBottomUp);
  // Counts images, not the tiles cut from them. WriteMapCommon refuses to write while this is 0.
  ++tileCount_;
  return kExportOk;
}

void CExportDriver::GetMapSize(int* withMargin, int* estimate) {
  // Without a target or a cutter the outputs are left as they were, so callers should set them
  // beforehand. Either pointer may be null.
  if (!target_ || !cutter_) return;
  const std::uint32_t size = cutter_->GetCurrentSize();
  if (withMargin) *withMargin = static_cast<int>(size + 8192);
  if (estimate) *estimate = static_cast<int>(size);
}

int CExportDriver::WriteMap(const char* name, bool reset) { return WriteMapCommon(name, nullptr, reset); }

int CExportDriver::WriteMapToStream(const char* name, CFile* out, bool reset) {
  // Refused here because a null stream means "write a file in the target's folder" to
  // WriteMapCommon.
  if (!out) return kExportNothing;
  return WriteMapCommon(name, out, reset);
}

// Finishes the tile file and copies it out: raw for the Pocket PC, wrapped in a database for Palm
// OS. The stream is reset only on request and only after success, so a failed write does not
// discard it.
int CExportDriver::WriteMapCommon(const char* name, CFile* out, bool reset) {
  char cut[33] = {};
  // Copies at most 32 characters into 33 zeroed bytes, so the name is terminated however long the
  // input is.
  std::strncpy(cut, name ? name : "", 32);
  if (!target_ || tileCount_ == 0 || !cutter_ || !mapStream_) return kExportNothing;
  const std::int32_t kind = target_->deviceKind;
  // Nothing would be written for another device kind: say so, and keep the
  // map stream open for a caller that sets the right target.
  if (kind != kDevicePalmOS && kind != kDeviceWinCE) return kExportNothing;

  {
    // The record is the two tag bytes followed by the caller's block; with no block it is just 01
    // 10. It is handed over before Close finishes the tile file.
    std::vector<std::uint8_t> record(infoLength_ + 2);
    PutLe16(record.data(), kInfoRecordTag);
    if (infoLength_) std::memcpy(record.data() + 2, infoBlock_, infoLength_);
    cutter_->SetHeaderData(record.data(), static_cast<std::uint32_t>(record.size()));
  }
  // An incomplete tile file is no map.
  if (cutter_->Close() != 0) return kExportNotCreated;

  std::vector<std::uint8_t> buffer;
  try {
    buffer.resize(kCopyBuffer);
  } catch (const std::bad_alloc&) {
    return kExportNoMemory;
  }
  int result = kExportOk;
  if (kind == kDeviceWinCE) {
    if (out) {
      try {
        // Written from the stream's current position; the stream is neither rewound nor closed
        // here, and bytes written before a failure stay in it.
        CopyStream(*mapStream_, buffer, [&](const std::uint8_t* p, UINT n) { out->Write(p, n); });
      } catch (const CFileException&) {
        result = kExportNotCreated;
      }
    } else {
      const std::string path = FolderFile(target_->folder, cut, ".FES");
      CFile file;
      if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return kExportNotCreated;
      try {
        CopyStream(*mapStream_, buffer, [&](const std::uint8_t* p, UINT n) { file.Write(p, n); });
        file.Close();
      } catch (const CFileException&) {
        file.Abort();
        // A half-written file must not be left looking like a finished map.
        platform::RemoveStreamFile(classlib::DesktopPath(path));
        result = kExportNotCreated;
      }
    }
  } else {
    // For an output stream the database is built under a scratch name, and Create then receives
    // that stream; otherwise the path is in the target's folder.
    const std::string path = out ? std::string(CPalmDatabase::kScratchName) : FolderFile(target_->folder, cut, ".PDB");
    auto db = std::make_unique<CPalmDatabase>(path.c_str(), cut, kTypeRasterMap, kCreatorZtap, 1);
    if (!db->IsOpen()) return kExportNotCreated;
    CopyStream(*mapStream_, buffer,
               [&](const std::uint8_t* p, UINT n) { db->Write(p, static_cast<std::uint32_t>(n)); });
    // Without records the scratch store goes out in the split form.
    if (!db->Create(out)) result = kExportNotCreated;
  }
  if (result != kExportOk) return result;
  if (reset) ResetMapStream();
  return kExportOk;
}
