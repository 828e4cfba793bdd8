// The export pages' tooltip and tab-order tables and the operations over
// them that both pages share: the tooltips made from one table, and Tab,
// Shift+Tab, first and last control walked along the other.
//
// A row names a control of the page and which window of it is meant: the
// control itself, or the edit or the combo box inside a ComboBoxEx (when
// it has one; else the control).
#pragma once

#include <span>

#include "platform/ui.h"

enum class RowTarget : int { kControl = 0, kEdit = 1, kCombo = 2 };

struct ToolTipRow {
  int control;
  int stringId;
  int textId;  // kind 0's text
  int kind;    // 0 the text id, 1 asked of the page, 2 the module string
  RowTarget target;
};

struct TabOrderRow {
  int control;
  int tabStop;  // 1 on every row of both pages
  RowTarget target;
};

// The window a row means; null when the page lacks the control.
HWND RowWindow(HWND page, int control, RowTarget target);

// --- Tooltips ---------------------------------------------------------------------------
// A "tooltips_class32" window (TTS_ALWAYSTIP, no owner, topmost, 200 ms
// initial delay) with one tool per row: the row's window as the tool, the
// page as its owner, the text as the row's kind says (module strings of
// `module`). A row whose control is missing adds a tool without a window,
// which never shows. Null when the window cannot be made.
HWND CreatePageToolTips(HWND page, HINSTANCE module, std::span<const ToolTipRow> rows);
// The tool of control `id` (the control's own window) added with the row's
// string, or `stringId` in its place when given (non-zero), or removed.
// Nothing without a tooltip window or a row.
void AddPageToolTip(HWND tooltip, HWND page, HINSTANCE module, std::span<const ToolTipRow> rows, int id,
                    int stringId = 0);
void RemovePageToolTip(HWND tooltip, HWND page, std::span<const ToolTipRow> rows, int id);
// The row's control id for a TTN_NEEDTEXT from `tool`, 0 for none.
int ToolTipRowFor(HWND page, std::span<const ToolTipRow> rows, HWND tool);

// --- Keyboard ---------------------------------------------------------------------------------
// A row qualifies when its window exists, is visible and enabled and its
// tab stop is set.
HWND FirstTabRow(HWND page, std::span<const TabOrderRow> rows);
HWND LastTabRow(HWND page, std::span<const TabOrderRow> rows);
// From w's row (w or a window inside one of the page's controls), every
// other row once, cyclically, forwards or backwards; the first that
// qualifies, else w. A window of no row stays.
HWND NextTabRow(HWND page, std::span<const TabOrderRow> rows, HWND w);
HWND PreviousTabRow(HWND page, std::span<const TabOrderRow> rows, HWND w);
bool IsTabRow(std::span<const TabOrderRow> rows, int id);

// The edit or combo window inside a ComboBoxEx is a row's tab target, so
// it gets the keys the page template gives its direct children: Tab,
// Enter and Escape go to `keys` (and are swallowed as characters), mouse
// moves are relayed to its tooltip window. Windows already subclassed are
// left as they are.
class PageKeys;
void SubclassTabTargets(PageKeys& keys, HWND page, std::span<const TabOrderRow> rows);
// Forgets the windows subclassed for `keys` (its page is going away).
void ForgetTabTargets(const PageKeys& keys);
// A tooltip reacts only to the mouse moves relayed to it, and only the
// page's subclassed children relay theirs: the windows of `rows` that are
// neither (such as a read-only field outside the tab order) get a hook that
// relays their moves to the tooltip of `keys` and does nothing else.
void RelayToolTipMoves(PageKeys& keys, HWND page, std::span<const ToolTipRow> rows);
