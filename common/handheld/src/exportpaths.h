// Paths the export driver's writers build in the target folder.
#pragma once

#include <string>

// The folder, a "\" unless it ends in a separator, the name made safe
// (SafeFileName) and the extension.
std::string FolderFile(const char* folder, const std::string& name, const char* ext);
