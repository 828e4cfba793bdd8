// The host's items on the map and the tools that work on them: what a
// component's data connection registers with the framework's item service
// (IVantrel_FrameworkItems2), the items' data object with its numbered
// requests (IVantrel_HostRequests), and the host's tool factory, tool
// manager and tools (IVantrel_ToolFactory, IVantrel_ToolManager,
// IVantrel_ToolControl). The framework object answers the three service
// interfaces through this.
//
// Registration: a client that answers IID_IVantrel_ComponentDataConnection
// gets a host data-connection object and the data object of its items, one
// reference each; registering the same client again gives the same two
// objects. Unregistering drops its items; the objects a component still
// holds answer E_UNEXPECTED from then on.
//
// The items' requests: 16 (on) activates, 3 answers the active state; 10001
// answers the flags, 10041 (flags) sets them (bit 0: the pick tool may
// select the items); 10040 removes every item; 10021 (kind) makes an item
// and answers its two identifiers; 10016 (id1, id2, property, values...)
// sets a property; 10019 (n) answers property 1 (the index value) of the
// n-th item the pick tool selected. An unknown item is E_INVALIDARG, an
// unknown code E_NOTIMPL.
//
// Geometry the host reads: an item's rectangle is property 83 (x0, y0, x1,
// y1) or the bounds of property 55's four points (an area). Area items
// (kind 7) are drawn in the component style (connection_drawing.h) of the
// first class of property 47, or of its second while the pick tool has
// them; items of kind kItemOutline with the outline classes in property 72
// are drawn over them as a grey border.
//
// Tools: the factory makes the edit tool {DAF35264} and the pick tool
// {624CF094}; the manager's mode 10 makes the newest tool the map's current
// tool, mode 5 (or ClearTool) gives the map back to the host's pan tool. A
// tool hears event 1 (attached, with the map view) once it is current and
// has a client, after the call that made it so has returned (RunPending,
// or the next input); it hears 2 (detached) when the host takes the map
// back from it. Control: 13 applies settings (key 2: the host connection
// whose items the edit tool drags), 16 clears what it edits; Reset drops a
// drag or the selection; request 24 answers a drag in progress, 37 the
// number of selected items.
//
// The edit tool on the map view: a button down on an item of its
// connection (its rectangle grown by kPartTolerancePixels) asks the client
// whose item it is (10070, kind 84), then tells it of the hit (10039, kind
// 16); the drag follows the pointer and the release reports the move
// (10052, kind 84); a drag that ends sends notification 24 to the
// components. The pick tool: a click on a selectable item selects it (none:
// the selection is emptied), and the tool's client hears event 3 with the
// number selected; key-downs go to the client as event 6.
//
// Every changing call goes to the framework's log.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/framework.h"
#include "hostcom/hostcom.h"

namespace host {

// Items' requests (the component's codes).
namespace itemreq {
inline constexpr LONG kActivate = 16;
inline constexpr LONG kIsActive = 3;
inline constexpr LONG kGetFlags = 10001;
inline constexpr LONG kSetFlags = 10041;
inline constexpr LONG kClear = 10040;
inline constexpr LONG kCreate = 10021;
inline constexpr LONG kSetProperty = 10016;
inline constexpr LONG kSelectedIndex = 10019;
// Item events to a component's data connection, with their object's kind.
inline constexpr LONG kEventHit = 10039;
inline constexpr LONG kEventMoved = 10052;
inline constexpr LONG kEventIsOwn = 10070;
inline constexpr LONG kKindHit = 16;
inline constexpr LONG kKindGeometry = 84;
}  // namespace itemreq

inline constexpr LONG kItemArea = 7;
inline constexpr LONG kItemOutline = 14;
inline constexpr LONG kPropertyIndex = 1;
inline constexpr LONG kPropertyAreaClasses = 47;
inline constexpr LONG kPropertyPoints = 55;
inline constexpr LONG kPropertyClasses = 72;
inline constexpr LONG kPropertyRect = 83;
// The classes an outline item is drawn in: a grey border.
inline constexpr LONG kOutlineClassBorder = 0x11851420;
inline constexpr LONG kOutlineClassFill = 0x11851410;
inline constexpr COLORREF kOutlineColour = RGB(0x80, 0x80, 0x80);
inline constexpr int kOutlineWidth = 2;
// How near an item's edge a pointer hits it.
inline constexpr LONG kPartTolerancePixels = 10;
// The notification a drag's end sends the components.
inline constexpr LONG kNotifyDragEnded = 24;

// The part of a rectangle under a point within `tolerance` pixels: 0 none
// (inside or outside), 1-4 the left, top, right and bottom edges, 5-8 the
// corners clockwise from the top left.
LONG PartAt(const RECT& rect, POINT p, LONG tolerance);

class MapItems {
 public:
  explicit MapItems(std::weak_ptr<HostFramework::State> state);
  ~MapItems();
  MapItems(const MapItems&) = delete;
  MapItems& operator=(const MapItems&) = delete;

  struct Item {
    LONG id1 = 0;
    LONG id2 = 0;
    LONG kind = 0;
    std::map<LONG, std::vector<LONG>> properties;
    bool announced = false;
  };
  struct Registration {
    int number = 0;
    IUnknown* client = nullptr;  // its identity, no reference (its counting does nothing)
    IVantrel_ComponentDataConnection* events = nullptr;
    IUnknown* connection = nullptr;        // the host object, one reference
    IVantrel_HostRequests* items = nullptr;  // the items' data object, one reference
    bool active = false;
    LONG flags = 0;
    LONG nextId = 1;
    std::vector<Item> list;
  };

  // IVantrel_FrameworkItems2.
  HRESULT Register(IUnknown* client, IUnknown** connection, IVantrel_HostRequests** items);
  HRESULT Unregister(IUnknown* client);
  HRESULT RemoveAt(IUnknown* connection, geoPoint at, LONG value1, LONG value2);
  HRESULT Announce(IUnknown* connection, LONG id1, LONG id2, LONG value1, LONG value2);
  HRESULT RedrawItem(IUnknown* connection, LONG id1, LONG id2, LONG kind);
  HRESULT RemoveItem(IUnknown* connection, LONG id1, LONG id2);
  HRESULT ClearTool();
  HRESULT Redraw(LONG value);
  // IVantrel_ToolFactory and IVantrel_ToolManager.
  HRESULT CreateTool(REFCLSID toolClass, IUnknown** tool);
  HRESULT SetToolMode(LONG mode);

  // The items' requests of registration `number`.
  HRESULT Request(int number, LONG code, const LONG* values, LONG count, LONG* answer, LONG answerCount);

  // The map view's mouse and key messages for the current component tool
  // (client coordinates); true when it took the message.
  bool Mouse(UINT message, LONG keys, POINT at);
  bool Key(UINT message, LONG key);
  // Whether the current tool would take a button down at the point (the
  // edit tool over an item it drags).
  bool TakesPoint(POINT at) const;
  // A drag of the edit tool is in progress.
  bool Dragging() const;
  // The tool events due (event 1 of a tool just made current).
  void RunPending();
  // The host takes the map back from a component's tool (the pan tool was
  // chosen): the tool hears event 2.
  void ChoosePanTool();
  // The geometry of an item-event object the tools gave a component; false
  // for another object.
  bool Geometry(IUnknown* object, VantrelItemGeometry* geometry) const;
  // Draws the area items, then the outline items (an edit drag where the
  // pointer has it).
  void Draw(HDC dc) const;

  // For tests and the program.
  const std::vector<Registration>& Registrations() const { return registrations_; }
  const Registration* Find(IUnknown* connection) const;
  // The current tool's class (GUID_NULL: the host's pan tool).
  CLSID CurrentToolClass() const;
  const std::vector<LONG>& PickSelection() const { return selection_; }
  // Item redraws and map redraws asked for.
  int ItemRedraws() const { return itemRedraws_; }
  int MapRedraws() const { return mapRedraws_; }

  class Tool;
  class ItemEvent;

 private:
  friend class Tool;
  Registration* FindMutable(IUnknown* connection);
  Registration* ByNumber(int number);
  Item* ItemOf(Registration& r, LONG id1, LONG id2);
  bool ScreenRect(const Item& item, RECT* rect) const;
  // The topmost item of `r` whose rectangle (grown by `grow`) holds `at`.
  const Item* ItemAt(const Registration& r, POINT at, LONG grow, bool areasOnly) const;
  void MakeCurrent(Tool* tool);
  void ToolGone(Tool* tool);
  void Log(const std::string& line);
  void Invalidate(bool map = false);
  bool EditMouse(UINT message, LONG keys, POINT at);
  bool PickMouse(UINT message, POINT at);
  void EndDrag(bool report, POINT at, LONG keys);

  std::weak_ptr<HostFramework::State> state_;
  std::vector<Registration> registrations_;
  int nextRegistration_ = 1;
  std::vector<Tool*> tools_;  // alive, no reference
  Tool* newest_ = nullptr;
  Tool* current_ = nullptr;   // one reference while current
  bool attachPending_ = false;
  std::vector<LONG> selection_;  // the pick tool's: item id1s of the picked registration
  int selectionRegistration_ = 0;
  struct Drag {
    bool on = false;
    int registration = 0;
    LONG id1 = 0, id2 = 0;
    RECT rect{};
    POINT from{}, now{};
    LONG part = 0;
  } drag_;
  int itemRedraws_ = 0;
  int mapRedraws_ = 0;
};

}  // namespace host
