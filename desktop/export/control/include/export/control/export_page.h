// ExportPage: what the tab control asks of the page it hosts. Two pages
// implement it: the export page (dialog 216) and, in grid mode, the
// alternate export page (dialog 228). The control makes its pages through
// a factory (CKelvoExport_Control::SetPageFactory), owns them, forwards the
// component's numbered commands to them, moves the control state in and
// out of them, and carries their requests to the component.
//
// Commands that name one kind of page are never passed to the other kind:
// the operations for them do nothing by default.
#pragma once

#include <cstdint>
#include <string>

#include "export/kelvoexport.h"
#include "platform/ui.h"

// The page id of the export tab's one page.
inline constexpr LONG kExportPageId = 201;

enum class ExportPageKind { Export, Alternate };

// What a page reports for the control's GetState.
struct ExportPageState {
  bool directionsCheck = false;  // export page only
  bool mapCheck = false;         // export page only
  bool selectCheck = false;
  bool palmUserCheck = false;        // export page only
  std::int32_t palmUserSelection = 0;  // export page only
  std::int32_t mapId = -1;             // item data of the chosen file
  std::int32_t createMode = 0;         // export page only
  std::int32_t zoomChoice = 0;         // alternate page only
  std::string fileBoxText;             // the name in the file box
};

class ExportPage {
 public:
  virtual ~ExportPage() = default;
  virtual ExportPageKind Kind() const = 0;

  // --- Selection by the control ---------------------------------------------
  // Keeps the host framework (with a reference, releasing one held before)
  // and reads the host's framework items from it.
  virtual void SetFramework(IUnknown* framework) = 0;
  // The page's window as a child of `parent`; whether it exists.
  virtual void CreatePageWindow(HWND parent) = 0;
  virtual bool HasWindow() const = 0;
  virtual void DestroyPageWindow() = 0;
  // The page's window (null without one) and its first and last visible,
  // enabled tab stop (null when none qualifies).
  virtual HWND PageWindow() const { return nullptr; }
  virtual HWND FirstTabStop() { return nullptr; }
  virtual HWND LastTabStop() { return nullptr; }

  // --- State --------------------------------------------------------------------
  virtual void ApplyState(const ControlState& state) = 0;
  virtual ExportPageState ReadState() const = 0;

  // --- The component's commands, by number ------------------------------------------
  virtual void FocusFirstTabStop() = 0;                         // 1
  virtual void FocusLastTabStop() = 0;                          // 2
  virtual void Refresh(LONG value) = 0;                         // 3 (the export page ignores the value)
  virtual void SetInformationText(const std::string& text) = 0;  // 4
  virtual void ShowExportError(LONG code) = 0;                  // 5
  virtual void AppendInformationText(const std::string& text) = 0;  // 6
  virtual void SetProgress(LONG percent) = 0;                   // 7
  virtual void SetProgressRange(LONG low, LONG high) = 0;       // 8
  virtual void StopWaiting() = 0;                               // 9: ends the wait loop of an export
  virtual void ShowSyncButton() {}                              // 10, export page
  virtual void ShowSaveButton() {}                              // 11, export page
  virtual void SetUnitSystem(LONG units) = 0;                   // 12
  virtual void SelectFile(LONG item) = 0;                       // 13
  virtual void ClearFileList() = 0;                             // 14
  virtual void AddFile(const std::string& name, LONG item) = 0;  // 15
  virtual void SetSelectCheck(LONG state) = 0;                  // 16
  virtual void RemoveFile(LONG) {}                              // 17, export page: by item data
  virtual void RemoveFileNamed(const std::string&) {}           // 17, alternate page: by name
  virtual void ShowAreaSize(double width, double height) = 0;   // 18
  virtual void RefillRoutes() {}                                // 19, export page
  virtual void ShowSelectUnchecked() {}                         // 20, alternate page
  virtual void ShowSelectChecked() {}                           // 21, alternate page
};
