#include "export/res/alt_export_page.h"
#include "export/res/export_page.h"
#include "export/res/resource.h"

// Made from the files of bitmaps/, icons/ and cursors/ by the build.
void AddKelvoExportImages(platform::ui::ResourceModule& module);

void AddKelvoExportResources(platform::ui::ResourceModule& module) {
  AddKelvoExportStrings(module);
  AddKelvoExportRunStrings(module);
  AddKelvoExportDialogs(module);
  // The export page's template and strings replace the empty frame 216.
  AddExportPageResources(module);
  AddAltExportPageStrings(module);
  AddKelvoExportImages(module);
}
