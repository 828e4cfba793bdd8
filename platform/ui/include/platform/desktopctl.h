// The desktop's common controls: the ComboBoxEx and tooltips. Both are
// system classes of the window stand-in (registered with the others).
//
// ComboBoxEx (WC_COMBOBOXEX): a combo box with an inner COMBOBOX child
// (CBEM_GETCOMBOCONTROL) and, for CBS_DROPDOWN, an edit inside that
// (CBEM_GETEDITCONTROL). Items are inserted with CBEM_INSERTITEM (text and
// lParam, which CB_GETITEMDATA reads); every CB_ message sent to it goes to
// the inner combo, EM_LIMITTEXT and EM_SETREADONLY to its edit. It tells its
// parent, under its own id, WM_COMMAND CBN_SELCHANGE when the user chooses
// an entry and CBN_SETFOCUS / CBN_KILLFOCUS when the focus comes into it or
// leaves it; and WM_NOTIFY CBEN_BEGINEDIT when its edit takes the focus,
// CBEN_ENDEDIT (8-bit CBEN_ENDEDITA to an 8-bit parent, else
// CBEN_ENDEDITW) when the edit loses the focus or Return is pressed in it.
//
// Tooltips (TOOLTIPS_CLASS, "tooltips_class32"): a topmost window that
// never takes the foreground. Tools are windows (TTF_IDISHWND: uId is the
// window) with a text, a string id of the module hinst names, or
// LPSTR_TEXTCALLBACK, asked of the tool's owner (TOOLINFO.hwnd) with
// WM_NOTIFY TTN_NEEDTEXT (TTN_NEEDTEXTA from an 8-bit tooltip window, with
// NMTTDISPINFOA) when the tip is about to show. The owner relays mouse
// messages (TTM_RELAYEVENT with the MSG): once the pointer has rested on a
// tool for the initial delay (TTM_SETDELAYTIME TTDT_INITIAL, 500 ms by
// default) on the clock, the tip shows beside the pointer; a relayed press,
// a move onto something that is no tool, or the pointer found off the tool
// hides it.
#pragma once

#include <string>

#include "platform/ui.h"

// --- ComboBoxEx ----------------------------------------------------------------------
inline constexpr const char16_t* WC_COMBOBOXEX = u"ComboBoxEx32";
inline constexpr const char* WC_COMBOBOXEXA = "ComboBoxEx32";

struct COMBOBOXEXITEMW {
  UINT mask;
  INT_PTR iItem;  // -1: at the end
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int iOverlay;
  int iIndent;
  LPARAM lParam;
};
struct COMBOBOXEXITEMA {
  UINT mask;
  INT_PTR iItem;
  char* pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int iOverlay;
  int iIndent;
  LPARAM lParam;
};
constexpr UINT CBEIF_TEXT = 0x01;
constexpr UINT CBEIF_IMAGE = 0x02;
constexpr UINT CBEIF_SELECTEDIMAGE = 0x04;
constexpr UINT CBEIF_OVERLAY = 0x08;
constexpr UINT CBEIF_INDENT = 0x10;
constexpr UINT CBEIF_LPARAM = 0x20;

constexpr UINT CBEM_INSERTITEMA = WM_USER + 1;
constexpr UINT CBEM_GETCOMBOCONTROL = WM_USER + 6;
constexpr UINT CBEM_GETEDITCONTROL = WM_USER + 7;
constexpr UINT CBEM_INSERTITEMW = WM_USER + 11;
constexpr UINT CBEM_DELETEITEM = CB_DELETESTRING;

constexpr int CBEMAXSTRLEN = 260;
constexpr UINT CBEN_BEGINEDIT = static_cast<UINT>(-804);
constexpr UINT CBEN_ENDEDITA = static_cast<UINT>(-805);
constexpr UINT CBEN_ENDEDITW = static_cast<UINT>(-806);
// Why the edit ended: the focus left, Return, Escape, the list opened.
constexpr int CBENF_KILLFOCUS = 1;
constexpr int CBENF_RETURN = 2;
constexpr int CBENF_ESCAPE = 3;
constexpr int CBENF_DROPDOWN = 4;

struct NMCBEENDEDITW {
  NMHDR hdr;
  BOOL fChanged;  // the text was typed since the edit began
  int iNewSelection;
  WCHAR szText[CBEMAXSTRLEN];
  int iWhy;
};
struct NMCBEENDEDITA {
  NMHDR hdr;
  BOOL fChanged;
  int iNewSelection;
  char szText[CBEMAXSTRLEN];
  int iWhy;
};

// --- Tooltips ------------------------------------------------------------------------
inline constexpr const char16_t* TOOLTIPS_CLASS = u"tooltips_class32";
inline constexpr const char* TOOLTIPS_CLASSA = "tooltips_class32";
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

struct TOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;     // the owner: told TTN_NEEDTEXT
  UINT_PTR uId;  // with TTF_IDISHWND, the tool's window
  RECT rect;
  HINSTANCE hinst;  // the module of a string id given as lpszText
  LPWSTR lpszText;  // text, MAKEINTRESOURCE(id) or LPSTR_TEXTCALLBACKW
  LPARAM lParam;
};
struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  char* lpszText;
  LPARAM lParam;
};
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;
inline char* const LPSTR_TEXTCALLBACKA = reinterpret_cast<char*>(-1);
inline LPWSTR const LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(-1);

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_ADDTOOLA = WM_USER + 4;
constexpr UINT TTM_DELTOOLA = WM_USER + 5;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

constexpr UINT TTN_NEEDTEXTA = static_cast<UINT>(-520);
constexpr UINT TTN_SHOW = static_cast<UINT>(-521);
constexpr UINT TTN_POP = static_cast<UINT>(-522);
constexpr UINT TTN_NEEDTEXTW = static_cast<UINT>(-530);

// What the owner fills for TTN_NEEDTEXT: a text in szText (80 characters),
// or lpszText pointing at one (or MAKEINTRESOURCE of a string of hinst).
struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
struct NMTTDISPINFOA {
  NMHDR hdr;
  char* lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};

namespace platform::ui {
// The text of the tip showing now; empty when none shows.
std::u16string ShownTooltip();
}  // namespace platform::ui
