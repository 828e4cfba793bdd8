// Cursors: the system's (by IDC_ number) and a module's own (a PNG with
// its hot spot), one handle each for the life of the process; the
// process's current cursor; and where the pointer is.
#include <atomic>
#include <map>

#include "internal.h"
#include "platform/lasterror.h"
#include "platform/ui_screen.h"

namespace platform::ui {
namespace {

struct Cursor {
  CursorShape shape;
  const std::uint8_t* data = nullptr;  // a module cursor's PNG
};

struct Cursors {
  std::map<HCURSOR, Cursor> byHandle;
  std::map<int, HCURSOR> system;
  std::map<const std::uint8_t*, HCURSOR> module;
};

Cursors& Table() {
  static auto* t = new Cursors;
  return *t;
}

std::atomic<HCURSOR> g_current{nullptr};

bool IsSystemCursor(int id) {
  switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32642: case 32643: case 32644: case 32645: case 32646:
    case 32648: case 32649: case 32650:
      return true;
    default:
      return false;
  }
}

// A handle for a cursor: a one-pixel bitmap, so that the handle is a live
// GDI object like every other image of the stand-in.
HCURSOR NewHandle() { return CreateBitmap(1, 1, 1, 32, nullptr); }

}  // namespace

bool CursorShapeOf(HCURSOR cursor, CursorShape* out) {
  UI_LOCK();
  auto it = Table().byHandle.find(cursor);
  if (it == Table().byHandle.end()) return false;
  if (out) *out = it->second.shape;
  return true;
}

}  // namespace platform::ui

using namespace platform::ui;

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (!name || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  if (!instance) {
    if (!IsSystemCursor(id)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    UI_LOCK();
    Cursors& t = Table();
    auto it = t.system.find(id);
    if (it != t.system.end()) return it->second;
    HCURSOR h = NewHandle();
    Cursor c;
    c.shape.system = id;
    c.shape.width = c.shape.height = 32;
    t.byHandle[h] = c;
    t.system[id] = h;
    return h;
  }
  ResourceModule* m = ResourcesOf(instance);
  if (!m) return nullptr;
  auto [data, size] = m->Binary(BinaryType::Cursor, id);
  {
    UI_LOCK();
    auto it = Table().module.find(data);
    if (data && it != Table().module.end()) return it->second;
  }
  Cursor c;
  std::vector<std::uint8_t> rgba;
  if (!DecodePngRgba(data, size, &c.shape.width, &c.shape.height, &rgba)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const auto [hx, hy] = m->HotSpot(id);
  c.shape.hotX = hx;
  c.shape.hotY = hy;
  c.shape.argb.resize(rgba.size() / 4);
  for (std::size_t i = 0; i < c.shape.argb.size(); ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    c.shape.argb[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  c.data = data;
  HCURSOR h = NewHandle();
  UI_LOCK();
  Table().byHandle[h] = std::move(c);
  Table().module[data] = h;
  return h;
}

HCURSOR SetCursor(HCURSOR cursor) { return g_current.exchange(cursor); }

HCURSOR GetCursor() { return g_current.load(); }

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = Screen::Pointer();
  return TRUE;
}
