// CDeviceDlg: the device options page (dialog 213). For the current
// handheld device kind the user sets the output folder, which files a
// synchronisation brings back (the GPS log, the marks) and whether output
// is in colour. Every value lives in the control's HandheldSettings: the
// page keeps nothing of its own, and every handler reads and writes the
// registry at once.
//
// The tab control does not make this page itself; a page factory that
// makes it (for either kind) shows it on the tab like the export pages.
// It carries out none of the component's commands.
#pragma once

#include "export/control/control.h"
#include "export/pages/page_tables.h"
#include "export/pages/table_page.h"
#include "handheld/handheldsettings.h"

class CDeviceDlg final : public CKelvoExport_QuietPage<CKelvoExport_TablePage<213>> {
 public:
  // `owner` null: the page has no settings and every handler fails.
  explicit CDeviceDlg(CKelvoExport_Control* owner);
  ~CDeviceDlg() override;

  // A factory for the control that makes this page for either kind.
  static ExportPageFactory Factory();

  // --- ExportPage: the state refreshes the page; no command applies -------------------
  ExportPageKind Kind() const override { return ExportPageKind::Export; }
  void ApplyState(const ControlState&) override { Refresh(); }
  // Its own Refresh() below fills the controls; the command form does nothing.
  using CKelvoExport_QuietPage::Refresh;

  // --- The template's hooks ------------------------------------------------------------
  void InitControls() override;
  void OnInitControls() override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // --- The handlers (E_FAIL without settings, else S_OK) ---------------------------------
  // "Export to...": the folder browser (no owner); a chosen folder becomes
  // the current device's DatabasePath.
  HRESULT ExportTo();
  // "Sync GPS Log" and "Sync Marks": bit value 1 or 2 of the sync options
  // set or cleared as the box is.
  HRESULT SyncGpsLog();
  HRESULT SyncMarks();
  // "Use Color": bit depth 8 and 64 x 64 tiles, or 1 and 256 x 256.
  HRESULT UseColor();
  // The controls from the settings of the current device.
  void Refresh();

  static const ToolTipRow* ToolTipTable(std::size_t* count);
  static const TabOrderRow* TabOrderTable(std::size_t* count);

 private:
  HRESULT SyncBit(int box, int bit);
  bool Checked(int id) const;

  HandheldSettings* settings_ = nullptr;
};
