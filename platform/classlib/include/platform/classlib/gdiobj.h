// GDI objects of the class library: a wrapper that owns one GDI handle and
// deletes it with itself, and the logical palette.
#pragma once

#include "platform/classlib/object.h"
#include "platform/gdi.h"

class CGdiObject : public CObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  ~CGdiObject() override { DeleteObject(); }

  HGDIOBJ m_hObject = nullptr;

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // Takes ownership of a handle; FALSE when the object already holds one
  // or the handle is null.
  BOOL Attach(HGDIOBJ handle) {
    if (m_hObject != nullptr || handle == nullptr) return FALSE;
    m_hObject = handle;
    return TRUE;
  }
  // Gives the handle up without deleting it.
  HGDIOBJ Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
  }
  // Deletes the handle held; FALSE when there is none.
  BOOL DeleteObject() {
    if (m_hObject == nullptr) return FALSE;
    const BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
  }
  int GetObject(int size, void* out) const { return m_hObject ? GetObjectA(m_hObject, size, out) : 0; }
};

class CPalette : public CGdiObject {
 public:
  // Makes the palette from the entries; FALSE when it already holds one or
  // the palette cannot be made.
  BOOL CreatePalette(const LOGPALETTE* lp) {
    if (m_hObject != nullptr) return FALSE;
    return Attach(::CreatePalette(lp));
  }
  operator HPALETTE() const { return m_hObject; }
  // CLR_INVALID without a palette.
  UINT GetNearestPaletteIndex(COLORREF colour) const {
    return m_hObject ? ::GetNearestPaletteIndex(m_hObject, colour) : CLR_INVALID;
  }
  int GetEntryCount() const {
    WORD n = 0;
    return GetObject(sizeof n, &n) == sizeof n ? n : 0;
  }
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
    return m_hObject ? ::GetPaletteEntries(m_hObject, start, count, entries) : 0;
  }
};
