// Test doubles of the protocol's two ends: a page of either kind that
// records every call the control makes on it, and named operations of the
// component that record their calls and answer as scripted.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "component/component.h"
#include "component/export_operations.h"
#include "export/control/control.h"

// Puts the quotes around the text but escapes nothing, so a name that itself holds a quote or a
// backslash appears raw in the recorded call, and an expected string must spell it the same way.
inline std::string Q(const std::string& s) { return "\"" + s + "\""; }
// %g keeps six significant digits and drops trailing zeros: 2.50 gives "2.5" and 1234567 gives
// "1.23457e+06". Doubles that differ only beyond the sixth digit therefore record as the same
// text.
inline std::string N(double d) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", d);
  return text;
}

// A value as the tests write it: "I4 5", "BSTR \"x\"", "BOOL -1", "EMPTY"...
inline std::string Shown(const VARIANT& v) {
  // The tag says which union member holds the value, so each case reads only the member that
  // belongs to its own tag.
  switch (v.vt) {
    case VT_EMPTY:
      return "EMPTY";
    case VT_I4:
      return "I4 " + std::to_string(v.lVal);
    case VT_R8:
      return "R8 " + N(v.dblVal);
    case VT_BOOL:
      // boolVal is a 16-bit integer printed as it is: VARIANT_TRUE shows as "BOOL -1", and a stray
      // 1 would show as "BOOL 1" and so be told apart.
      return "BOOL " + std::to_string(v.boolVal);
    case VT_BSTR:
      return "BSTR " + Q(platform::com::NarrowFromBstr(v.bstrVal));
    case VT_ERROR:
      return "ERROR " + std::to_string(v.scode);
    default:
      // Only the tag is shown, not the value. A by-reference variant lands here too, since
      // VT_BYREF is part of vt: VT_BYREF | VT_I4 gives "type 16387".
      return "type " + std::to_string(v.vt);
  }
}

// Commands that change the page go through Record, while the queries Kind, HasWindow and ReadState
// answer from the fields and leave no entry, so a test can compare the whole call list however
// often the control asks.
class RecordingPage final : public ExportPage {
 public:
  // The control is kept by reference, so it must outlive the page.
  RecordingPage(ExportPageKind kind, CKelvoExport_Control& owner) : kind_(kind), owner_(owner) {}

  // In the order made, until a test clears it; clearing leaves the state fields below as they are.
  std::vector<std::string> calls;
  ExportPageState state;          // what ReadState reports
  ControlState applied{};         // the last ApplyState
  bool window = false;
  IUnknown* framework = nullptr;  // not held
  // Runs after the call is recorded (a page that sends a request while it
  // carries out a command).
  std::function<void(RecordingPage&, const std::string& call)> onCall;

  // Lets an onCall hook reach the control and send it a request from inside a command.
  CKelvoExport_Control& owner() { return owner_; }
  ExportPageKind Kind() const override { return kind_; }

  void SetFramework(IUnknown* f) override {
    // Stored before Record, as in the other methods that keep state, so that an onCall hook
    // already sees the new value. The recorded text leaves the pointer out; a test has to look at
    // the field.
    framework = f;
    Record("SetFramework");
  }
  // No real window is made and the parent handle is ignored; the flag alone drives HasWindow.
  void CreatePageWindow(HWND) override {
    window = true;
    Record("CreatePageWindow");
  }
  bool HasWindow() const override { return window; }
  void DestroyPageWindow() override {
    window = false;
    Record("DestroyPageWindow");
  }
  void ApplyState(const ControlState& s) override {
    applied = s;
    // The text carries no contents, so two different states record alike; compare the applied
    // field to tell them apart.
    Record("ApplyState");
  }
  ExportPageState ReadState() const override { return state; }

  void FocusFirstTabStop() override { Record("FocusFirstTabStop"); }
  void FocusLastTabStop() override { Record("FocusLastTabStop"); }
  void Refresh(LONG v) override { Record("Refresh(" + std::to_string(v) + ")"); }
  void SetInformationText(const std::string& t) override { Record("SetInformationText(" + Q(t) + ")"); }
  void ShowExportError(LONG code) override { Record("ShowExportError(" + std::to_string(code) + ")"); }
  void AppendInformationText(const std::string& t) override { Record("AppendInformationText(" + Q(t) + ")"); }
  void SetProgress(LONG p) override { Record("SetProgress(" + std::to_string(p) + ")"); }
  void SetProgressRange(LONG low, LONG high) override {
    Record("SetProgressRange(" + std::to_string(low) + ", " + std::to_string(high) + ")");
  }
  void StopWaiting() override { Record("StopWaiting"); }
  void ShowSyncButton() override { Record("ShowSyncButton"); }
  void ShowSaveButton() override { Record("ShowSaveButton"); }
  void SetUnitSystem(LONG u) override { Record("SetUnitSystem(" + std::to_string(u) + ")"); }
  void SelectFile(LONG item) override { Record("SelectFile(" + std::to_string(item) + ")"); }
  void ClearFileList() override { Record("ClearFileList"); }
  void AddFile(const std::string& name, LONG item) override {
    Record("AddFile(" + Q(name) + ", " + std::to_string(item) + ")");
  }
  void SetSelectCheck(LONG s) override { Record("SetSelectCheck(" + std::to_string(s) + ")"); }
  void RemoveFile(LONG item) override { Record("RemoveFile(" + std::to_string(item) + ")"); }
  void RemoveFileNamed(const std::string& name) override { Record("RemoveFileNamed(" + Q(name) + ")"); }
  void ShowAreaSize(double w, double h) override { Record("ShowAreaSize(" + N(w) + ", " + N(h) + ")"); }
  void RefillRoutes() override { Record("RefillRoutes"); }
  void ShowSelectUnchecked() override { Record("ShowSelectUnchecked"); }
  void ShowSelectChecked() override { Record("ShowSelectChecked"); }

 private:
  // The entry goes in before the hook runs, so calls the hook causes on this page follow the one
  // that triggered it. The hook runs for those nested calls as well and must pick by the call
  // text, or it would recurse without end.
  void Record(const std::string& call) {
    calls.push_back(call);
    // Calling an empty std::function throws, hence the test.
    if (onCall) onCall(*this, call);
  }
  ExportPageKind kind_;
  CKelvoExport_Control& owner_;
};

// A factory that makes recording pages and remembers the last one made.
struct RecordingPages {
  // Not owned: it is valid only while whoever received the page keeps it alive, and it is not
  // reset when the page is destroyed.
  RecordingPage* last = nullptr;
  int made = 0;
  ExportPageFactory Factory() {
    // The lambda captures this, so the RecordingPages object must stay in place for as long as the
    // factory may be called.
    return [this](ExportPageKind kind, CKelvoExport_Control& owner) {
      auto page = std::make_unique<RecordingPage>(kind, owner);
      // Taken before the return, which hands the ownership to the caller.
      last = page.get();
      ++made;
      return page;
    };
  }
};

// Unlike the page, this double records its queries as well, so AreaCount and EstimateSelectedSizes
// appear among the calls.
class RecordingOperations final : public ExportOperations {
 public:
  std::vector<std::string> calls;
  // Scripted answers.
  LONG exportCode = 0, exportSize = 0, routeCode = 0, routeSize = 0, queueCode = 0, estimate = 0, areas = 0;
  HRESULT deleteResult = S_OK;
  bool renamed = false;
  // Runs inside ExportMap, before it answers (an export that reports its
  // progress to the control).
  std::function<void(Component&)> duringExport;
  // The rectangles of the latest SetSelectionGrid, since the recorded text holds only their
  // number.
  std::vector<geoRect> gridBounds;

  LONG ExportMap(Component& c, const std::string& name, bool queue, LONG* size) override {
    Record("ExportMap(" + Q(name) + ", " + (queue ? "true" : "false") + ")");
    // The hook comes before the answers are read, so it may still change exportSize or exportCode
    // for this very call. The size pointer is written without a check and must not be null.
    if (duringExport) duringExport(c);
    *size = exportSize;
    return exportCode;
  }
  LONG ExportRoute(Component&, const std::string& name, LONG* size) override {
    Record("ExportRoute(" + Q(name) + ")");
    *size = routeSize;
    return routeCode;
  }
  LONG QueueMapFile(Component&, const std::string& name, bool queue) override {
    Record("QueueMapFile(" + Q(name) + ", " + (queue ? "true" : "false") + ")");
    return queueCode;
  }
  void KeepExportedArea(Component&, const std::string& name) override { Record("KeepExportedArea(" + Q(name) + ")"); }
  LONG EstimateSelectedSizes(Component&) override {
    Record("EstimateSelectedSizes");
    return estimate;
  }
  HRESULT DeleteExportFile(Component&, const std::string& name, bool confirm) override {
    Record("DeleteExportFile(" + Q(name) + ", " + (confirm ? "true" : "false") + ")");
    return deleteResult;
  }
  void DeleteAreaByIndex(Component&, LONG index, bool deleteFile) override {
    Record("DeleteAreaByIndex(" + std::to_string(index) + ", " + (deleteFile ? "true" : "false") + ")");
  }
  bool RenameArea(Component&, LONG index, const std::string& name) override {
    Record("RenameArea(" + std::to_string(index) + ", " + Q(name) + ")");
    return renamed;
  }
  void ShowSavedArea(Component&, LONG index) override { Record("ShowSavedArea(" + std::to_string(index) + ")"); }
  void ShowSavedAreas(Component&, LONG level) override { Record("ShowSavedAreas(" + std::to_string(level) + ")"); }
  void ListSavedAreas(Component&, LONG level) override { Record("ListSavedAreas(" + std::to_string(level) + ")"); }
  void ReloadSavedAreas(Component&) override { Record("ReloadSavedAreas"); }
  void ShowCurrentMapAreas(Component&) override { Record("ShowCurrentMapAreas"); }
  LONG AreaCount(Component&) override {
    Record("AreaCount");
    return areas;
  }
  void ClearAreaList(Component&) override { Record("ClearAreaList"); }
  void ClearConnectionAreas(Component&) override { Record("ClearConnectionAreas"); }
  void ResetTools(Component&) override { Record("ResetTools"); }
  void StartTool(Component&) override { Record("StartTool"); }
  void ResetAreaList(Component&) override { Record("ResetAreaList"); }
  void ResetPreview(Component&) override { Record("ResetPreview"); }
  void RefreshPreviewOverlay(Component&) override { Record("RefreshPreviewOverlay"); }
  void UpdatePreview(Component&) override { Record("UpdatePreview"); }
  void CenterPreview(Component&) override { Record("CenterPreview"); }
  void SetPreviewSizeMode(Component&, LONG m) override { Record("SetPreviewSizeMode(" + std::to_string(m) + ")"); }
  void SetPreviewZoom(Component&, LONG z) override { Record("SetPreviewZoom(" + std::to_string(z) + ")"); }
  void SetPreviewSizeForLevel(Component&, LONG l) override {
    Record("SetPreviewSizeForLevel(" + std::to_string(l) + ")");
  }
  void RefreshView(Component&) override { Record("RefreshView"); }
  void RedrawHostView(Component&) override { Record("RedrawHostView"); }
  void SetSelectionGrid(Component&, const std::vector<geoRect>& bounds, double size, int maxMag,
                        int minMag) override {
    gridBounds = bounds;
    // The larger magnification comes first, as in the parameters: two rectangles, size 0.5, maxMag
    // 20 and minMag 4 give "SetSelectionGrid(2, 0.5, 20, 4)".
    Record("SetSelectionGrid(" + std::to_string(bounds.size()) + ", " + N(size) + ", " + std::to_string(maxMag) +
           ", " + std::to_string(minMag) + ")");
  }

 private:
  void Record(const std::string& call) { calls.push_back(call); }
};
