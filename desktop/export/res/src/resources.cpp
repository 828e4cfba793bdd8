#include "export/res/resource.h"

// Made from the files of bitmaps/, icons/ and cursors/ by the build.
void AddKelvoExportImages(platform::ui::ResourceModule& module);
// The pages' own template files (src/export_page*.cpp), found by the build.
void AddKelvoExportPageTemplates(platform::ui::ResourceModule& module);

void AddKelvoExportResources(platform::ui::ResourceModule& module) {
  AddKelvoExportStrings(module);
  AddKelvoExportDialogs(module);
  AddKelvoExportPageTemplates(module);
  AddKelvoExportImages(module);
}
