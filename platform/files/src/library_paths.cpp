// Libraries loaded from disk (serializer plug-ins) are named by desktop or
// handheld paths like any other file: the loader maps them here.
#include "platform/files.h"
#include "platform/module.h"
#include "platform/wtext.h"

namespace {

std::string MapLibraryPath(std::string_view path) { return platform::MapPath(platform::Widen(path)); }

const bool g_installed = (platform::SetModulePathMapper(&MapLibraryPath), true);

}  // namespace
