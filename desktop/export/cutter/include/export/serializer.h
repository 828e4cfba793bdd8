// CDSerializer: what the map cutter hands the picked primitives of each piece
// to. A serializer packs a piece's primitives into one output record and says
// whether the piece fits; the cutter halves a piece that does not.
//
// The operations keep their slot order (plug-in serializers are built against
// it): the cutter calls 1-6, 8-19 and 23-25, 28; the export component 21 and
// 22. Slots 7, 20, 26 and 27 are the serializer's own.
#pragma once

#include <cstdint>

#include "export/tilingformat.h"
#include "geo/point.h"
#include "platform/gdi.h"
#include "ztsym/ztsym.h"

class CFile;

class CDSerializer {
 public:
  virtual ~CDSerializer() = default;                                               // 1
  // The cutter's tag is "CDCutter".
  virtual bool Open(const char* path, CFile* file, const char* tag) = 0;          // 2
  // The tile list of a named cut (each tile's last word); the built-in
  // serializers take the target value as their output path.
  virtual bool OpenForTiles(const std::uint32_t* tiles, std::int32_t count, const char* target,
                            const char* tag) = 0;                                  // 3
  virtual bool OpenForTilesSecondary(const std::uint32_t* tiles, std::int32_t count, const char* target,
                                     const char* tag) = 0;                         // 4
  virtual void SetArea(const geoRect& area, std::int32_t level) = 0;               // 5
  virtual void BeginPiece(const _subtile_region_info& piece) = 0;                  // 6
  virtual void Reserved7() {}                                                      // 7
  // Whether another pick pass over the current piece is wanted.
  virtual bool MorePasses() = 0;                                                   // 8
  virtual void BeginPass() = 0;                                                    // 9
  // single: 1 an ordinary primitive, 0 the first of a run.
  virtual void AddFeature(const pkallData* record, std::int32_t single) = 0;       // 10
  virtual void AddFeatureNext(const pkallData* record) = 0;                        // 11
  virtual void AddFeatureLast(const pkallData* record) = 0;                        // 12
  virtual void EndPass() = 0;                                                      // 13
  // 0 the piece fits, 1 it is too big, anything else it failed.
  virtual std::int32_t GetPieceStatus() = 0;                                       // 14
  virtual void DiscardPiece() = 0;                                                 // 15
  virtual void CommitPiece() = 0;                                                  // 16
  // The cut of one area is complete.
  virtual void EndCut() = 0;                                                       // 17
  // Writes the output; the result goes back to the caller.
  virtual std::int32_t Finish() = 0;                                               // 18
  // The name the cutter registers the serializer under.
  virtual const char* GetName() = 0;                                               // 19
  virtual std::int32_t Own20() = 0;                                                // 20
  virtual void SetDescriptor(const void* /*descriptor*/, std::int32_t /*length*/) {}  // 21
  // The device's colour depth (8 selects palette colours).
  virtual void SetColourDepth(std::int32_t bits) = 0;                              // 22
  virtual bool GetRasterFormat(const char** /*palette*/, std::int32_t* /*bits*/) { return false; }  // 23
  virtual bool GetRasterHeader(BITMAPINFO* /*info*/) { return false; }            // 24
  virtual bool PutRaster(const BITMAPINFO* /*info*/, const void* /*bits*/, const geoRect& /*area*/) {
    return false;
  }                                                                                // 25
  virtual std::int32_t Own26() { return 0; }                                       // 26
  virtual std::int32_t Own27() { return 0; }                                       // 27
  // Asked before every primitive of a pick pass; its value is not used.
  virtual std::int32_t GetDiagnosticValue() { return 0; }                          // 28
};

// A plug-in library exports this, without arguments: a new serializer.
using CreateSerializerClassFn = CDSerializer* (*)();
