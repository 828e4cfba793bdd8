// Windows, messages, timers, dialogs, message boxes and resources: the
// window system calls the system's code makes, in the shape of the
// handheld's, over the software GDI. The screen and the headless driver
// are in platform/ui_screen.h and platform/ui_test.h.
//
// Model
// - A window handle (HWND) names a slot and a generation: a handle to a
//   destroyed window stays invalid even when its slot is used again, so
//   every call given a stale handle fails (0, FALSE or null).
// - Every window belongs to the thread that created it; each such thread
//   has one queue: posted messages, an inbox of messages sent from other
//   threads, its timers, focus and capture. A send to a window of the
//   calling thread calls its procedure at once; a send to another thread's
//   window waits until that thread carries it out, which it does in every
//   wait (GetMessage, PeekMessage, modal loops, MessageBox, Sleep, the
//   waits of platform/threads.h). A send to a dead window or to a thread
//   that has ended returns 0 at once.
// - WM_PAINT and WM_TIMER are made when a queue has nothing else for the
//   window filter asked: paint first, then the earliest due timer. A timer
//   late by several periods fires once (late ticks coalesce); its next
//   tick is one period after it fired. A period of 0 runs at 10 ms.
//   Timers read the clock of platform/clock.h.
// - Each window has its own 16-bit surface of its size; a window context
//   (GetDC, BeginPaint) draws into it with the client origin at the
//   window's top-left corner (windows have no frame). A parent never draws
//   over its children: the screen's composite lays every visible child's
//   surface over its parent's (platform/ui_screen.h).
// - Dialogs are made from templates in dialog units. The base units are
//   fixed: 7 pixels across per 4 units and 16 pixels down per 8 units, so
//   a template 137 units wide fills the screen's 240 pixels and one 130
//   units high (260 pixels) fits between the two 26-pixel bars. Their
//   font is DejaVu Sans (the "System" font) of the template's point size
//   at 96 pixels per inch, readable back with WM_GETFONT and GetObject.
// - Threads: one lock guards the window, class, queue and timer tables;
//   no procedure is ever called with it held.
#pragma once

#include <cstdint>

#include "platform/gdi.h"
#include "platform/winhandle.h"
#include "platform/wintypes.h"

using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;
using LPCTSTR = const char16_t*;
using SHORT = std::int16_t;

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HMENU__;
using HMENU = HMENU__*;
using HICON = HGDIOBJ;  // icons are bitmaps of this stand-in
using HCURSOR = HGDIOBJ;
struct HACCEL__;
using HACCEL = HACCEL__*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
// The desktop's dialog procedures answer a pointer-wide value, so that a
// WM_CTLCOLOR* answer can be a brush handle; the dialog calls take both.
using DLGPROCPTR = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<WORD>(lo)) |
                             (static_cast<std::uint32_t>(static_cast<WORD>(hi)) << 16));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return static_cast<WPARAM>(static_cast<std::uint32_t>(MAKELPARAM(lo, hi))); }
// Signed coordinates of a mouse message's lParam.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<std::int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }
// A numbered resource or class name in place of a text, as the platform takes it.
inline LPCWSTR MAKEINTRESOURCE(int id) { return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id))); }
inline LPCWSTR MAKEINTRESOURCEW(int id) { return MAKEINTRESOURCE(id); }
inline const char* MAKEINTRESOURCEA(int id) {
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }
inline bool IS_INTRESOURCE(const char* p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }
constexpr LRESULT MAKELRESULT(int lo, int hi) { return MAKELPARAM(lo, hi); }
// The wheel's delta and the keys held, from WM_MOUSEWHEEL's wParam.
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<std::int16_t>(HIWORD(w)); }
constexpr int GET_KEYSTATE_WPARAM(WPARAM w) { return LOWORD(w); }

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// Class styles (kept; the stand-in repaints a resized window whole anyway).
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
// The class's windows get WM_LBUTTONDBLCLK for a second press (the desktop's mouse).
constexpr UINT CS_DBLCLKS = 0x0008;

// WM_MEASUREITEM's record (owner-drawn menu items, ODT_MENU).
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  std::uintptr_t itemData;
};

// The header of every WM_NOTIFY record.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  std::uintptr_t itemData;
};

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;  // null: WM_ERASEBKGND leaves the surface alone
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};
using WNDCLASS = WNDCLASSW;
// The 8-bit form: the class name's bytes widen one by one.
struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

struct CREATESTRUCTW {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTW;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// --- Messages ------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CANCELMODE = 0x001F;  // a window being disabled is told to stop what it has under way
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
// Mouse messages' key bits; one wheel notch.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr int WHEEL_DELTA = 120;
// WM_SETCURSOR's hit-test code for the client area.
constexpr int HTCLIENT = 1;
// WM_GETDLGCODE's answers: the keys a control wants for itself in a dialog.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_HELP = 0x0053;
// What WM_HELP's lParam points to: the control that had the focus when the
// help key was pressed in a dialog.
struct HELPINFO {
  UINT cbSize;
  int iContextType;  // HELPINFO_WINDOW
  int iCtrlId;
  HANDLE hItemHandle;
  std::uintptr_t dwContextId;
  POINT MousePos;
};
constexpr int HELPINFO_WINDOW = 1;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_CLICK = 0x00F5;  // clicks the button as the user would
constexpr UINT BN_CLICKED = 0;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 1;
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_GRAYED = 0x2;
constexpr UINT ODS_DISABLED = 0x4;
constexpr UINT ODS_CHECKED = 0x8;
constexpr UINT ODS_FOCUS = 0x10;
constexpr UINT ODS_DEFAULT = 0x20;
// Menu records of owner-drawn menus: the default item's state, and what
// WM_MENUCHAR answers in its high word.
constexpr UINT MFS_DEFAULT = 0x1000;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr int MNC_IGNORE = 0;
constexpr int MNC_CLOSE = 1;
constexpr int MNC_EXECUTE = 2;
constexpr int MNC_SELECT = 3;
// Progress bars.
inline constexpr const char16_t* PROGRESS_CLASS = u"msctls_progress32";
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;  // the part done; CLR_DEFAULT for the highlight
constexpr UINT PBM_SETBKCOLOR = 0x2001;        // the rest; both answer the previous colour
constexpr COLORREF CLR_DEFAULT = 0xFF000000;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr WPARAM IMAGE_BITMAP = 0;
constexpr UINT DM_GETDEFID = WM_USER + 0;
// Edit controls.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;  // (0, -1) selects all; typing replaces a selection
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
// List boxes.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_SETTABSTOPS = 0x0192;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr LRESULT LB_ERR = -1;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
// Drop-down list combo boxes.
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_FINDSTRING = 0x014C;    // the first entry after the start that begins with the text, any case
constexpr UINT CB_SELECTSTRING = 0x014D;  // the same, then selected
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr LRESULT CB_ERR = -1;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
// Scroll bar controls, and the codes of WM_VSCROLL / WM_HSCROLL.
constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_ENDSCROLL = 8;

// WM_ACTIVATE states; WM_SIZE kinds.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WPARAM SIZE_RESTORED = 0;

// --- Styles ----------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;     // laid over every other window on the screen
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;  // never made the foreground window (bars, menus)
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;    // a sunken edge round the control
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000; // the dialog keys walk into its children
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_CONTROL = 0x400;  // a child dialog that is a control of its parent
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_OWNERDRAW = 0xD;  // WM_DRAWITEM (ODT_STATIC) to the parent
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_SUNKEN = 0x1000;  // a sunken edge round the static: 2 pixels high, a sunken line
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD ES_LEFT = 0x0;
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_AUTOVSCROLL = 0x40;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD CBS_DROPDOWN = 0x2;  // editable: an edit in the box
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_AUTOHSCROLL = 0x40;
constexpr DWORD CBS_SORT = 0x100;  // entries added in order, any case
constexpr DWORD CBS_HASSTRINGS = 0x200;
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_USETABSTOPS = 0x80;
constexpr DWORD SBS_HORZ = 0x0;
constexpr DWORD SBS_VERT = 0x1;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// --- Get/SetWindowLong -------------------------------------------------------------
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int DWL_MSGRESULT = 0;
constexpr int DWL_DLGPROC = 4;
constexpr int DWL_USER = 8;

// --- ShowWindow, SetWindowPos, GetWindow ---------------------------------------
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Dialog and message-box results and kinds.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

// Virtual keys.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_F1 = 0x70;  // the help key

// System colours (GetSysColor, GetSysColorBrush).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_STATIC = 25;

// SystemParametersInfo.
constexpr UINT SPI_GETWORKAREA = 48;

// Resource types.
inline LPCWSTR const RT_BITMAP = MAKEINTRESOURCE(2);
inline LPCWSTR const RT_ICON = MAKEINTRESOURCE(3);
inline LPCWSTR const RT_MENU = MAKEINTRESOURCE(4);
inline LPCWSTR const RT_DIALOG = MAKEINTRESOURCE(5);
inline LPCWSTR const RT_STRING = MAKEINTRESOURCE(6);
inline LPCWSTR const RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline LPCWSTR const RT_CURSOR = MAKEINTRESOURCE(1);

// --- Classes and windows ---------------------------------------------------------
// Registering a class name twice (letters in any case) fails with 0 and
// ERROR_CLASS_ALREADY_EXISTS; the first registration stays.
ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
inline ATOM RegisterClass(const WNDCLASSW* wc) { return RegisterClassW(wc); }
ATOM RegisterClassA(const WNDCLASSA* wc);

// A top-level window (no WS_CHILD) is placed in screen coordinates;
// CW_USEDEFAULT places it at (0, 26) over the work area. A child is placed
// in its parent's client coordinates. Messages, in order: WM_CREATE (-1
// destroys the window and gives null), WM_SIZE, WM_MOVE; then, when
// WS_VISIBLE, WM_SHOWWINDOW and, for a top-level window, activation.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
inline HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}
// The desktop's 8-bit form: names widen byte by byte. A window made by it
// (and every item of a dialog made by the 8-bit dialog calls) is an 8-bit
// window: the controls tell it their texts in 8-bit notifications
// (TTN_NEEDTEXTA, CBEN_ENDEDITA). Its procedure still gets the messages as
// the wide calls send them.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
// Destroys the windows it owns first, then WM_DESTROY to the window and
// then to its children (parents first), then WM_NCDESTROY children first.
// A foreground window gives the foreground to the next visible top-level
// window, which is then repainted where the closed one covered it. Only
// the window's own thread may destroy it (ERROR_ACCESS_DENIED otherwise).
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);  // it and every ancestor shown
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns whether it was disabled
BOOL ShowWindow(HWND hwnd, int cmd);        // returns whether it was visible
BOOL IsChild(HWND parent, HWND hwnd);       // a descendant through child links
// Calls `proc` for every descendant, parents before their children, each
// level from the top of the z-order down, until it answers FALSE.
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
// Points from one window's client coordinates to another's (null: the
// screen); answers the move, x in the low word and y in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL UpdateWindow(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, width, height)
// The desktop window: its window and client rectangles are the screen's.
// It is no window of the tables (IsWindow is FALSE for it) and takes no
// messages.
HWND GetDesktopWindow();
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level window
HWND SetParent(HWND hwnd, HWND parent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetDlgItem(HWND dialog, int id);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears the other buttons with ids first..last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// The focus rectangle: an inverted dotted frame; drawn twice it is gone.
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
int GetDlgCtrlID(HWND hwnd);
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);  // top-level windows only
inline HWND FindWindow(LPCWSTR className, LPCWSTR windowName) { return FindWindowW(className, windowName); }
int GetClassNameW(HWND hwnd, LPWSTR buffer, int count);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

LONG_PTR GetWindowLongW(HWND hwnd, int index);
// Returns the previous value. GWL_WNDPROC subclasses: the new procedure
// passes what it does not handle to the old one with CallWindowProc.
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value);
inline LONG_PTR GetWindowLong(HWND hwnd, int index) { return GetWindowLongW(hwnd, index); }
inline LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) { return SetWindowLongW(hwnd, index, value); }
inline LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return GetWindowLongW(hwnd, index); }
inline LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) { return SetWindowLongW(hwnd, index, value); }
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(proc, hwnd, msg, wParam, lParam);
}
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count);
int GetWindowTextLengthW(HWND hwnd);
// 8-bit forms: bytes widen one by one, characters keep their low byte.
BOOL SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextA(HWND hwnd, char* buffer, int count);
int GetWindowTextLengthA(HWND hwnd);
inline BOOL SetWindowText(HWND hwnd, LPCWSTR text) { return SetWindowTextW(hwnd, text); }
inline int GetWindowText(HWND hwnd, LPWSTR buffer, int count) { return GetWindowTextW(hwnd, buffer, count); }

// Focus, capture and the foreground are per thread; the foreground window
// is the screen's (platform/ui_screen.h).
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetActiveWindow(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);

// Painting. InvalidateRect with a null rectangle invalidates the whole
// client area; the thread gets one WM_PAINT for the union.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// RDW_INVALIDATE (with RDW_ERASE) the rectangle or the whole window,
// RDW_VALIDATE; RDW_ALLCHILDREN takes the descendants too; RDW_UPDATENOW
// paints what is invalid at once (the window, then its children unless
// RDW_NOCHILDREN).
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// --- Messages ----------------------------------------------------------------------
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(hwnd, msg, wParam, lParam);
}
// The 8-bit form: the texts of WM_SETTEXT, WM_GETTEXT, CB_ADDSTRING,
// CB_INSERTSTRING, CB_GETLBTEXT, CB_FINDSTRING, CB_FINDSTRINGEXACT,
// CB_SELECTSTRING, CBEM_INSERTITEMA, TTM_ADDTOOLA and TTM_DELTOOLA are
// converted (bytes widen, characters keep their low byte) and the wide
// message is sent; everything else goes as it is.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A null window posts to the calling thread's queue.
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(hwnd, msg, wParam, lParam);
}
inline BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(hwnd, msg, wParam, lParam);
}
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// FALSE for WM_QUIT. The window filter takes that window and its
// descendants; the range filter (both 0: everything) takes messages in
// [min, max].
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT min, UINT max);
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
inline BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) { return GetMessageW(msg, hwnd, min, max); }
inline BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  return PeekMessageW(msg, hwnd, min, max, remove);
}
BOOL TranslateMessage(const MSG* msg);  // WM_KEYDOWN of a character posts WM_CHAR
LRESULT DispatchMessageW(const MSG* msg);
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageW(msg); }
BOOL WaitMessage();
// The message being dispatched's time, and its point in screen
// coordinates (x in the low word, y in the high word).
DWORD GetMessageTime();
DWORD GetMessagePos();
// The state of a key as the key messages the calling thread has taken
// left it: the high bit (negative) while down, the low bit toggled at each
// press. VK_SHIFT and VK_CONTROL are what the dialogs ask.
SHORT GetKeyState(int virtualKey);

// --- Timers ------------------------------------------------------------------------
// With a window: its id is the caller's, and a second SetTimer of the same
// window and id restarts it. Without one: a fresh id is returned. A
// procedure, when given, is called by DispatchMessage in place of the
// window procedure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// --- Dialogs -----------------------------------------------------------------------
// Runs a modal dialog: disables the owner's top-level window, shows the
// dialog and pumps messages until EndDialog marks it, then enables the
// owner, destroys the dialog and returns the EndDialog result (-1 when the
// template is missing or the dialog is destroyed otherwise).
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
inline INT_PTR DialogBoxParam(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  return DialogBoxParamW(instance, templateName, owner, proc, param);
}
inline INT_PTR DialogBox(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParamW(instance, templateName, owner, proc, 0);
}
// A modeless dialog; WS_CHILD in the template makes it a child of `parent`.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
inline HWND CreateDialogParam(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  return CreateDialogParamW(instance, templateName, parent, proc, param);
}
// 8-bit forms: the dialog and its items are 8-bit windows (CreateWindowExA).
HWND CreateDialogParamA(HINSTANCE instance, const char* templateName, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param);
// With a procedure that answers INT_PTR.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROCPTR proc, LPARAM param);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROCPTR proc, LPARAM param);
HWND CreateDialogParamA(HINSTANCE instance, const char* templateName, HWND parent, DLGPROCPTR proc, LPARAM param);
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROCPTR proc, LPARAM param);
inline HWND CreateDialog(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc) {
  return CreateDialogParamW(instance, templateName, parent, proc, 0);
}
// Only marks the dialog: its modal loop ends when control returns to it.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Keys for a dialog. The control the key is for is asked WM_GETDLGCODE
// first: one answering DLGC_WANTALLKEYS gets every key as it is (Tab,
// Return and Escape too); DLGC_WANTTAB keeps Tab, DLGC_WANTARROWS the
// arrows. Otherwise Tab and Shift+Tab move the focus to the next or
// previous WS_TABSTOP control that is shown and enabled, walking into the
// children of WS_EX_CONTROLPARENT windows (child dialogs inside child
// dialogs), wrapping round; an edit reached so has its text selected. The
// arrows move through the WS_GROUP run (a radio button reached is
// clicked). Return is the default push button's command (IDOK without
// one), Escape IDCANCEL; anything else for the dialog or its controls is
// dispatched. FALSE for other windows' messages.
BOOL IsDialogMessageW(HWND dialog, MSG* msg);
inline BOOL IsDialogMessage(HWND dialog, MSG* msg) { return IsDialogMessageW(dialog, msg); }
LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int count);
// The next (or previous) control of the WS_GROUP run, wrapping inside the
// run; the next (or previous) tab stop as Tab walks them.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
inline BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text) { return SetDlgItemTextW(dialog, id, text); }
inline UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int count) {
  return GetDlgItemTextW(dialog, id, buffer, count);
}
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageW(dialog, id, msg, wParam, lParam);
}
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
// Dialog units of the dialog to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();  // LOWORD across, HIWORD down

// --- Message boxes ---------------------------------------------------------------------
// Modal over the owner (any window or none). A null caption shows "Error".
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
inline int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return MessageBoxW(owner, text, caption, type);
}
// The desktop's 8-bit form: each byte of text and caption is the character
// of the same number.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// --- Resources -------------------------------------------------------------------------
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int count);
inline int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int count) {
  return LoadStringW(instance, id, buffer, count);
}
// The desktop's 8-bit form: each character of the string keeps its low
// byte. Both forms find the string table of a registered module or of a
// library loaded from disk by the handle LoadLibraryA gave it
// (platform/resources.h); at most count - 1 characters and a zero are
// written, and the number of characters copied is answered (0 when the
// module or string is missing).
int LoadStringA(HINSTANCE instance, UINT id, char* buffer, int count);
// A 16-bit bitmap made from the module's PNG; free it with DeleteObject.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
inline HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name) { return LoadBitmapW(instance, name); }
HBITMAP LoadBitmapA(HINSTANCE instance, const char* name);
// An icon is the module's PNG as a bitmap; its fully transparent pixels
// are left alone by DrawIcon.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
inline HICON LoadIcon(HINSTANCE instance, LPCWSTR name) { return LoadIconW(instance, name); }
HICON LoadIconA(HINSTANCE instance, const char* name);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
// The icon scaled to width x height (0: its own size); DI_NORMAL draws it
// with its transparency.
constexpr UINT DI_MASK = 0x1;
constexpr UINT DI_IMAGE = 0x2;
constexpr UINT DI_NORMAL = 0x3;
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags);
// The size an icon or cursor was made at.
BOOL GetIconSize(HICON icon, int* width, int* height);
BOOL DestroyIcon(HICON icon);

// --- Edges, frames and images in a state ------------------------------------------------
// 3-D edges in the system's colours: an outer ring (raised: 3DLIGHT top and
// left, 3DDKSHADOW bottom and right; sunken: 3DSHADOW and 3DHIGHLIGHT) and an
// inner one (raised: 3DHIGHLIGHT and 3DSHADOW; sunken: 3DDKSHADOW and
// 3DLIGHT), on the sides BF_ asks; the bottom and right lines run the whole
// side. BF_MIDDLE fills the inside with 3DFACE, BF_ADJUST leaves the inside
// in *rect; BF_FLAT and BF_MONO draw one flat ring.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags);
// A one-pixel frame of the brush round the rectangle's inside edge.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
// An icon, bitmap or text in a state: DSS_NORMAL as it is (an icon with its
// transparency, at cx x cy or its own size), DSS_DISABLED embossed: the
// image's dark pixels (luma below 192; an icon's opaque ones only) in
// 3DHIGHLIGHT one pixel down and right, then in 3DSHADOW in place. The
// brush is not used.
using DRAWSTATEPROC = BOOL (*)(HDC, LPARAM, WPARAM, int, int);
constexpr UINT DST_COMPLEX = 0x0000;
constexpr UINT DST_TEXT = 0x0001;
constexpr UINT DST_PREFIXTEXT = 0x0002;
constexpr UINT DST_ICON = 0x0003;
constexpr UINT DST_BITMAP = 0x0004;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_UNION = 0x0010;
constexpr UINT DSS_DISABLED = 0x0020;
constexpr UINT DSS_MONO = 0x0080;
BOOL DrawStateW(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags);
BOOL DrawStateA(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags);
// A module's bitmap as a new 32-bit bitmap with each `from` colour of the
// picture, exactly that colour, replaced by its `to`; every other colour
// stays. Null when the module has no such bitmap.
struct COLORMAP {
  COLORREF from;
  COLORREF to;
};
constexpr UINT CMB_MASKED = 0x02;
HBITMAP CreateMappedBitmap(HINSTANCE instance, INT_PTR bitmapId, UINT flags, const COLORMAP* maps, int count);

// Images of a module by kind. A bitmap is as LoadBitmap gives it; an icon
// or cursor is scaled to width x height (0: its own size, LR_DEFAULTSIZE:
// 32 x 32). With LR_SHARED the same handle comes back for the same module,
// id and size, and it lives as long as the process (DestroyIcon refuses
// it). Null when the module has no such image.
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADTRANSPARENT = 0x0020;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_LOADMAP3DCOLORS = 0x1000;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_SHARED = 0x8000;
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int width, int height, UINT flags);

// --- Cursors -------------------------------------------------------------------------
// The system's cursors (a null instance) and a module's own, which carry
// their hot spot (platform/resources.h). Every load of one cursor gives the
// same handle; cursors live as long as the process.
inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCWSTR const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline LPCWSTR const IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCWSTR const IDC_CROSS = MAKEINTRESOURCE(32515);
inline LPCWSTR const IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline LPCWSTR const IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline LPCWSTR const IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline LPCWSTR const IDC_SIZENS = MAKEINTRESOURCE(32645);
inline LPCWSTR const IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline LPCWSTR const IDC_NO = MAKEINTRESOURCE(32648);
inline LPCWSTR const IDC_HAND = MAKEINTRESOURCE(32649);
inline LPCWSTR const IDC_APPSTARTING = MAKEINTRESOURCE(32650);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
inline HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name) { return LoadCursorW(instance, name); }
// The process's cursor: answers the previous one (null at first).
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* point);  // where the mouse (or the pen) was last
// The module's accelerator table (kept empty); TranslateAccelerator so
// translates nothing.
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
inline HACCEL LoadAccelerators(HINSTANCE instance, LPCWSTR name) { return LoadAcceleratorsW(instance, name); }
int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg);
inline int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) { return TranslateAcceleratorW(hwnd, table, msg); }

// --- Menus ---------------------------------------------------------------------------
// A menu is built from a module's menu template (platform/resources.h): a
// popup item owns its sub-menu, a separator has no command. Items are named
// by command (MF_BYCOMMAND, searched through the sub-menus too; separators
// and popups have none) or by position (MF_BYPOSITION). A destroyed menu's
// handle, and its sub-menus', fail every call; handles are never reused.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);  // null: no such menu
inline HMENU LoadMenu(HINSTANCE instance, LPCWSTR name) { return LoadMenuW(instance, name); }
HMENU GetSubMenu(HMENU menu, int position);        // null for an item without one
int GetMenuItemCount(HMENU menu);                  // -1 for a dead handle
UINT GetMenuItemID(HMENU menu, int position);      // -1 for a popup or no item
// Sets MF_ENABLED, MF_GRAYED or MF_DISABLED; answers the item's previous
// state (MF_GRAYED / MF_DISABLED bits) or -1 when there is no such item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The item's flags; for a popup, its item count in bits 8-15. -1: no item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int count, UINT flags);
BOOL DestroyMenu(HMENU menu);  // with its sub-menus, closing a drop-down of it

// --- Common controls -------------------------------------------------------------------
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
constexpr DWORD ICC_LISTVIEW_CLASSES = 0x0001;
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x0002;
constexpr DWORD ICC_BAR_CLASSES = 0x0004;
constexpr DWORD ICC_PROGRESS_CLASS = 0x0020;
constexpr DWORD ICC_DATE_CLASSES = 0x0100;
constexpr DWORD ICC_COOL_CLASSES = 0x0400;
// TRUE with every class asked for ready (the stand-in's controls are always
// registered); FALSE for no record or a wrong dwSize.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
void InitCommonControls();
namespace platform::ui {
// The rich-edit control library's module name: LoadLibraryA of it succeeds
// (and counts, platform::ModuleLoadCount) without a control of its own yet.
inline constexpr char kRichEditLibrary[] = "RICHED20.DLL";
}  // namespace platform::ui

// --- Odds and ends ------------------------------------------------------------------
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
BOOL SystemParametersInfoW(UINT action, UINT param, void* out, UINT winIni);
// The error of RegisterClassW for a name already taken.
constexpr std::uint32_t ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr std::uint32_t ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr std::uint32_t ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr std::uint32_t ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
