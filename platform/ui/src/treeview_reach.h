// How far right a tree view's rows reach, kept between paints: the width of
// each row's label, measured once, and the widest row over all expanded rows
// (every row scrolling up and down can bring into view), so that the
// sideways strip's extent does not change as the tree scrolls, and a paint,
// a tap or a hit-test measures no text and makes no context or font. The
// bold face of the view's font lives here too, made once per font.
//
// Invalidation rule, kept by the tree view:
// - a row's label width is unknown while the row is new (its slot taken by
//   an insert) and is forgotten when its text or its bold state is set;
// - every label width and the bold face go when the view's font is set
//   (WM_SETFONT);
// - the widest reach is forgotten with any label width, and whenever a row
//   is inserted, deleted, expanded or collapsed, a row's state image is set
//   (which moves its label) or an image list is set.
// Scrolling, selecting and painting change nothing here, and the view's
// style (lines at the root) stays as it was created.
#pragma once

#include <vector>

#include "platform/ui.h"

namespace platform::ui {

class TreeReach {
 public:
  static constexpr int kUnknown = -1;

  TreeReach() = default;
  TreeReach(const TreeReach&) = delete;
  TreeReach& operator=(const TreeReach&) = delete;
  ~TreeReach() {
    if (bold_) DeleteObject(bold_);
  }

  // The label width of the row in `slot`, kUnknown until measured; the
  // reference stays valid until the next call that takes a slot.
  int& Label(int slot) {
    if (static_cast<std::size_t>(slot) >= labels_.size()) labels_.resize(static_cast<std::size_t>(slot) + 1, kUnknown);
    return labels_[static_cast<std::size_t>(slot)];
  }
  int& Widest() { return widest_; }

  // A row inserted into `slot`, or its text or bold state set.
  void RowChanged(int slot) {
    Label(slot) = kUnknown;
    widest_ = kUnknown;
  }
  // Rows deleted, expanded or collapsed, a state set, an image list set.
  void RowsMoved() { widest_ = kUnknown; }
  void FontChanged() {
    labels_.assign(labels_.size(), kUnknown);
    widest_ = kUnknown;
    if (bold_) DeleteObject(bold_);
    bold_ = nullptr;
  }

  // The bold face of `font` (without one, of an 11-pixel face), made at
  // the first call after the font was set.
  HFONT Bold(HFONT font) {
    if (!bold_) {
      LOGFONTW lf{};
      if (!font || !GetObjectW(font, sizeof(lf), &lf)) lf.lfHeight = -11;
      lf.lfWeight = FW_BOLD;
      bold_ = CreateFontIndirectW(&lf);
    }
    return bold_;
  }

 private:
  std::vector<int> labels_;  // by slot
  int widest_ = kUnknown;
  HFONT bold_ = nullptr;
};

}  // namespace platform::ui
