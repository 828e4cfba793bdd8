// CKelvoExport_TablePage<ID>: a tab page of the export control whose
// tooltips and keyboard order come from its two tables (page_tables.h):
// tools are added and removed by row, a tool's text is asked of the page
// by row, and Tab, Shift+Tab, first and last walk the tab-order rows. The
// pages give their tables once, at construction; the tables outlive them.
//
// Header only, like the tab page it builds on.
#pragma once

#include <span>

#include "export/pages/page_tables.h"
#include "export/pages/sub_tab_control.h"
#include "platform/desktopctl.h"

template <int ID>
class CKelvoExport_TablePage : public CKelvoExport_SubTabControl<ID> {
 public:
  CKelvoExport_TablePage(CKelvoExport_Control* owner, std::span<const ToolTipRow> toolTips,
                         std::span<const TabOrderRow> tabOrder)
      : CKelvoExport_SubTabControl<ID>(owner), toolTips_(toolTips), tabOrder_(tabOrder) {}

  void AddToolTip(int id) override {
    AddPageToolTip(this->Tooltip(), this->window(), this->module(), toolTips_, id);
  }
  void RemoveToolTip(int id) override { RemovePageToolTip(this->Tooltip(), this->window(), toolTips_, id); }
  void OnToolTipNeedText(NMHDR* header) override {
    if (!header) return;
    const int id = ToolTipRowFor(this->window(), toolTips_, reinterpret_cast<HWND>(header->idFrom));
    if (id == 0) return;
    this->GetToolTipText(id, reinterpret_cast<NMTTDISPINFOA*>(header)->szText);
  }
  HWND NextControl(HWND control) override { return NextTabRow(this->window(), tabOrder_, control); }
  HWND PreviousControl(HWND control) override { return PreviousTabRow(this->window(), tabOrder_, control); }
  bool IsTabControl(int id) override { return IsTabRow(tabOrder_, id); }
  HWND FirstControl() override { return FirstTabRow(this->window(), tabOrder_); }
  HWND LastControl() override { return LastTabRow(this->window(), tabOrder_); }

 protected:
  std::span<const ToolTipRow> toolTips() const { return toolTips_; }
  std::span<const TabOrderRow> tabOrder() const { return tabOrder_; }

 private:
  std::span<const ToolTipRow> toolTips_;
  std::span<const TabOrderRow> tabOrder_;
};
