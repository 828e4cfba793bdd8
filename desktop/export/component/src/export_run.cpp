// The export run through the host's services (component/export_run.h).
#include "component/export_run.h"
#include "component/raster_export.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "component/app.h"
#include "component/component.h"
#include "component/host_lookup.h"
#include "component/message_box.h"
#include "component/saved_areas.h"
#include "export/cutter.h"
#include "export/dataobjects/datdata.h"
#include "export/harness.h"
#include "export/palmserializer2.h"
#include "export/res/resource.h"
#include "export/route_run.h"
#include "export/run.h"
#include "platform/classlib/file.h"
#include "platform/ui.h"

using platform::com::ComPtr;
using platform::com::Variant;
using namespace control_command;

namespace {

constexpr char kIndexFile[] = "ZTS.DataDriver.Vect.IndexFile";
constexpr char kDataUsage[] = "ZTS.DataDriver.DataUsage.Value";
// A bit within the usage value: a usage of 6 (4 + 2) contains it, a usage of 3 (2 + 1) does not.
constexpr LONG kRoadUsage = 4;
constexpr LONG kConnectivityTiles = 9;
// Together 0x34: the Yes and No buttons and the exclamation icon of a Windows message box.
constexpr LONG kBoxYesNoExclamation = 0x04 | 0x30;

template <class I>
ComPtr<I> HostInterface(IUnknown* framework, const IID& iid) {
  ComPtr<I> out;
  void* p = nullptr;
  if (QueryHostInterface(framework, iid, &p)) out.Adopt(static_cast<I*>(p));
  return out;
}

// A BSTR made from 8-bit text, freed when it goes.
class Text {
 public:
  explicit Text(std::string_view text) : bstr_(platform::com::BstrFromNarrow(text)) {}
  ~Text() { SysFreeString(bstr_); }
  // Two copies would free the same string twice.
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  // Lends the string without giving it away. A temporary Text in an argument list lives until the
  // call has returned, which is long enough for an in parameter.
  operator BSTR() const { return bstr_; }

 private:
  BSTR bstr_;
};

// A BSTR out value taken over as 8-bit text.
std::string Take(BSTR text) {
  // Converts first and frees afterwards, so the caller must not touch the BSTR again. Null gives
  // an empty text.
  std::string out = text ? platform::com::NarrowFromBstr(text) : std::string();
  SysFreeString(text);
  return out;
}

// A string of the component's own table.
std::string RunString(UINT id) {
  // Holds up to 255 characters and the closing zero, and a longer string is cut. An id that is not
  // in the table leaves the text empty.
  char text[256] = {};
  LoadStringA(CKelvoExportApp::Instance(), id, text, sizeof text);
  return text;
}

// Puts the value in place of the first %s and leaves everything else as it is. The value is not
// searched, so a path with a percent sign in it comes through unchanged, which printf with the
// path as its format would not promise.
std::string Formatted(const std::string& format, const std::string& value) {
  std::string out = format;
  const auto at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// The host's view as the run reads it: the zoom level, the current and the
// reference scales.
struct ViewValues {
  LONG level = 0;
  double scale = 0.0;      // S1
  double reference = 0.0;  // S0
  // A scale of 50 against a reference of 200 gives 0.25. A reference of 0 gives 0 instead of a
  // division by zero.
  double Ratio() const { return reference != 0.0 ? scale / reference : 0.0; }
};

// One map run of the component: what it found and changed of the host, so
// that every way out puts the host back.
class ComponentMapRun {
 public:
  // `singleLevel`: the preview's rectangle once, at its own level, and a
  // refused overwrite not told to the control.
  ComponentMapRun(CKelvoExport_Component& c, bool sendAreaInfo, bool singleLevel = false)
      : c_(c), sendAreaInfo_(sendAreaInfo), singleLevel_(singleLevel) {}
  ~ComponentMapRun() { Restore(); }

  // Meant for one call per object: stopSent_ and the saved host values start afresh only with a
  // new object.
  LONG Run(const std::string& name, bool queue, LONG* size);

 private:
  IUnknown* framework() const { return c_.framework(); }
  LONG ReadView(ViewValues* v);
  void CenterView(const geoRect& rect, LONG level, double scale);
  void SetDataSetsEnabled(const char* part, bool on);
  LONG SaveView();
  LONG RestoreView();
  LONG SetUpSerializer();
  LONG SetMapDescriptor(LONG level, const geoRect& rect);
  void BeginProgress(std::int32_t areas);
  void EndProgress();
  void ShowProgress(std::int32_t percent);
  static bool CutProgressCallback(std::int32_t done, std::int32_t total, void* run);
  void Cancel();
  // What the end of a run does, whatever ended it; its error (from the
  // view's restore) when there is one.
  LONG Restore();

  CKelvoExport_Component& c_;
  bool sendAreaInfo_;
  bool singleLevel_;
  ComPtr<IVantrel_ViewSetting> viewSetting_;
  ComPtr<IVantrel_DataServer> dataServer_;
  ComPtr<IVantrel_Map2D_Get> mapGet_;
  ComPtr<IVantrel_Map2D_Set> mapSet_;
  ComPtr<IVantrel_Map2DView_Window> window_;
  ComPtr<IVantrel_StateValue> stateValue_;
  IVantrel_ProgressDialog* dialog_ = nullptr;  // the component's
  ViewValues view_;
  // What was saved of the host, and whether it is still to be put back.
  bool viewSettingRead_ = false;
  LONG oldViewSetting_ = 0;
  bool setsOff_ = false;
  bool viewSaved_ = false;
  LONG savedDraw_[2] = {0, 0};
  LONG savedViewSetting_ = 0;
  geoPoint savedCenter_{};
  ViewValues savedView_;
  bool cursorShown_ = false;
  // The run's objects.
  std::unique_ptr<cmapser::PalmSerializer2> serializer_;  // until the cutter takes it
  std::unique_ptr<CDCutter> cutter_;
  std::unique_ptr<CKelvoExport_MapDrawData> drawData_;
  MapDescriptor descriptor_{};
  std::string notice_;
  std::string path_;
  bool fileCreated_ = false;
  bool fileFinished_ = false;
  bool progressOpen_ = false;
  bool stopSent_ = false;  // the page was told the run stopped (command 9)
  RunProgress progress_;
};

// After an error the values may be filled in part, so callers leave without using them.
LONG ComponentMapRun::ReadView(ViewValues* v) {
  if (!mapGet_) return kRunHostInterface;
  if (FAILED(mapGet_->Map2D_Get_Zoom(&v->level, &v->scale)) || FAILED(mapGet_->Map2D_Get_ReferenceScale(&v->reference)))
    return kRunHostInterface;
  return 0;
}

// The rectangle may have no extent: RestoreView passes a single point.
void ComponentMapRun::CenterView(const geoRect& rect, LONG level, double scale) {
  if (mapSet_) mapSet_->Map2D_Set_ViewRect(c_.componentCookie(), &rect, level, scale);
}

void ComponentMapRun::SetDataSetsEnabled(const char* part, bool on) {
  LONG count = 0;
  if (!dataServer_ || FAILED(dataServer_->DataServer_GetDataSetCount(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    BSTR name = nullptr;
    if (FAILED(dataServer_->DataServer_GetDataSetName(i, &name))) continue;
    // Only the first kDataSetNameChars characters of the name are searched. A match that lies
    // further back does not count.
    const std::string text = Take(name).substr(0, kDataSetNameChars);
    if (text.find(part) != std::string::npos)
      dataServer_->DataServer_SetDataSetEnabled(i, on ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

LONG ComponentMapRun::SaveView() {
  if (!mapGet_ || !mapSet_ || !viewSetting_) return kRunHostInterface;
  if (dataServer_ && SUCCEEDED(dataServer_->DataServer_GetDrawState(&savedDraw_[0], &savedDraw_[1])))
    dataServer_->DataServer_SetDrawState(0, 0);
  if (FAILED(mapGet_->Map2D_Get_Center(&savedCenter_)) || ReadView(&savedView_) != 0 ||
      FAILED(viewSetting_->ViewSetting_Get(&savedViewSetting_)))
    return kRunHostInterface;
  viewSaved_ = true;
  return 0;
}

// The flag is cleared before anything else, so a second call does nothing and answers 0. That
// matters because Run calls Restore at its end and the destructor calls it again.
LONG ComponentMapRun::RestoreView() {
  if (!viewSaved_) return 0;
  viewSaved_ = false;
  if (!mapSet_ || !viewSetting_) return kRunHostInterface;
  if (dataServer_) dataServer_->DataServer_SetDrawState(savedDraw_[0], savedDraw_[1]);
  viewSetting_->ViewSetting_Set(savedViewSetting_);
  // Both corners lie on the saved centre: a centre of (8, 47) gives the rectangle (8, 47, 8, 47).
  // Level and scale come from the saved view.
  const geoRect at{savedCenter_.x, savedCenter_.y, savedCenter_.x, savedCenter_.y};
  CenterView(at, savedView_.level, savedView_.scale);
  return 0;
}

// Fills the serializer while serializer_ still owns it. A missing road source or connectivity
// folder is no error, and the serializer is then simply left without it.
LONG ComponentMapRun::SetUpSerializer() {
  serializer_.reset(new (std::nothrow) cmapser::PalmSerializer2(cmapser::kStreetMapName));
  if (!serializer_) return kRunOutOfMemory;
  // The road source: the first data set of the map's own files that holds
  // roads.
  LONG count = 0;
  if (SUCCEEDED(dataServer_->DataServer_GetDataSetCount(&count))) {
    for (LONG i = 0; i < count; ++i) {
      Variant index;
      // Compared with S_OK and not tested with SUCCEEDED: S_FALSE is a success code too, but here
      // it counts as a missing parameter.
      if (dataServer_->DataServer_GetDataSetParameter(i, Text(kIndexFile), &index) != S_OK) continue;
      Variant usage;
      if (dataServer_->DataServer_GetDataSetParameter(i, Text(kDataUsage), &usage) != S_OK) continue;
      // The type is tested first, because lVal may only be read from a VARIANT that holds a VT_I4.
      if (usage.vt != VT_I4 || (usage.lVal & kRoadUsage) == 0) continue;
      ztDataConnection* source = nullptr;
      if (SUCCEEDED(dataServer_->DataServer_GetDataSetConnection(i, &source)) && source)
        serializer_->SetRoadSource(source);
      break;
    }
  }
  const std::string connectivity = GetRoutingConnectivityPath(framework());
  if (!connectivity.empty()) serializer_->SetConnectivityPath(DesktopPathOf(connectivity).c_str(), kConnectivityTiles);
  return 0;
}

// Finds the serializer wherever it is at the moment: in serializer_ before the cutter has taken
// it, in the cutter afterwards. Run calls this after the handover, so the lookup by name is the
// way taken there.
LONG ComponentMapRun::SetMapDescriptor(LONG level, const geoRect& rect) {
  cmapser::PalmSerializer2* s = serializer_ ? serializer_.get()
                                            : dynamic_cast<cmapser::PalmSerializer2*>(
                                                  cutter_->GetSerializer(cmapser::kSerializerName));
  if (s == nullptr) return kRunNoHost;
  host::HostObject* host = nullptr;
  if (SUCCEEDED(dataServer_->DataServer_GetHostObject(&host)) && host) s->ConnectProgress(host);
  ViewValues v;
  if (const LONG error = ReadView(&v)) return error;
  // The first reading supplies the scale to move with. After the move the view is read again,
  // because the area information and the descriptor need the level and the ratio that hold at the
  // new place.
  CenterView(rect, level, v.scale);
  if (const LONG error = ReadView(&v)) return error;
  HandheldSettings& settings = c_.settings();
  const ExportAreaInfo info = FillExportAreaInfo(settings, v.level, v.Ratio());
  if (sendAreaInfo_) s->SetAreaInfo(info);
  // The serializer keeps the block's address: the run holds the block.
  descriptor_ = MakeRunDescriptor(settings, v.Ratio(), rect, level);
  s->SetDescriptor(descriptor_.data(), static_cast<std::int32_t>(descriptor_.size()));
  s->SetColourDepth(settings.GetBitDepth(kSettingsPalmOS));
  return 0;
}

// Counting the areas does not depend on the host's dialog. Without a dialog the method ends early,
// and progress still reaches the page through ShowProgress.
void ComponentMapRun::BeginProgress(std::int32_t areas) {
  ::BeginProgress(progress_, areas);
  progress_.positions.clear();
  if (dialog_ == nullptr) return;
  for (LONG part : {kProgressPartAnimation, kProgressPartText, kProgressPartCancel})
    dialog_->ProgressDialog_ShowPart(part, -1);
  dialog_->ProgressDialog_SetAnimation(CKelvoExportApp::Instance(), kProgressAnimation);
  // The animation lies in the host's program folder.
  std::string folder;
  if (auto programFolder = HostInterface<IVantrel_ProgramFolder>(framework(), IID_IVantrel_ProgramFolder)) {
    BSTR text = nullptr;
    if (SUCCEEDED(programFolder->ProgramFolder_Get(&text))) folder = Take(text);
    else SysFreeString(text);
  }
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // The trailing backslashes were taken off above, so a folder given with or without one leads to
  // the same path with a single backslash before the file name.
  dialog_->ProgressDialog_SetAnimationFile(Text(folder + "\\data.avi"));
  dialog_->ProgressDialog_SetCaption(Text("Exporting Data"));
  dialog_->ProgressDialog_SetRange(0, 100);
  dialog_->ProgressDialog_Open(Text("Export"));
  progressOpen_ = true;
}

// progressOpen_ sees to it that the dialog is closed only if this run opened it, and only once.
void ComponentMapRun::EndProgress() {
  if (progressOpen_ && dialog_) dialog_->ProgressDialog_Close();
  progressOpen_ = false;
  ::EndProgress(progress_);
}

void ComponentMapRun::ShowProgress(std::int32_t percent) {
  if (dialog_) {
    dialog_->ProgressDialog_SetText(1, Text("Exporting Map..."));
    dialog_->ProgressDialog_SetText(2, Text(""));
    dialog_->ProgressDialog_SetPosition(percent);
  }
  // The page's bar follows, and the page pumps its messages meanwhile (a
  // cancel may come in).
  c_.SendControl(kProgress, Variant::I4(percent), Variant());
}

// Sets the component's flag, which the loops and the callback look at, and tells the page.
// stopSent_ keeps Run from telling it a second time.
void ComponentMapRun::Cancel() {
  c_.SetCancelled(true);
  c_.SendControl(kStop, Variant(), Variant());
  stopSent_ = true;
}

// Static because the cutter takes a plain function; the run comes back through the context
// pointer. Once the component is cancelled the answer is false. A cancel found in the dialog
// during this very call still answers true, and the next call answers false.
bool ComponentMapRun::CutProgressCallback(std::int32_t done, std::int32_t total, void* context) {
  auto* run = static_cast<ComponentMapRun*>(context);
  if (run == nullptr || run->c_.cancelled()) return false;
  LONG old = 0;
  // The host is marked as exporting only for the length of this step, and only if its old value
  // could be read, as otherwise there would be nothing to put back.
  const bool state = run->stateValue_ && SUCCEEDED(run->stateValue_->StateValue_Get(&old));
  if (state) run->stateValue_->StateValue_Set(kStateValueExporting);
  StepCutProgress(run->progress_, done, total);
  LONG cancel = 0;
  if (run->dialog_ && SUCCEEDED(run->dialog_->ProgressDialog_GetCancelState(&cancel)) && cancel == kProgressCancelled)
    run->Cancel();
  if (state) run->stateValue_->StateValue_Set(old);
  return true;
}

// Takes back what the run did to the host, step by step and only where a flag says that the step
// was done. Each flag is cleared with its step, so Run can call this to get the view's error and
// the destructor can call it again without effect.
LONG ComponentMapRun::Restore() {
  if (progressOpen_) EndProgress();
  // Depends on fileCreated_, so a run that ends before it opened its file never deletes one. A
  // cancelled run loses its file even when it was written to the end.
  if (fileCreated_ && (!fileFinished_ || c_.cancelled())) RemoveExportFile(path_);
  fileCreated_ = false;
  cutter_.reset();
  serializer_.reset();
  drawData_.reset();
  if (setsOff_) SetDataSetsEnabled(kShadedRelief, true);
  setsOff_ = false;
  const LONG error = RestoreView();
  if (cursorShown_ && window_) window_->Map2DView_Window_SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  cursorShown_ = false;
  // Has to come after RestoreView. That one writes the setting SaveView read, which was after Run
  // had put 0 there; the value from before the run must be the last one written.
  if (viewSettingRead_ && viewSetting_) viewSetting_->ViewSetting_Set(oldViewSetting_);
  viewSettingRead_ = false;
  return error;
}

// Runs in two parts. Until the file is open, every failure returns at once and the destructor puts
// the host back. Once the file is open nothing returns early: errors collect in `result`, so that
// the file is closed, the progress ended and the host restored in that order.
LONG ComponentMapRun::Run(const std::string& name, bool queue, LONG* size) {
  if (name.empty()) return kRunNoName;
  if (framework() == nullptr) return kRunNoHost;
  // A single-level run uses the preview's rectangle even when the component is in grid mode.
  const bool grid = !singleLevel_ && c_.GridMode();
  if (grid && c_.areas().Count() == 0) return kRunNoArea;
  HandheldSettings& settings = c_.settings();

  path_ = MakeExportPath(settings, name);
  switch (CheckOverwrite(framework(), path_)) {
    case 1:
      if (singleLevel_) c_.SetCancelled(true);
      else Cancel();
      return kRunOverwriteRefused;
    case 2:
      // The saved files' part forgets the area of that name (preview mode)
      // or deletes the file (grid mode). Should it fail, the area goes here
      // all the same (the run lists the new one under that name), and the
      // old file goes in any case before the new one is written.
      if (FAILED(c_.operations().DeleteExportFile(c_, name, false)) && !grid) c_.areas().RemoveByName(name.c_str());
      RemoveExportFile(path_);
      break;
    default:
      break;
  }

  viewSetting_ = HostInterface<IVantrel_ViewSetting>(framework(), IID_IVantrel_ViewSetting);
  // The setting is changed only once the old value is known, because Restore could not bring it
  // back otherwise.
  if (viewSetting_ && SUCCEEDED(viewSetting_->ViewSetting_Get(&oldViewSetting_))) {
    viewSettingRead_ = true;
    viewSetting_->ViewSetting_Set(0);
  }

  c_.SendControl(kProgressRange, Variant::I4(0), Variant::I4(100));
  progress_.levelIndex = 0;
  // Clears a cancel left from an earlier run. It has to happen before the cutting, whose loops and
  // callback would stop at once.
  c_.SetCancelled(false);
  c_.SendControl(kInformationText, Variant::NarrowText(RunString(IDS_EXPORTING_MAP)), Variant());

  mapGet_ = HostInterface<IVantrel_Map2D_Get>(framework(), IID_IVantrel_Map2D_Get);
  mapSet_ = HostInterface<IVantrel_Map2D_Set>(framework(), IID_IVantrel_Map2D_Set);
  if (const LONG error = ReadView(&view_)) return error;
  dataServer_ = HostInterface<IVantrel_DataServer>(framework(), IID_IVantrel_DataServer);
  if (!dataServer_) return kRunHostInterface;
  HostMapObject* engine = nullptr;
  if (FAILED(dataServer_->DataServer_GetDrawingEngine(&engine)) || engine == nullptr) return kRunHostInterface;

  SetDataSetsEnabled(kShadedRelief, false);
  setsOff_ = true;
  if (const LONG error = SaveView()) return error;

  window_ = HostInterface<IVantrel_Map2DView_Window>(framework(), IID_IVantrel_Map2DView_Window);
  if (window_) {
    window_->Map2DView_Window_SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    cursorShown_ = true;
  }
  stateValue_ = HostInterface<IVantrel_StateValue>(framework(), IID_IVantrel_StateValue);
  dialog_ = c_.progressService();

  if (const LONG error = SetUpSerializer()) return error;
  const AreaClasses classes = CurrentAreaClasses();
  drawData_ = std::make_unique<CKelvoExport_MapDrawData>();
  cutter_ = std::make_unique<CDCutter>(0);
  cutter_->AddFilter(classes.normal);
  cutter_->AddFilter(classes.highlighted);
  cmapser::PalmSerializer2* serializer = serializer_.get();
  // If the cutter refuses the serializer, serializer_ still owns it and frees it. Only after a
  // success may it be released, or it would be deleted twice.
  if (!cutter_->AddSerializer(serializer, engine, false)) return kRunBadSerializer;
  serializer_.release();  // the cutter's now

  notice_ = RunString(IDS_MAP_NOTICE);
  std::string table;
  if (const LONG error = GetFeatureTableName(framework(), settings, &table)) return error;
  auto tables = HostInterface<IVantrel_FeatureTables>(framework(), IID_IVantrel_FeatureTables);
  VARIANT_BOOL known = VARIANT_FALSE;
  // Checked before the file is created, so a wrong table name costs no file. An empty name, which
  // GetFeatureTableName gives for a number the host does not know, is meant to end here.
  if (!tables || FAILED(tables->FeatureTables_Has(Text(table), &known)) || known == VARIANT_FALSE)
    return kRunFeatureTable;
  cutter_->SetName(table.c_str());

  // The areas: grid cells merged into as few rectangles as they make;
  // the preview's one rectangle.
  std::vector<geoRect> areas;
  LONG level = 0;
  if (grid) {
    CopyMergedAreas(c_.areas(), *drawData_);
    for (int i = 0; i < drawData_->Count(); ++i) areas.push_back(drawData_->AreaAt(i).GetRect());
    // Tested again after the merging: the list was not empty at the start, but areas.front() below
    // needs at least one rectangle.
    if (areas.empty()) return kRunNoArea;
    level = c_.gridNumber();
  } else {
    geoRect rect{};
    if (!c_.operations().PreviewArea(c_, &rect, &level)) return kRunNoArea;
    areas.push_back(rect);
  }
  // The descriptor is made for the first rectangle only. For the others the loop just moves the
  // view.
  if (const LONG error = SetMapDescriptor(level, areas.front())) return error;

  CFile file;
  if (!file.Open(path_.c_str(), CFile::modeCreate | CFile::modeReadWrite)) {
    ShowMessage(framework(), Formatted(RunString(IDS_BAD_FILE_NAME), path_).c_str(), kWarningCaption, kBoxExclamation,
                nullptr);
    return kRunFileNotCreated;
  }
  // From here on the file is this run's to delete, and Restore does so after a failure or a
  // cancel.
  fileCreated_ = true;
  // Three merged rectangles give 3 parts. A single one, or the preview's rectangle, gives 1.
  BeginProgress(grid && areas.size() >= 2 ? static_cast<std::int32_t>(areas.size()) : 1);
  progress_.show = [this](std::int32_t percent) { ShowProgress(percent); };

  LONG result = 0;
  // A serializer that does not open counts as a cancel as well as an error. The loop is skipped,
  // and the page is still told below that the run stopped.
  if (!cutter_->OpenSerializer(cmapser::kSerializerName, path_.c_str(), &file)) {
    c_.SetCancelled(true);
    result = kRunBadSerializer;
  }
  // A single-level run cuts just its own level. Otherwise CutLevelsFor turns the level into the
  // list that is cut for each rectangle.
  const std::vector<std::int32_t> levels = singleLevel_ ? std::vector<std::int32_t>{level} : CutLevelsFor(level);
  progress_.levels = static_cast<std::int32_t>(levels.size());
  for (std::size_t a = 0; a < areas.size() && result == 0 && !c_.cancelled(); ++a) {
    StartArea(progress_);
    // The cancel is tested at each level and not only at each rectangle, so a cancelled run does
    // not go on through the remaining levels.
    for (std::size_t i = 0; i < levels.size() && !c_.cancelled(); ++i) {
      progress_.levelIndex = static_cast<std::int32_t>(i);
      // The view is moved before each cut, at the scale read when the run began, so an earlier
      // step's move has no influence on it.
      CenterView(areas[a], levels[i], view_.scale);
      cutter_->CutArea(&areas[a], levels[i], notice_.c_str(), &ComponentMapRun::CutProgressCallback, this,
                       CutOptionFor(grid, levels[i]));
    }
  }
  // A cancel the page sent (command 11) stopped the cut too: the page
  // learns of it as of any other.
  if (c_.cancelled() && !stopSent_) Cancel();
  // The serializer answers whether it wrote the map (1) or not (0); the
  // size the page reports, and that command 2 weighs against the large-map
  // note, is the file's.
  std::int32_t finished = 0;
  // A cancelled run is finished too, as long as no error came first. Its answer of 0 is then not
  // taken as an error.
  if (result == 0) cutter_->FinishSerializer(&finished);
  if (result == 0 && !c_.cancelled() && finished == 0) result = kRunFileNotCreated;
  LONG written = 0;
  try {
    // The length can be read only while the file is open. The file is closed before Restore,
    // because Windows as a rule does not delete a file that is still open.
    written = static_cast<LONG>(file.GetLength());
    file.Close();
  } catch (const CFileException&) {
    // An earlier error is kept, since it tells more than the trouble with closing.
    if (result == 0) result = kRunFileNotCreated;
  }
  // Set before Restore, which deletes the file of any run that is not marked as finished.
  fileFinished_ = result == 0;
  c_.SendControl(kProgress, Variant::I4(0), Variant());
  EndProgress();
  if (size) *size = result == 0 ? written : 0;
  // Called here and not left to the destructor for two reasons: its error belongs in the result,
  // and the host is back in its old state before the file is queued.
  const LONG restored = Restore();
  if (result == 0) result = restored;
  // A cancelled run deleted its file: nothing to queue.
  if (result == 0 && queue && !c_.cancelled()) c_.hotSync().QueueForHotSync(path_.c_str());
  return result;
}

}  // namespace

// Answers 1 when the user wants to keep the file and 2 when it may be replaced. Run's switch and
// the route run's askOverwrite rely on these numbers.
int CheckOverwrite(IUnknown* framework, const std::string& path) {
  if (!ExportFileExists(path)) return 0;
  LONG answer = 0;
  if (!ShowMessage(framework, Formatted(RunString(IDS_REPLACE_FILE), path).c_str(), kWarningCaption,
                   kBoxYesNoExclamation, &answer))
    return 0;
  // Only a Yes replaces a file.
  return answer == kAnswerYes ? 2 : 1;
}

// The setting holds either a table's name or its number. A name is passed on as it is, a number is
// turned into a name by the host.
LONG GetFeatureTableName(IUnknown* framework, HandheldSettings& settings, std::string* name) {
  char value[kSettingsPathBytes] = {};
  if (settings.GetBitDepth(kSettingsCurrentDevice) == 1)
    settings.GetBWFeatureTable(value, kSettingsCurrentDevice);
  else
    settings.GetColorFeatureTable(value, kSettingsCurrentDevice);
  *name = value;
  // Only the first character decides. "12" is looked up as table 12, and a text such as "3tone"
  // counts as number 3, because atoi stops at the first character that is no digit.
  if (!std::isdigit(static_cast<unsigned char>(value[0]))) return 0;
  auto tables = HostInterface<IVantrel_FeatureTables>(framework, IID_IVantrel_FeatureTables);
  if (!tables) return kRunNoHost;
  BSTR text = nullptr;
  const HRESULT hr = tables->FeatureTables_GetName(std::atoi(value), &text);
  // Take runs even after a failure, so that a string the host may have set is freed. The name is
  // emptied afterwards.
  name->assign(Take(text));
  // A number the host has no table for names none: the cutter refuses it.
  if (FAILED(hr)) name->clear();
  return 0;
}

// Only S_OK counts: after any other answer, another success code included, the folder is taken as
// missing. The text is freed in either case.
std::string GetRoutingConnectivityPath(IUnknown* framework) {
  auto folders = HostInterface<IVantrel_DocumentFolders>(framework, IID_IVantrel_DocumentFolders);
  if (!folders) return {};
  BSTR folder = nullptr;
  const HRESULT hr = folders->DocumentFolders_Get(Text(host::kRoutingConnectivity), &folder);
  std::string out = Take(folder);
  return hr == S_OK ? out : std::string();
}

LONG RunComponentMapExport(CKelvoExport_Component& c, const std::string& name, LONG* size, bool sendAreaInfo,
                           bool queue) {
  // Set first, so that a run that returns early leaves 0 here and no old value.
  if (size) *size = 0;
  ComponentMapRun run(c, sendAreaInfo);
  return run.Run(name, queue, size);
}

LONG RunSingleLevelMapExport(CKelvoExport_Component& c, const std::string& name, LONG* size, bool sendAreaInfo,
                             bool queue) {
  if (size) *size = 0;
  ComponentMapRun run(c, sendAreaInfo, true);
  return run.Run(name, queue, size);
}

// Both refusals come before the selection grid is touched, so they have nothing to put back.
LONG ComponentExportMap(CKelvoExport_Component& c, const std::string& name, bool queue, LONG* size) {
  if (size) *size = 0;
  if (name.empty()) return kRunNoName;
  if (!CanExportMap(c.settings(), kSettingsCurrentDevice)) return kRunDeviceRefused;
  const bool sendAreaInfo = (c.settings().GetTypesMask() & kTypeWinCEMaps) != 0;
  // The cutter draws the host's map, and the selection grid's lines would
  // be cut into the handheld map with it: the grid is closed for the run.
  ztDataConnection* grid = c.dataConnections().Grid().Connection();
  std::uint8_t open = 1;
  // GetEnabled answers 0 for success. A grid read as open is closed and gets 1 again afterwards;
  // one read as closed gets its 0 back. One that could not be read is not closed, and is set to 1
  // after the run.
  const bool read = grid && grid->GetEnabled(&open) == 0;
  if (read && open) grid->SetEnabled(0);
  const LONG result = RunComponentMapExport(c, name, size, sendAreaInfo, queue);
  // Put back as it was; one whose state could not be read is left open.
  if (grid) grid->SetEnabled(read ? open : 1);
  return result;
}

namespace {

// The host's route line as the route run reads it.
bool ReadRouteLine(IVantrel_RouteLine* line, RouteLine* out) {
  // False is kept for a host call that failed. An inactive or empty route gives true with just its
  // flags filled in, and judging it is left to RunRouteExport.
  VARIANT_BOOL active = 0, data1 = 0, data2 = 0;
  line->RouteLine_IsActive(&active);
  line->RouteLine_HasData(1, &data1);
  line->RouteLine_HasData(2, &data2);
  out->active = active != VARIANT_FALSE;
  // One of the two kinds of data is enough.
  out->hasData = data1 != VARIANT_FALSE || data2 != VARIANT_FALSE;
  if (!out->active || !out->hasData) return true;
  LONG shape = 0, vias = 0, items = 0;
  if (FAILED(line->RouteLine_GetCounts(&shape, &vias, &items))) return false;
  LONG seconds = 0;
  line->RouteLine_GetTotals(&seconds, &out->km);
  out->totalSeconds = seconds;
  for (LONG i = 0; i < items; ++i) {
    RouteLineItem item;
    BSTR name = nullptr, text = nullptr;
    LONG itemSeconds = 0, classValue = 0, turn = 0;
    // A single item that cannot be read ends the whole reading, so the route run never gets a
    // route with a gap in it. The vias and shape points below follow the same rule.
    if (FAILED(line->RouteLine_GetItem(i, &name, &text, &itemSeconds, &item.km, &classValue, &turn, &item.at)))
      return false;
    item.name = Take(name);
    item.text = Take(text);
    item.seconds = itemSeconds;
    item.roadClass = classValue;
    item.turn = turn;
    out->items.push_back(std::move(item));
  }
  for (LONG i = 0; i < vias; ++i) {
    RouteLineVia via;
    BSTR name = nullptr;
    if (FAILED(line->RouteLine_GetVia(i, &name, &via.at))) return false;
    via.name = Take(name);
    out->vias.push_back(std::move(via));
  }
  for (LONG i = 0; i < shape; ++i) {
    geoPoint p{};
    if (FAILED(line->RouteLine_GetShapePoint(i, &p))) return false;
    out->shape.push_back(p);
  }
  return true;
}

}  // namespace

// Checks the name and the permitted types before it asks the host for anything. The host's route
// is copied into `line` first, so RunRouteExport works without host calls for the route itself.
LONG ComponentExportRoute(CKelvoExport_Component& c, const std::string& name, LONG* size) {
  if (size) *size = 0;
  if (name.empty()) return kRunNoName;
  if ((c.settings().GetTypesMask() & kTypeRoutes) == 0) return kRunRouteNotAllowed;
  IUnknown* framework = c.framework();
  auto object = HostInterface<IVantrel_RouteLine>(framework, IID_IVantrel_RouteLine);
  RouteLine line;
  // A host without a route line object is no error here. The route run is given a null pointer for
  // it and decides for itself.
  if (object && !ReadRouteLine(object.get(), &line)) return kRunHostInterface;
  auto window = HostInterface<IVantrel_Map2DView_Window>(framework, IID_IVantrel_Map2DView_Window);
  bool cursor = false;
  RouteRun run;
  run.name = name;
  run.hotsync = &c.hotSync();
  run.askOverwrite = [framework](const std::string& path) { return CheckOverwrite(framework, path); };
  // Passed as a callback, so that RunRouteExport chooses the moment for the wait cursor. It
  // captures local variables by reference and must not be kept beyond this function.
  run.waitCursor = [&] {
    if (window) cursor = SUCCEEDED(window->Map2DView_Window_SetCursor(LoadCursorW(nullptr, IDC_WAIT)));
  };
  std::int32_t written = 0;
  const LONG result = RunRouteExport(object ? &line : nullptr, c.settings(), run, &written);
  // `cursor` can become true only through `window`, so the pointer needs no further test.
  if (cursor) window->Map2DView_Window_SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  if (size) *size = written;
  return result;
}

// The checks are made with `queue` false as well, and then they are all that happens: the answer
// tells whether the file could be queued.
LONG ComponentQueueMapFile(CKelvoExport_Component& c, const std::string& name, bool queue) {
  if (name.empty()) return kRunNoName;
  if (c.framework() == nullptr) return kRunNoHost;
  if (c.operations().AreaCount(c) <= 0) return kRunNoArea;
  const std::string path = MakeExportPath(c.settings(), name);
  if (queue) c.hotSync().QueueForHotSync(path.c_str());
  return 0;
}

// Lists the newly exported file on the page. In grid mode it gets -1 as its number, because no
// area is added for it. In preview mode the rectangle becomes an area, and that area's index ties
// the page's entry to it.
void ComponentKeepExportedArea(CKelvoExport_Component& c, const std::string& name) {
  if (c.GridMode()) {
    // The page lists map files by their names less "-Map", as the saved
    // names come to it: the new file must match them.
    c.SendControl(kAddFile, Variant::NarrowText(StripMapSuffix(name)), Variant::I4(-1));
    return;
  }
  geoRect rect{};
  LONG level = 0;
  // Without a preview rectangle there is no area to keep, and the page is told nothing.
  if (!c.operations().PreviewArea(c, &rect, &level)) return;
  const CKelvoExport_DatData& area = c.areas().AddArea(rect, name.c_str(), nullptr);
  const LONG item = area.IndexValue();
  // On the map too, as an item of the preview's connection.
  c.AddAreaItem(area);
  c.SendControl(kAddFile, Variant::NarrowText(name), Variant::I4(item));
  // Sent after the entry was added, as the page is asked to select by the index it has just
  // received.
  c.SendControl(kSelectFile, Variant::I4(item), Variant());
}
