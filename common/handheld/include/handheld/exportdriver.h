// CExportDriver: turns what the desktop export produced into the files a
// handheld reads, and carries the transfer wizard's small file services.
//
//   raster maps   WriteRasterTiles per rendered image (cut into a FESO tile
//                 file in a growing map stream), then WriteMap: a ".FES"
//                 file (Windows CE) or an 'RMap' database (Palm OS)
//   routes        the route held (the driver is a CRouteMgr) as a raw
//                 little-endian route image ".ITN" (Windows CE) or a
//                 big-endian 'RteS' / 'RteP' database (Palm OS)
//   waypoints     one waypoint file line into a stream, the point text file,
//                 the waypoint files of a folder
//
// The raster half (WriteRasterTiles, GetMapSize, SetInfoBlock, WriteMap,
// WriteMapToStream, ResetMapStream, CompressTileCallback) lives in its own
// library, qarn_export_driver_raster, so that a build without raster maps
// (the transfer wizard) leaves it out. It reaches the tile cutter through
// handheld::RasterTileCutter: map production gives the driver its cutter
// with SetRasterTiles (raster::DriverRasterTiles()); without one,
// WriteRasterTiles has nothing to cut with and answers 1000.
//
// Results of the writers: 0 written; 1000 nothing to write (no target, no
// image, or a device kind other than 1 and 4); 1001 out of memory; 1005
// route not written (no total time or distance, or the ".ITN" file failed);
// 1007 output not created (the ".FES" file or the database failed, or the
// tile file could not be completed). A failed write leaves no partial file.
//
// Names are cut to 32 bytes inside images and databases and for the file
// names of ".FES" and ".PDB" files; the ".ITN" file takes the full name. A
// file name never holds \ / : * ? " < > | (each becomes "_"), so no name
// reaches outside the target folder.
//
// Paths and folders are 8-bit desktop paths. One thread at a time.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "handheld/exportareainfo.h"
#include "handheld/pointtextfile.h"
#include "handheld/rastertiles.h"
#include "platform/classlib/file.h"
#include "platform/gdi.h"
#include "platform/wintypes.h"
#include "route/routemgr.h"

// Result codes of the writers.
inline constexpr int kExportOk = 0;
inline constexpr int kExportNothing = 1000;
inline constexpr int kExportNoMemory = 1001;
inline constexpr int kExportRouteNotWritten = 1005;
inline constexpr int kExportNotCreated = 1007;

class CExportDriver : public CRouteMgr {
 public:
  CExportDriver();
  ~CExportDriver();
  CExportDriver(const CExportDriver&) = delete;
  CExportDriver& operator=(const CExportDriver&) = delete;

  // Copies device kind, tile size, compression and folder (at most 259
  // bytes kept, zero-terminated) into the driver's own record.
  void SetTarget(const ExportAreaInfo& info);
  // 1 road route ('RteS'), anything else a direct route ('RteP').
  void SetRouteKind(int kind) { routeKind_ = kind; }
  // The route's totals, which the route writes carry: seconds (-1000
  // unknown) and miles.
  void SetTotalTime(std::int32_t seconds) { totalTime_ = seconds; }
  void SetTotalMiles(double miles) { totalMiles_ = miles; }
  // The raster tile cutter that WriteRasterTiles cuts with (map
  // production's); kept for the driver's life.
  void SetRasterTiles(const handheld::RasterTiles& tiles) { rasterTiles_ = tiles; }
  // The given cutter's compression of one tile; *outLength 0 (raw) without one.
  int CompressTile(const std::uint8_t* block, std::uint32_t length, std::uint32_t rows, std::uint32_t rowBytes,
                   int bits, std::uint8_t* out, std::uint32_t* outLength, int type);
  // The information block written into the map as its information record;
  // the bytes are the caller's and must live until the map is written.
  int SetInfoBlock(const void* bytes, std::uint32_t length);

  // Adds one rendered image (bottom-up rows padded to 4 bytes) to the map
  // stream; the first image after a reset starts a new map. For Palm OS a
  // palette whose entry 0 is black inverts `bits` in place. With
  // `saveAsBmp` the image is also written as "<folder>\Kelvo<n>.bmp".
  // 0; 1000 without a target or a cutter; 1001 out of memory. An image the
  // cutter refuses still counts as added.
  int WriteRasterTiles(const BITMAPINFO* info, std::uint8_t* bits, const geoRect& rect, std::uint16_t level,
                       std::uint16_t detail, std::uint32_t tag, bool saveAsBmp);
  // The cutter's size estimate + 8192 and the estimate itself, when a
  // target and a cutter exist (outs untouched otherwise).
  void GetMapSize(int* withMargin, int* estimate);
  // 76 + 60 x items + 40 x vias + 8 x shape points, into the outs when a
  // target exists.
  int GetRouteSize(int* size1, int* size2);
  int WriteMap(const char* name, bool reset);
  int WriteMapToStream(const char* name, CFile* out, bool reset);
  int WriteRoute(const char* name, bool clear);
  int WriteRouteToStream(const char* name, CFile* out, bool clear);
  // Drops the map stream; the next image starts a new map. 0.
  int ResetMapStream();

  const std::string& GetRouteFolder() const { return routeFolder_; }
  void SetRouteFolder(const std::string& folder) { routeFolder_ = folder; }
  const std::string& GetGpsLogFolder() const { return gpsLogFolder_; }
  void SetGpsLogFolder(const std::string& folder) { gpsLogFolder_ = folder; }
  void SetPointSendFile(const std::string& path) { pointSendFile_ = path; }
  void SetPointReceiveFile(const std::string& path) { pointReceiveFile_ = path; }

  // Replaces the stream's content by one waypoint file line:
  // "1296126539:1365340782:y:x:id:name:note:text" (numbers as signed 32-bit
  // decimals, id = tick count + a pseudo-random number), no line end. True.
  bool WriteWaypointLine(CFile& stream, const char* name, std::uint32_t y, std::uint32_t x, const char* note,
                         const char* text);
  // The point text file operations on the point send / receive file.
  int AppendPointToTextFile(const WaypointEntry& point);
  std::list<WaypointEntry> ReadPointTextFile();
  // Every "<folder>*.WPT" file (the folder ends in its separator) whose title
  // equals `title` exactly, or every one when `title` is empty. Files that
  // cannot be read, or that hold fewer than seven ":", add nothing.
  std::list<WaypointEntry> ReadWaypointFiles(const std::string& folder, const std::string& title);
  // folder + base + "." + ext when no such file exists, else the first free
  // folder + base + "_" + n + "." + ext for n = 0 .. 999999; "" when none.
  std::string MakeFreeFileName(const std::string& folder, const std::string& base, const std::string& ext);

  // Read-only views for the writers' callers and tests.
  const ExportAreaInfo* Target() const { return target_.get(); }
  int TileCount() const { return tileCount_; }
  CMemFile* MapStream() { return mapStream_.get(); }

 private:
  int WriteRouteImage(CFile& out, const char* cutName);
  int WriteRouteDatabase(const char* cutName, CFile* out);
  int WriteRouteCommon(const char* name, CFile* out, bool clear);
  int WriteMapCommon(const char* name, CFile* out, bool reset);
  void DropLastViaItem();

  std::int32_t tileCount_ = 0;
  std::unique_ptr<CMemFile> mapStream_;
  handheld::RasterTiles rasterTiles_;
  std::unique_ptr<handheld::RasterTileCutter> cutter_;
  const void* infoBlock_ = nullptr;
  std::uint32_t infoLength_ = 0;
  std::string routeFolder_;
  std::string pointSendFile_;
  std::string pointReceiveFile_;
  std::string gpsLogFolder_;
  std::int32_t routeKind_ = 1;
  std::unique_ptr<ExportAreaInfo> target_;
};

// Writes the whole stream, from its beginning, as a text file: every LF
// goes out as CR LF. True when all bytes read were written; false when the
// file cannot be created or a write fails.
bool SaveStreamToFile(CFile& stream, const char* path);
// Asks the shell to run "syncmgr.exe /syncnow" (verb "open", normal window,
// owned by `window`); true when the shell answers above 31. Whether the
// synchronisation then happens is not observed.
bool StartActiveSync(HWND window);
// True when the path names an existing file or folder.
bool FileExists(const char* path);
// The tile cutter's compression hook; `context` is the driver, whose
// cutter compresses (type 8 the scan-line encoder, other types their block
// encoder, each with a limit of length - 1); *outLength 0 keeps the tile
// raw, as it does without a driver. Always 0.
int CompressTileCallback(const std::uint8_t* block, std::uint32_t length, std::uint32_t rows,
                         std::uint32_t rowBytes, int bits, std::uint8_t* out, std::uint32_t* outLength, int type,
                         void* context);

// A file name made safe for a folder: \ / : * ? " < > | become "_".
std::string SafeFileName(const std::string& name);
