// The host map object: the host program's drawing engine, which map
// production centres, zooms, lets draw into its own device context, and then
// picks the symbolized primitives of through the engine's symbolizer context.
//
// The operations are those the cutter calls; each states what the cutter
// relies on. The engine does not own its data sources: whoever adds one
// removes it again.
#pragma once

#include <cstdint>

#include "geo/point.h"
#include "platform/gdi.h"
#include "ztdata/ztdata.h"
#include "ztfc/ztfc.h"
#include "ztsym/ztsym.h"

class HostMapObject {
 public:
  virtual ~HostMapObject() = default;

  virtual geoPoint GetMapCenter() const = 0;
  virtual void SetMapCenter(geoPoint center) = 0;
  // The second centring operation: centres the map and makes that centre the
  // one ResetMap returns to.
  virtual void SetMapCenterSecond(geoPoint center) = 0;
  virtual int GetMapMagnification() const = 0;
  virtual void SetMapMagnification(int level) = 0;
  virtual int GetMapDisplayValue() const = 0;
  virtual void SetMapDisplayValue(int value) = 0;
  // The reset call: the map's own idea of a fresh view.
  virtual void ResetMap() = 0;

  // The data sources, in drawing order: the one after `previous` (the first
  // for null), null at the end.
  virtual ztDataConnection* NextDataSource(ztDataConnection* previous) const = 0;
  virtual bool AddDataSource(ztDataConnection* source) = 0;
  virtual bool RemoveDataSource(ztDataConnection* source) = 0;
  // A source's 16-bit source number (the high half of a primitive's first id
  // word); 0 for a source the map does not hold.
  virtual std::int16_t DataSourceNumber(ztDataConnection* source) const = 0;

  // Device positions for the map's current centre and magnification; a round
  // trip lands within one pixel, the centre exactly.
  virtual POINT MapGeoToDevice(geoPoint p) const = 0;
  virtual geoPoint MapDeviceToGeo(POINT p) const = 0;

  // Draws the device rectangle into `dc` and leaves the primitives it drew in
  // the symbolizer context.
  virtual bool DrawMap(HDC dc, const RECT& rect) = 0;
  virtual symContext* GetMapSymContext() const = 0;

  // The map's feature-class filter: classes it matches are not drawn.
  virtual ztFilter GetMapFilter() const = 0;
  virtual void SetMapFilter(ztFilter filter) = 0;

  // The named drawing setting: a text of up to 255 bytes (256 with its zero)
  // and a value; the setting is given for a device context.
  virtual void GetNamedSetting(char text[256], std::int32_t* value) const = 0;
  virtual void SetNamedSetting(HDC dc, const char* text, std::int32_t value) = 0;
};
