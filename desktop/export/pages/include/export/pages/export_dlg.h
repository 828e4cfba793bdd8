// CExportDlg: the export page on the host's "Handheld Export" tab (dialog
// 216), used in preview mode. The user picks the level of detail, switches
// the select tool for saved areas on the map, names the map, chooses the
// folder, a route and the Palm HotSync user, and presses Save. The page
// does no export work itself: each action is a numbered request to the
// component through the control, and the component's answers and commands
// come back as the ExportPage operations. Results and errors show as text
// in the information box, never in message boxes.
//
// Two layouts over the same template, chosen by the settings' value
// UIStyle_ViewSaved at every refresh, resize and export: the classic one
// (0, or no settings) and the saved-file one. Each hides the other's
// controls.
//
// Host user-interface thread only. While an export runs the page pumps the
// messages of the Exchange button (255) alone; that button then cancels
// the run instead of starting the transfer wizard.
#pragma once

#include <cstdint>
#include <string>

#include "export/control/control.h"
#include "export/mapareas.h"
#include "export/pages/exporting_page.h"
#include "export/pages/owner_draw.h"
#include "export/pages/page_tables.h"
#include "handheld/handheldsettings.h"
#include "platform/classlib/list.h"
#include "platform/comptr.h"

inline constexpr char kExportedMapName[] = "Exported Map";
// The longest map name the page sends, and the longest it accepts.
inline constexpr int kMapNameLimit = 27;
inline constexpr int kNameTooLong = 29;

class CExportDlg final : public CKelvoExport_ExportingPage<216> {
 public:
  // `owner` null: the page stands alone and every request is skipped or
  // fails with 0x80004005.
  explicit CExportDlg(CKelvoExport_Control* owner);
  ~CExportDlg() override;

  // A factory for the control: this page for the export kind, none for the
  // alternate one.
  static ExportPageFactory Factory();

  // --- ExportPage (StopWaiting, AppendInformationText, SetUnitSystem: the base's) -----------
  ExportPageKind Kind() const override { return ExportPageKind::Export; }
  void ApplyState(const ControlState& state) override;
  ExportPageState ReadState() const override;
  void Refresh(LONG value) override;
  void SetInformationText(const std::string& text) override;
  void ShowExportError(LONG code) override;
  void SetProgress(LONG percent) override;
  void SetProgressRange(LONG low, LONG high) override;
  void ShowSyncButton() override;
  void ShowSaveButton() override;
  void SelectFile(LONG item) override;
  void ClearFileList() override;
  void AddFile(const std::string& name, LONG item) override;
  void SetSelectCheck(LONG state) override;
  void RemoveFile(LONG item) override;
  void ShowAreaSize(double width, double height) override;
  void RefillRoutes() override;

  // --- The template's hooks ------------------------------------------------------------
  void InitControls() override;
  bool OnEnterKey() override;
  void OnControlFocused(HWND control) override;
  bool KeepsEditColours(HWND control) override;
  void AddToolTip(int id) override { ReplaceToolTip(id, 0); }

  // --- What the page does, by its own names (for the tests) ----------------------------------
  // The export run: 0, an export code, or 0x80004005 without a control.
  LONG RunExport() override;
  // Save (button 254): the run between keeping and restoring 260's choice.
  LONG Save() override;
  // The folder chooser (button 215): 0 or 0x80004005 without settings.
  LONG ChooseFolder();
  bool SavedLayout() const;
  const CList<DovozaDodoDedUdav>& savedAreas() const { return savedAreas_; }
  // The tables the page's controls are described by.
  static OwnerDrawRow* OwnerDrawTable();
  static const ToolTipRow* ToolTipTable(std::size_t* count);
  static const TabOrderRow* TabOrderTable(std::size_t* count);

 private:
  void Layout() override;
  void OnCommand(int id, int code) override;
  void KeepControlState() override;
  // 249's text in the saved-file layout, else the edit of 204's.
  std::string NameText(std::size_t limit) const override;

  bool Checked(int id) const;
  void Check(int id, bool on);
  void Enable(int id, bool on);
  std::string Text(int id, std::size_t limit = 1023) const;
  HWND NameField() const;  // 249 in the saved-file layout, else 204
  bool PalmUser() const;
  bool HasActiveRoute();

  void DoRefresh(bool notify);
  void RefreshClassic(bool notify);
  void RefreshSaved(bool notify);
  // Steps 1 and 2 of the refresh, over the name control `name`.
  void RefreshSelection(bool notify, int name);
  void ApplyCreateView(bool create);
  void ReloadMapName();
  void FillRoutes();
  std::string RouteName();
  void FillUsers();
  void RefillSavedFiles(bool keepChoice);
  void LevelChanged();
  void FlipSelectTool();
  void Delete();
  void ShowStringId(int id);
  void ReplaceToolTip(int id, int stringId);

  platform::com::ComPtr<IVantrel_RouteList> routeList_;
  bool mapChecked_ = true;
  bool routeChecked_ = false;
  bool userChecked_ = true;
  CList<DovozaDodoDedUdav> savedAreas_;
};
