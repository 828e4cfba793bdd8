// The map databases already in an output folder (their levels and tile
// rectangles, shown before an export), and the small geometric and bitmap
// helpers of the road records and the raster drawing.
//
// Record 0 of a vector map database as read here (big-endian): bytes 0-1
// the version (352 is required), byte 50 the level byte, bytes 52-53 the
// number N of directory entries, from byte 54 N entries of 22 bytes: x1,
// y1, x2, y2 (32-bit) and the entry's level (16-bit). Only entries that lie
// wholly inside record 0 are read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "geo/point.h"
#include "platform/classlib/list.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/globalmem.h"

// One existing map: its bounding rectangle, level byte, name (file name
// without folder and extension) and the rectangles of its tiles.
struct DovozaDodoDedUdav {
  geoRect rect{};
  std::int32_t level = -1;
  std::string name;
  CList<geoRect> tiles;

  DovozaDodoDedUdav() = default;
  DovozaDodoDedUdav(const DovozaDodoDedUdav& other);
  DovozaDodoDedUdav& operator=(const DovozaDodoDedUdav& other);
};

// A search over the "*.pdb" files of a folder.
struct MapSearch {
  std::string folder;   // with its trailing "\"
  std::string pattern;  // folder + "*.pdb"
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
  bool waiting = false;  // another file is waiting
};

inline constexpr std::uint16_t kMapVersion = 352;

// Empties `areas` and adds one area per map file of the folder whose level
// could be read, in the order found. Always true.
bool LoadExistingMapAreas(const char* folder, CList<DovozaDodoDedUdav>* areas);

// Starts a search; false (and *handle null) for a null handle pointer, an
// empty folder or no matching file.
bool StartMapSearch(const char* folder, MapSearch** handle);
// The next file: its name, rectangle, level and tiles by GetMapFileBounds
// (an unreadable file gives an empty name and the cleared outputs), and,
// when asked for, the file's own name with its extension (given whether
// the file reads or not). False, with the outputs cleared, without a handle
// or when no file is waiting.
bool NextMapFile(MapSearch* handle, std::string* name, geoRect* rect, std::int32_t* level,
                 CList<geoRect>* tiles, std::string* fileName = nullptr);
// Frees the search; false for a null handle.
bool CloseMapSearch(MapSearch* handle);

// Reads one map file. The outputs start cleared (empty list, zero
// rectangle, level -1). False for an empty path or a file that is not a
// readable handheld database. True otherwise; when record 0 begins with
// version 352 the level is its byte 50 and the rectangle the union (as
// unsigned numbers) of its entries' rectangles, (0xFFFFFFFF, 0xFFFFFFFF, 0,
// 0) without entries. A record 0 too short for its header leaves the
// outputs cleared.
bool GetMapFileBounds(const char* path, geoRect* rect, std::int32_t* level, CList<geoRect>* tiles);
// The same, the tiles keyed by their entry's level.
bool GetMapFileTiles(const char* path, geoRect* rect, std::int32_t* level,
                     std::multimap<std::uint16_t, geoRect>* tiles);
// One directory entry of record 0.
struct MapTileEntry {
  std::uint16_t level;
  geoRect rect;
};
// The same over record 0's bytes, the entries in file order; for the fuzz
// target and tests. Returns whether the record was read (version 352 and a
// whole header).
bool ReadMapRecord0(const std::uint8_t* record, std::size_t size, geoRect* rect, std::int32_t* level,
                    std::vector<MapTileEntry>* entries);

// The bitmap as a device-independent bitmap in two new zeroed global
// blocks: the information (40-byte header and 2^bits palette entries up to
// 8 bits per pixel, none above) and the bits. False, with nothing allocated, when
// any step fails.
bool GetBitmapDIBData(HDC dc, HBITMAP bitmap, HGLOBAL* info, HGLOBAL* bits);

// One line of text at the bottom right of the rectangle, system font, black
// on opaque white.
void DrawCornerText(HDC dc, const char* text, int length, int left, int top, int right, int bottom);

// A solid black frame of the pen width through (left, top), (right - 1,
// top), (right - 1, bottom - 1), (left, bottom - 1), in copy mode.
void DrawRectOutline(HDC dc, int left, int top, int right, int bottom, int penWidth);

// Metres from point to the segment (geoDistanceToLine, truncated), the
// nearest point written out; false when it is the start or the end.
bool DistanceToSegmentMetres(const geoPoint& start, const geoPoint& end, const geoPoint& point, geoPoint* nearest,
                             std::uint64_t* metres);
// geoDistance in metres, truncated.
std::uint64_t DistanceMetres(const geoPoint& a, const geoPoint& b);
// lower < point < upper in both coordinates.
bool PointStrictlyInside(const geoPoint& point, const geoPoint& lower, const geoPoint& upper);
// Same y, and same x or, with `poles`, a y on a pole (0x53000000 north,
// 0xAD000000 south), where every x is the same place.
bool SamePoint(const geoPoint& a, const geoPoint& b, bool poles);
