// A handheld root for the demo and the start-screen pictures: the sample
// town, searchable by Find, as "\My Documents\Sample-Map.pdb", a road route
// across it as "\My Documents\Sample-Route.rte" (the names the settings fall
// back to), and the help pages in "\Windows".
#pragma once

#include <filesystem>
#include <string>

namespace qarnhh_demo {

// Writes the files under `root` (made when missing); the help pages are
// copied from `helpDir` when it names a folder. Points the handheld root at
// `root` for the rest of the process. Returns an error text, empty on
// success.
std::string PrepareRoot(const std::filesystem::path& root, const std::filesystem::path& helpDir);

}  // namespace qarnhh_demo
