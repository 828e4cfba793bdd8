// The host program's services beyond its map, as the transfer wizard (and
// the export page) reach them: the program folder, the framework items
// (colours and brushes), the modal-window register, the keyboard focus,
// the GPS connection slots and device records, the draw layers and the
// routes. One component of the framework's list answers them all, the
// host's own, with cookie kServicesComponentCookie, listed while a
// DesktopServices lives.
//
// Every call a component makes on them goes to the framework's log, one
// line each, in order ("GpsConnections_IsPresent(0) = 0", "ModalWindow(2)
// = 0x0"). The tests set the host's contents through the setters.
//
// Apartment-threaded: the framework's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/framework.h"

namespace host {

inline constexpr SHORT kServicesComponentCookie = 1002;

// A window handle as the log writes it.
std::string WindowLogText(HWND window);

class DesktopServices {
 public:
  explicit DesktopServices(HostFramework& framework);
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  // The component's entry of the list (no reference added).
  IUnknown* component() const;

  // --- The program -------------------------------------------------------------
  void SetProgramFolder(std::string folder);
  // Framework item 1 to 10 (fonts, brushes, colours); none set: all 0.
  void SetFrameworkItem(int item, std::intptr_t value);
  HWND modalWindow() const;
  void SetModalWindow(HWND window);
  // What the host does when a component hands it the keyboard focus
  // (direction, mode, component cookie, window cookie), after the call is
  // logged; nothing without a handler.
  using FocusHandler = std::function<void(LONG direction, LONG mode, SHORT componentCookie, SHORT windowCookie)>;
  void SetKeyboardFocusHandler(FocusHandler handler);

  // --- GPS ---------------------------------------------------------------------
  // A connection slot (0 to 99 are asked; any number can be set).
  struct Slot {
    bool present = true;
    bool inUse = true;
    LONG deviceId = 0;
    LONG port = 1;
    std::string settings = "9600,8,N,1";
  };
  void SetSlot(LONG slot, Slot value);
  // Slots closed through the connections interface, in order.
  const std::vector<LONG>& closedSlots() const;
  // A device record; the host hands them out in the order added.
  struct Record {
    std::string name;
    LONG id = 0;
    std::string settings = "9600,8,N,1";
    LONG flags = 0;
    std::string description;
    LONG waypointsPerRoute = 0;
    LONG port = 1;
  };
  void AddRecord(Record record);
  const std::vector<Record>& records() const;
  void SetCurrentDevice(LONG id);

  // --- Draw layers and routes --------------------------------------------------
  void AddLayer(std::string name, LONG type);
  void AddRoute(LONG id, std::string name, bool empty = false);

  struct State;

 private:
  std::shared_ptr<State> state_;
  HostFramework& framework_;
};

}  // namespace host
