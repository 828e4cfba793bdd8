// The tooltip and tab-order tables' operations (export/pages/page_tables.h).
#include "export/pages/page_tables.h"

#include <algorithm>
#include <map>
#include <vector>

#include "export/pages/page_keys.h"
#include "platform/desktopctl.h"

namespace {

// What a replaced window procedure needs: the page to ask and the procedure to pass messages on
// to. keys is borrowed, so ForgetTabTargets must drop the entries before that object goes away.
struct TargetHook {
  PageKeys* keys;
  WNDPROC original;
};
std::map<HWND, TargetHook>& Hooks() {
  static std::map<HWND, TargetHook> hooks;
  return hooks;
}

LRESULT TargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Hooks().find(hwnd);
  // This procedure stays installed after ForgetTabTargets removes the entry; the window then gets
  // the system's default handling.
  if (it == Hooks().end()) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // A copy, because a handler below may lead to the entry being erased while the message is still
  // in progress.
  const TargetHook hook = it->second;
  switch (msg) {
    case WM_GETDLGCODE:
      // Asks the dialog manager to leave Tab, Enter and Escape to this window, so they arrive
      // below as WM_KEYDOWN.
      return CallWindowProcW(hook.original, hwnd, msg, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case WM_CHAR:
      // The characters that follow the three keys are swallowed even if KeyDown declined the key,
      // so an edit neither inserts them nor beeps.
      if (wParam == '\t' || wParam == '\r' || wParam == 0x1B) return 0;
      break;
    case WM_KEYDOWN:
      if ((wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE) &&
          hook.keys->KeyDown(hwnd, static_cast<int>(wParam), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0))
        return 0;
      break;
    case WM_MOUSEMOVE:
      if (HWND tip = hook.keys->Tooltip())
        RelayToTooltip(tip, hwnd, msg, wParam, lParam);
      break;
    case WM_NCDESTROY: {
      // The original procedure must see its last message before the entry goes. Windows may reuse
      // the handle, and a stale entry would make SubclassTabTargets skip the new window.
      const LRESULT r = CallWindowProcW(hook.original, hwnd, msg, wParam, lParam);
      Hooks().erase(hwnd);
      return r;
    }
    default:
      break;
  }
  return CallWindowProcW(hook.original, hwnd, msg, wParam, lParam);
}

// The direct child of `page` that holds `w` (w itself when it is one).
HWND PageChildOf(HWND page, HWND w) {
  while (w != nullptr && GetParent(w) != page) w = GetParent(w);
  // Null when the climb runs out of parents, meaning w is not inside the page.
  return w;
}

bool Qualifies(HWND page, const TabOrderRow& row) {
  if (row.tabStop == 0) return false;
  HWND w = RowWindow(page, row.control, row.target);
  // A window inside a hidden or disabled ComboBoxEx does not qualify
  // either.
  HWND control = GetDlgItem(page, row.control);
  // IsWindowVisible takes the parents into account but IsWindowEnabled does not, so an inner edit
  // of a disabled control is caught only by testing the control too.
  return w != nullptr && IsWindowVisible(w) && IsWindowEnabled(w) && IsWindowVisible(control) &&
         IsWindowEnabled(control);
}

// Looks up the page's direct child, so focus in the inner edit of a ComboBoxEx finds the row of
// the ComboBoxEx itself. Returns -1 for a window outside the page or the table.
int RowIndexOf(HWND page, std::span<const TabOrderRow> rows, HWND w) {
  HWND child = PageChildOf(page, w);
  if (child == nullptr) return -1;
  const int id = GetDlgCtrlID(child);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].control == id) return static_cast<int>(i);
  return -1;
}

HWND Step(HWND page, std::span<const TabOrderRow> rows, HWND w, int direction) {
  const int at = RowIndexOf(page, rows, w);
  if (at < 0) return w;
  const int n = static_cast<int>(rows.size());
  // Tries every other row once, wrapping round, and never the starting row; if none qualifies, w
  // itself is the answer.
  for (int k = 1; k < n; ++k) {
    // The added n keeps the index positive, since % keeps the sign in C++: with 9 rows, one step
    // back from row 0 gives -1, then 8, the last row.
    const TabOrderRow& row = rows[static_cast<std::size_t>(((at + direction * k) % n + n) % n)];
    if (Qualifies(page, row)) return RowWindow(page, row.control, row.target);
  }
  return w;
}

const ToolTipRow* FindRow(std::span<const ToolTipRow> rows, int id) {
  for (const ToolTipRow& r : rows)
    if (r.control == id) return &r;
  return nullptr;
}

// The tool is identified by its page and window together. TTF_SUBCLASS is not set, so the tooltip
// sees no mouse moves itself; the window procedures here relay them.
void AddTool(HWND tooltip, HWND page, HINSTANCE module, const ToolTipRow& row, HWND tool, int stringId) {
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND;
  info.hwnd = page;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.hinst = module;
  switch (row.kind) {
    case 0:
      info.lpszText = const_cast<char*>(MAKEINTRESOURCEA(row.textId));
      break;
    case 1:
      // No text is stored; the page is asked through TTN_NEEDTEXTA when the tip is about to show.
      info.lpszText = LPSTR_TEXTCALLBACKA;
      break;
    default:
      // A nonzero stringId overrides the row's own string; 0 keeps the row's.
      info.lpszText = const_cast<char*>(MAKEINTRESOURCEA(stringId != 0 ? stringId : row.stringId));
      break;
  }
  SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

// Windows whose mouse moves go to a page's tooltip, and nothing else.
std::map<HWND, TargetHook>& Relays() {
  static std::map<HWND, TargetHook> relays;
  return relays;
}

// Serves windows that need only the tooltip relay, leaving their keys alone. Lookup, copy and
// removal follow the same rules as in TargetProc.
LRESULT RelayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Relays().find(hwnd);
  if (it == Relays().end()) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const TargetHook hook = it->second;
  if (msg == WM_MOUSEMOVE) {
    if (HWND tip = hook.keys->Tooltip())
      RelayToTooltip(tip, hwnd, msg, wParam, lParam);
  } else if (msg == WM_NCDESTROY) {
    const LRESULT r = CallWindowProcW(hook.original, hwnd, msg, wParam, lParam);
    Relays().erase(hwnd);
    return r;
  }
  return CallWindowProcW(hook.original, hwnd, msg, wParam, lParam);
}

}  // namespace

HWND RowWindow(HWND page, int control, RowTarget target) {
  HWND c = GetDlgItem(page, control);
  if (c == nullptr || target == RowTarget::kControl) return c;
  const UINT ask = target == RowTarget::kEdit ? CBEM_GETEDITCONTROL : CBEM_GETCOMBOCONTROL;
  HWND inner = reinterpret_cast<HWND>(SendMessageA(c, ask, 0, 0));
  // A combo without the inner window asked for falls back to the control, so null means only that
  // the control does not exist.
  return inner != nullptr ? inner : c;
}

// The tooltip is made without an owner, so it does not go away with the page; whoever keeps the
// handle must destroy it.
HWND CreatePageToolTips(HWND page, HINSTANCE module, std::span<const ToolTipRow> rows) {
  HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, module, nullptr);
  if (tip == nullptr) return nullptr;
  SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 200);
  for (const ToolTipRow& row : rows) AddTool(tip, page, module, row, RowWindow(page, row.control, row.target), 0);
  return tip;
}

void AddPageToolTip(HWND tooltip, HWND page, HINSTANCE module, std::span<const ToolTipRow> rows, int id,
                    int stringId) {
  const ToolTipRow* row = FindRow(rows, id);
  if (tooltip == nullptr || row == nullptr) return;
  // The outer control is the tool here, not the row's inner window; RemovePageToolTip builds the
  // same pair and so finds it.
  AddTool(tooltip, page, module, *row, GetDlgItem(page, id), stringId);
}

void RemovePageToolTip(HWND tooltip, HWND page, std::span<const ToolTipRow> rows, int id) {
  if (tooltip == nullptr || FindRow(rows, id) == nullptr) return;
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND;
  info.hwnd = page;
  info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(page, id));
  SendMessageA(tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

// Returns the control's id, not a row index, or 0 for none. Only outer controls match, not inner
// edits or combos.
int ToolTipRowFor(HWND page, std::span<const ToolTipRow> rows, HWND tool) {
  for (const ToolTipRow& r : rows)
    if (tool != nullptr && GetDlgItem(page, r.control) == tool) return r.control;
  return 0;
}

HWND FirstTabRow(HWND page, std::span<const TabOrderRow> rows) {
  for (const TabOrderRow& row : rows)
    if (Qualifies(page, row)) return RowWindow(page, row.control, row.target);
  return nullptr;
}

HWND LastTabRow(HWND page, std::span<const TabOrderRow> rows) {
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (Qualifies(page, *it)) return RowWindow(page, it->control, it->target);
  return nullptr;
}

HWND NextTabRow(HWND page, std::span<const TabOrderRow> rows, HWND w) { return Step(page, rows, w, 1); }
HWND PreviousTabRow(HWND page, std::span<const TabOrderRow> rows, HWND w) { return Step(page, rows, w, -1); }

// Consults the table alone; a hidden or disabled control still counts.
bool IsTabRow(std::span<const TabOrderRow> rows, int id) {
  for (const TabOrderRow& r : rows)
    if (r.control == id && r.tabStop != 0) return true;
  return false;
}

void SubclassTabTargets(PageKeys& keys, HWND page, std::span<const TabOrderRow> rows) {
  for (const TabOrderRow& row : rows) {
    if (row.target == RowTarget::kControl) continue;
    HWND target = RowWindow(page, row.control, row.target);
    // Skips rows that fell back to the outer control. Hooking a window twice would record
    // TargetProc as its own original and recurse without end.
    if (!target || target == GetDlgItem(page, row.control) || Hooks().count(target)) continue;
    const auto original =
        reinterpret_cast<WNDPROC>(SetWindowLongW(target, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&TargetProc)));
    Hooks()[target] = {&keys, original};
  }
}

// Clears both maps of this page's entries, so no later message reaches keys through them. The
// window procedures themselves are not put back.
void ForgetTabTargets(const PageKeys& keys) {
  for (auto* hooks : {&Hooks(), &Relays()})
    for (auto it = hooks->begin(); it != hooks->end();) it = it->second.keys == &keys ? hooks->erase(it) : ++it;
}

// Run this after SubclassTabTargets: windows already in Hooks() relay their own moves and are
// skipped, as are those in keys.Children().
void RelayToolTipMoves(PageKeys& keys, HWND page, std::span<const ToolTipRow> rows) {
  const std::vector<HWND>& children = keys.Children();
  for (const ToolTipRow& row : rows) {
    HWND w = RowWindow(page, row.control, row.target);
    if (!w || Hooks().count(w) || Relays().count(w)) continue;
    if (std::find(children.begin(), children.end(), w) != children.end()) continue;
    const auto original =
        reinterpret_cast<WNDPROC>(SetWindowLongW(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RelayProc)));
    Relays()[w] = {&keys, original};
  }
}
