// The host's draw layers as the transfer wizard reaches them: layers by id
// (their index) with a name, a type (0 draw file, 1 road, 2 trail, 3
// waypoints, 4 track) and objects (a kind, points and a label); opening a
// layer, the current layer, new layer files, point and line objects, and
// reading the current layer's objects back.
//
// Objects the host adds: points are kind 1, lines kind 8 (kinds 1 to 6, 16
// and 20 are the host's point kinds).
//
// Every changing call lands in the framework's log ("DrawObjects_AddPoint(
// ...) = 3"). While a DrawLayerHost lives it answers the draw objects,
// layers and layer files in place of the desktop services.
//
// Apartment-threaded: the framework's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/framework.h"

namespace host {

inline constexpr SHORT kDrawLayersComponentCookie = 1005;
inline constexpr LONG kDrawPointKind = 1;
inline constexpr LONG kDrawLineKind = 8;

class DrawLayerHost {
 public:
  explicit DrawLayerHost(HostFramework& framework);
  ~DrawLayerHost();
  DrawLayerHost(const DrawLayerHost&) = delete;
  DrawLayerHost& operator=(const DrawLayerHost&) = delete;

  IUnknown* component() const;

  struct Object {
    LONG kind = kDrawPointKind;
    std::vector<geoPoint> points;
    std::string label;
  };
  struct Layer {
    std::string name;
    LONG type = 0;
    std::vector<Object> objects;
    bool openable = true;
  };
  // A layer; its id.
  LONG AddLayer(std::string name, LONG type);
  void AddObject(LONG layer, Object object);
  // A layer that is listed but cannot be opened.
  void SetOpenable(LONG layer, bool openable);
  // New layer files are refused (-1).
  void RefuseCreate(bool refuse);

  const std::vector<Layer>& layers() const;
  LONG current() const;
  int refreshes() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  HostFramework& framework_;
};

}  // namespace host
