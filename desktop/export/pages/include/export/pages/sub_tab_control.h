// CKelvoExport_SubTabControl<ID>: a tab page of the export control, made
// from dialog template ID. It answers the host-facing queries from the
// control (window cookie, component cookie, framework), asks the control
// before leaving backwards (the control says no), and is the control's
// ExportPage: the control makes it, gives it the framework, makes and
// destroys its window, and moves the state and the component's commands
// into it. The page classes (the export page over 216, the alternate page
// over 228, the device page over 213) derive from it and implement the
// rest of ExportPage.
//
// Header only: the pages link the control (qarn_export_control).
#pragma once

#include "export/control/control.h"
#include "export/control/export_page.h"
#include "export/pages/sub_dialog.h"

template <int ID>
class CKelvoExport_SubTabControl : public VantrelSubDialog2<ID, CKelvoExport_Control>, public ExportPage {
  using Base = VantrelSubDialog2<ID, CKelvoExport_Control>;

 public:
  explicit CKelvoExport_SubTabControl(CKelvoExport_Control* owner) : Base(owner) {}

  SHORT GetWindowCookie() override { return this->owner()->windowCookie(); }
  SHORT GetComponentCookie() override { return this->owner()->componentCookie(); }
  IUnknown* GetFramework() override { return this->owner()->framework(); }
  // The control keeps its pages from leaving backwards: the focus then
  // goes back to the host's tab strip (PageKeys).
  bool LeaveBackward() override { return this->owner()->PageLeavesBackward(); }

  // --- ExportPage: selection by the control ---------------------------------------
  void SetFramework(IUnknown* framework) override { this->GiveFramework(framework); }
  void CreatePageWindow(HWND parent) override { this->Create(parent, this->owner()->Module()); }
  bool HasWindow() const override { return this->HasLiveWindow(); }
  void DestroyPageWindow() override { Base::DestroyPageWindow(); }
  HWND PageWindow() const override { return this->window(); }
  HWND FirstTabStop() override { return this->FirstControl(); }
  HWND LastTabStop() override { return this->LastControl(); }
  // Commands 1 and 2: the focus to the first or last tab stop.
  void FocusFirstTabStop() override { this->MoveTo(this->FirstControl()); }
  void FocusLastTabStop() override { this->MoveTo(this->LastControl()); }
};

// A page that carries out none of the component's commands (the device
// options page, a page shown from its template alone): each command is
// taken and ignored, and its state is empty.
template <class Page>
class CKelvoExport_QuietPage : public Page {
 public:
  using Page::Page;

  ExportPageState ReadState() const override { return {}; }
  void Refresh(LONG) override {}
  void SetInformationText(const std::string&) override {}
  void ShowExportError(LONG) override {}
  void AppendInformationText(const std::string&) override {}
  void SetProgress(LONG) override {}
  void SetProgressRange(LONG, LONG) override {}
  void StopWaiting() override {}
  void SetUnitSystem(LONG) override {}
  void SelectFile(LONG) override {}
  void ClearFileList() override {}
  void AddFile(const std::string&, LONG) override {}
  void SetSelectCheck(LONG) override {}
  void ShowAreaSize(double, double) override {}
};
