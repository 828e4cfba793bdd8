// CAltExportDlg: the tab's page in grid mode (dialog 228). The user picks
// the level of detail, selects rectangles of the selection grid on the
// host's map with the select tool, and saves them as one map file named in
// the editable list 250, which also lists the map files of the folder. The
// page exports maps only: no directions, no HotSync user.
//
// Like the export page it does no export work itself: every action is a
// numbered request to the component through the control, and the
// component's commands come back as the ExportPage operations. Results
// and errors show as text in the information box, led by the number of
// selected rectangles when there are any (never by the folder line).
//
// A busy flag is set while the page starts and while it applies a state:
// a saved file chosen then does not ask the component to show its areas
// (command 19), since the state being applied already carries them.
//
// Host user-interface thread only. While an export runs the page pumps the
// messages of the Exchange button (255) alone, which then cancels the run.
#pragma once

#include <string>

#include "export/control/control.h"
#include "export/pages/exporting_page.h"
#include "export/pages/owner_draw.h"
#include "export/pages/page_tables.h"

class CAltExportDlg final : public CKelvoExport_ExportingPage<228> {
 public:
  // `owner` null: the page stands alone and every request is skipped or
  // fails with 0x80004005.
  explicit CAltExportDlg(CKelvoExport_Control* owner);
  ~CAltExportDlg() override;

  // A factory for the control: this page for the alternate kind, none for
  // the export kind.
  static ExportPageFactory Factory();

  // --- ExportPage (StopWaiting, AppendInformationText, SetUnitSystem: the base's) -----------
  ExportPageKind Kind() const override { return ExportPageKind::Alternate; }
  void ApplyState(const ControlState& state) override;
  ExportPageState ReadState() const override;
  void Refresh(LONG value) override;                            // 3: the folder into 205
  void SetInformationText(const std::string& text) override;    // 4: empty shows the page's help
  void ShowExportError(LONG code) override;                     // 5
  void SetProgress(LONG percent) override;                      // 7
  void SetProgressRange(LONG low, LONG high) override;          // 8
  void SelectFile(LONG item) override;                          // 13
  void ClearFileList() override;                                // 14
  void AddFile(const std::string& name, LONG item) override;    // 15: at the top, no datum
  void SetSelectCheck(LONG state) override;                     // 16
  void RemoveFileNamed(const std::string& name) override;       // 17
  void ShowAreaSize(double width, double height) override;      // 18
  void ShowSelectUnchecked() override;                          // 20
  void ShowSelectChecked() override;                            // 21

  // --- The template's hooks ------------------------------------------------------------
  void InitControls() override;
  bool OnEnterKey() override;
  void OnControlFocused(HWND control) override;
  bool KeepsEditColours(HWND control) override;

  // --- What the page does, by its own names (for the tests) ------------------------------
  // The export run: 0 or above for a written map, an export code, or
  // 0x80004005 without a control.
  LONG RunExport() override;
  // Save (254): the run, then the saved name's entry chosen.
  LONG Save() override;
  // Delete (234): the file of the name in 250, through the component.
  void Delete();
  // New (235), Clear All (216), the select tool (214), the level (228).
  void NewFile();
  void ClearAll();
  void FlipSelectTool();
  void LevelChanged();
  // The folder chooser (215): 0, or 0x80004005 without settings.
  LONG ChooseFolder();
  bool busy() const { return busy_; }
  LONG levelKind() const { return kind_; }
  // The tables the page's controls are described by.
  static OwnerDrawRow* OwnerDrawTable();
  static std::size_t OwnerDrawRows();
  static const ToolTipRow* ToolTipTable(std::size_t* count);
  static const TabOrderRow* TabOrderTable(std::size_t* count);

 private:
  void Layout() override;
  void OnCommand(int id, int code) override;
  void KeepControlState() override;
  std::string NameText(std::size_t limit) const override;

  void ShowFolder();
  void ReloadMapName();
  void FillLevels();
  void ChooseById(LONG id);
  void ChooseByPosition(LONG position);
  void AfterChoice();
  // Sets the information box: the count of selected rectangles first.
  void ShowInformation(const std::string& text);
  void ShowStringId(int id);

  bool busy_ = false;
};
