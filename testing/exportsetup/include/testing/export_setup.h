// The export component's surroundings for programs that run it outside a
// test fixture: the benchmarks and the fuzz targets. They have no test
// framework to report to, so a step that fails aborts the program.
#pragma once

#include <filesystem>

#include "component/component.h"
#include "host/framework.h"
#include "testing/tempdir.h"

namespace testing_support {

// A desktop root in a fresh temporary folder, named by QARN_DESKTOP_ROOT
// while the object lives; the thread in a COM apartment, and the registry
// the desktop machine's, read anew from this root.
class DesktopRoot {
 public:
  DesktopRoot();
  const std::filesystem::path& path() const { return dir_.path(); }
  std::string str() const { return dir_.str(); }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

// The desktop root of a program whose world lives as long as the process
// (a fuzz target): made at the first call and never destroyed; its folder
// is removed at exit.
DesktopRoot& ProcessDesktopRoot();

// The current device a Palm OS 2.0 handheld whose cut maps go to "C:\Maps"
// (the folder made under `root`).
void UsePalmMapsFolder(const DesktopRoot& root);

// The export component's classes registered from this program as the
// module's registration writes them: the ProgIDs in the registry, a class
// factory for each class with COM, so that a host loads the component by
// its ProgID.
void RegisterExportClasses();

// The export component `framework` loads by its ProgID, and its cookie.
CKelvoExport_Component& LoadExportComponent(host::HostFramework& framework, SHORT* cookie);

// An export component made alone (no host) over ProcessDesktopRoot(),
// asked for `iid`; the caller holds the reference.
void* MakeLoneExportComponent(REFIID iid);

// One lone component per program and interface, made at the first call
// and never destroyed (the fuzz targets' world).
template <class Interface>
Interface& LoneExportComponent(REFIID iid) {
  static Interface* made = static_cast<Interface*>(MakeLoneExportComponent(iid));
  return *made;
}

}  // namespace testing_support
