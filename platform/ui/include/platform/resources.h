// Resources compiled into a program, keyed by (type, id) as the platform's
// resource files are: dialog templates, menus, strings, accelerator
// tables, and binary resources (bitmaps and icons as PNG files, sounds as
// WAV files). Bitmap and sound ids may be equal: the type tells them apart.
//
// A module is what an HINSTANCE names. A program's resource library fills
// one module (see handheld/app/res/) and hands out its instance handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui.h"

namespace platform::ui {

// One control of a dialog template, in dialog units.
struct DialogItem {
  std::u16string className;  // "STATIC", "BUTTON", or a registered class
  std::u16string text;
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD exStyle = 0;  // WS_EX_CLIENTEDGE, WS_EX_CONTROLPARENT...
};

struct DialogTemplate {
  DWORD style = WS_POPUP | WS_VISIBLE;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::u16string caption;
  std::u16string fontName = u"System";
  int pointSize = 8;
  std::vector<DialogItem> items;
  DWORD exStyle = 0;  // WS_EX_CONTROLPARENT: the dialog keys walk into it
};

struct MenuItem {
  std::u16string text;  // empty: a separator
  int id = 0;
  UINT flags = 0;
  std::vector<MenuItem> popup;  // a sub-menu when not empty
};

struct MenuTemplate {
  std::vector<MenuItem> items;
};

// A menu bar (SHCreateMenuBar): the menu its drop-down buttons open, and the
// buttons from the left, each a text from the module's strings that opens
// the sub-menu at `subMenu` of that menu.
struct MenuBarButton {
  int command = 0;
  int stringId = 0;
  int subMenu = 0;
  bool enabled = true;
};

struct MenuBarTemplate {
  int menu = 0;
  std::vector<MenuBarButton> buttons;
};

// Resource types of the binary kind.
enum class BinaryType { Bitmap, Icon, Sound, Cursor };

class ResourceModule {
 public:
  explicit ResourceModule(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  HINSTANCE instance() { return reinterpret_cast<HINSTANCE>(this); }

  void AddDialog(int id, DialogTemplate t) { dialogs_[id] = std::move(t); }
  void AddMenu(int id, MenuTemplate m) { menus_[id] = std::move(m); }
  void AddMenuBar(int id, MenuBarTemplate b) { menuBars_[id] = std::move(b); }
  void AddString(int id, std::u16string text) { strings_[id] = std::move(text); }
  void AddAccelerators(int id) { accelerators_.insert(id); }
  // The bytes stay where they are (static data compiled in).
  void AddBinary(BinaryType type, int id, const std::uint8_t* data, std::size_t size) {
    binaries_[{type, id}] = {data, size};
  }
  // A cursor: its PNG (alpha kept) and the pixel the pointer's point is.
  void AddCursor(int id, const std::uint8_t* data, std::size_t size, int hotX, int hotY) {
    AddBinary(BinaryType::Cursor, id, data, size);
    hotSpots_[id] = {hotX, hotY};
  }
  std::pair<int, int> HotSpot(int id) const {
    auto it = hotSpots_.find(id);
    return it == hotSpots_.end() ? std::pair<int, int>{0, 0} : it->second;
  }

  const DialogTemplate* Dialog(int id) const;
  const MenuTemplate* Menu(int id) const;
  const MenuBarTemplate* MenuBar(int id) const;
  const std::u16string* String(int id) const;
  bool HasAccelerators(int id) const { return accelerators_.count(id) != 0; }
  // Null and 0 when the module has none.
  std::pair<const std::uint8_t*, std::size_t> Binary(BinaryType type, int id) const;

 private:
  std::string name_;
  std::map<int, DialogTemplate> dialogs_;
  std::map<int, MenuTemplate> menus_;
  std::map<int, MenuBarTemplate> menuBars_;
  std::map<int, std::u16string> strings_;
  std::set<int> accelerators_;
  std::map<std::pair<BinaryType, int>, std::pair<const std::uint8_t*, std::size_t>> binaries_;
  std::map<int, std::pair<int, int>> hotSpots_;
};

// The module behind an instance handle; null for a handle no module gave.
// Modules live for the whole process once made.
ResourceModule* ModuleOf(HINSTANCE instance);
// Registers a module so that ModuleOf recognises its handle.
void RegisterModule(ResourceModule* module);

// A library loaded from disk (LoadLibraryA) carries its resources in a
// module of its own, which it hands out through the entry point it exports
// under this name (QARN_MODULE_RESOURCES below). The module is the
// library's static data, so it goes when the library is unloaded.
inline constexpr char kModuleResourcesEntry[] = "QarnModuleResources";
using ModuleResourcesFn = ResourceModule* (*)();
// The resources behind a handle: a registered module, else those of the
// library the handle names, asked of its entry point at every call, so
// nothing is kept of a library past its FreeLibrary. Null for a handle that
// names neither (or a library without the entry point). Every resource
// call (strings, bitmaps, icons, cursors) finds its module through this.
ResourceModule* ResourcesOf(HINSTANCE instance);

// Decodes a PNG into a 32-bit GDI bitmap (null when it does not decode);
// `alpha` receives one byte per pixel when not null.
HBITMAP BitmapFromPng(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* alpha);
// Decodes a PNG into rows of RGBA bytes; false when it does not decode.
bool DecodePngRgba(const std::uint8_t* data, std::size_t size, int* width, int* height,
                   std::vector<std::uint8_t>* rgba);

// What a cursor looks like, for whoever shows the pointer: a system cursor
// by its IDC_ number, or a module's picture (0xAARRGGBB, rows top-down)
// with its hot spot.
struct CursorShape {
  int system = 0;
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<std::uint32_t> argb;
};
bool CursorShapeOf(HCURSOR cursor, CursorShape* out);

// Creates the dialog template's window, for the helpers that build dialogs
// in code (message boxes) rather than from a module.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param);

}  // namespace platform::ui

// Defines the entry point through which a library's resources are found:
// `fill` is a function void(platform::ui::ResourceModule&) that adds them,
// run once, the first time the library is asked.
#define QARN_MODULE_RESOURCES(name, fill)                                                          \
  extern "C" __attribute__((visibility("default"))) ::platform::ui::ResourceModule* QarnModuleResources() { \
    static ::platform::ui::ResourceModule module = [] {                                            \
      ::platform::ui::ResourceModule m(name);                                                      \
      fill(m);                                                                                     \
      return m;                                                                                    \
    }();                                                                                           \
    return &module;                                                                                \
  }
