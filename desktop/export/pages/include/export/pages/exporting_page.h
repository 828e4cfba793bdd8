// CKelvoExport_ExportingPage<ID>: what the two pages that run exports (the
// export page over 216, the alternate page over 228) share. Both keep the
// current device's settings, a level list of two kinds that follows the
// host's map, the select tool as an owner-drawn toggle, a name ComboBoxEx
// whose editing makes Save the default button, an information box, and the
// Exchange button, which starts the transfer wizard or, while a run pumps
// its messages, cancels the run. Each page names its controls through
// ExportingPageIds and keeps what differs: its layout, its refresh, which
// buttons the focus makes the default, and what Save and the run do.
//
// The members are compiled once, for the two dialog ids the pages use.
// Host user-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "export/control/control.h"
#include "export/pages/owner_draw.h"
#include "export/pages/page_tables.h"
#include "export/pages/table_page.h"
#include "handheld/handheldsettings.h"

// The controls of a page by their part in what the pages share, and the
// little that tells the two apart there.
struct ExportingPageIds {
  int level;       // the ComboBoxEx of the two levels (item data: the kind)
  int selectTool;  // the select tool's owner-drawn toggle
  int name;        // the name ComboBoxEx
  int save;
  int exchange;
  int info;  // the information box
  // While the name is being edited Save becomes the default button when
  // this control is enabled (the export page: Save itself; the alternate
  // page: the name list).
  int editGate;
  // The longest name the name-length error text tells of.
  int longestName;
  // Whether the selection grid's error -10021 has a text of its own (else
  // it is an unknown error).
  bool gridErrors;
};

template <int ID>
class CKelvoExport_ExportingPage : public CKelvoExport_TablePage<ID> {
 public:
  // --- ExportPage ----------------------------------------------------------------------
  void StopWaiting() override { cancel_ = true; }
  // The box's text, " \r\n" and `text` (`text` alone in an empty box).
  void AppendInformationText(const std::string& text) override;
  // Keeps the units; the chosen level stays and is not sent again.
  void SetUnitSystem(LONG units) override;

  // --- The template's hooks ------------------------------------------------------------
  // A page window made again (the tab shown after its window went) gets a
  // new tooltip window; the old window's goes.
  void OnInitControls() override;
  // WM_DESTROY keeps the page's checks (KeepControlState), WM_SIZE lays the
  // page out, WM_COMMAND goes to OnCommand, and the name's edit notices move
  // the default button; everything else is the template's.
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  bool DrawItem(const DRAWITEMSTRUCT& item) override;
  bool IsWhiteEdit(HWND control) override { return this->KeepsEditColours(control); }

  // --- What the page does, by its own names (for the tests) ----------------------------------
  // The export run: an export code, or 0x80004005 without a control.
  virtual LONG RunExport() = 0;
  // Save (the page's Save button).
  virtual LONG Save() = 0;
  // The transfer wizard (the Exchange button while no run is under way).
  void StartWizard();
  // The error text of a code (nothing for -10016).
  std::string ErrorText(LONG code) const;
  bool selectOn() const;
  LONG selectedFileId() const { return selectedFileId_; }
  bool cancelled() const { return cancel_; }
  bool running() const { return running_; }
  // The library the wizard was loaded from, kept loaded.
  HMODULE wizardLibrary() const { return wizard_; }

 protected:
  // The codes the pages' runs give and show.
  static constexpr LONG kNotDone = static_cast<LONG>(0x80004005u);
  static constexpr LONG kRefusedOverwrite = -10016;
  static constexpr LONG kNameLengthError = -10011;
  static constexpr LONG kRegistryError = -10019;
  static constexpr LONG kNoPathError = -10020;

  // `ownerDraw` is the page class's static table, ended by a row of kind 0.
  CKelvoExport_ExportingPage(CKelvoExport_Control* owner, std::span<const ToolTipRow> toolTips,
                             std::span<const TabOrderRow> tabOrder, std::span<OwnerDrawRow> ownerDraw,
                             const ExportingPageIds& ids)
      : CKelvoExport_TablePage<ID>(owner, toolTips, tabOrder), ownerDraw_(ownerDraw), ids_(ids) {}

  // --- What differs between the pages ---------------------------------------------------------
  virtual void Layout() = 0;
  virtual void OnCommand(int id, int code) = 0;
  // The checks the page keeps while it has no window, read as it goes.
  virtual void KeepControlState() = 0;
  // At most `limit` characters of the name the run takes.
  virtual std::string NameText(std::size_t limit) const = 0;

  // --- Helpers over the page's controls -------------------------------------------------------
  CKelvoExport_Control* control() const { return this->owner(); }
  HWND Item(int id) const;
  // The edit inside the name ComboBoxEx.
  HWND NameEdit() const;
  void SetNameText(const std::string& text);
  // At most `limit` characters of the window's text; empty without one.
  static std::string WindowText(HWND window, std::size_t limit);
  std::string LoadText(int id) const;
  // The current device's folder; empty without settings.
  std::string DatabasePath() const;
  void SetSelect(bool on);
  // The start of InitControls: the control's settings, the template's own
  // start, and the inner windows of the tab order's ComboBoxExes hooked.
  void StartControls();
  // The two levels, 10-0 (major roads) and 12-0 (all roads), into the list.
  void AddLevelChoices();
  // The level of the host's map view chosen and sent: 10-0 below zoom 11,
  // else 12-0. Nothing without the host's map.
  void FollowHostZoom();
  // `kind` chosen in the level list (no entry when it has none) and kept;
  // with `send`, its zoom level requested of the component.
  void ApplyKind(LONG kind, bool send);
  // The kind of the level chosen in the list; none without a choice.
  std::optional<LONG> ChosenKind() const;
  // Passes the Exchange button's queued messages (alone) while a run is
  // under way.
  void PumpExchange();
  // The Exchange button: the cancel of a run under way, else the wizard.
  void ExchangeClicked();
  // Enter with Save (or the name) as the default button: from inside
  // `field`, when areas are selected, "Save file?" and the run on Yes;
  // from elsewhere Save, when it is enabled.
  void EnterOnSave(HWND field);
  // The id of the page's child that is or holds `window` (0 for none).
  int PageChildId(HWND window) const;
  // The first entry of `list` whose item datum is `datum`; -1 for none.
  static LRESULT EntryWithDatum(HWND list, LPARAM datum);
  // A text entry into a ComboBoxEx at `at` (-1: the end), with an item
  // datum when given. Nothing without the list.
  static void InsertEntry(HWND list, const std::string& text, int at, std::optional<LPARAM> datum = std::nullopt);

  HandheldSettings* settings_ = nullptr;
  bool selectOnKept_ = false;
  std::int32_t selectedFileId_ = -1;
  LONG unitSystem_ = 0;
  LONG kind_ = 3;
  bool cancel_ = false;
  bool running_ = false;
  HMODULE wizard_ = nullptr;

 private:
  OwnerDrawPainter Painter() const { return OwnerDrawPainter(ownerDraw_.data(), ownerDraw_.size()); }

  std::span<OwnerDrawRow> ownerDraw_;
  ExportingPageIds ids_;
};

extern template class CKelvoExport_ExportingPage<216>;
extern template class CKelvoExport_ExportingPage<228>;
