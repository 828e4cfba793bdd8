// The export page's texts made from what the user and the registry give
// (the folder, the map name, saved files' names) and the component's
// figures: kept apart from the windows so they can be checked against any
// input.
#pragma once

#include <cstdint>
#include <string>

// The longest name the page reads from its name field, and the longest a
// map name may be (the run cuts a longer one).
inline constexpr std::size_t kNameFieldLimit = 31;
inline constexpr std::size_t kMapNameCut = 27;
// Names of this length or more are refused.
inline constexpr std::size_t kNameRefusedLength = 29;

// `text` behind the folder line (`folderFormat` with the folder for its
// "%s"), or `text` alone without a folder.
std::string InformationText(const std::string& folderFormat, const std::string& folder, const std::string& text);
// A written file's sentence: `format` ("... '%s' ... %s ... %d KB.") with
// the name, the folder and size / 1000 + 1 (unsigned) KB.
std::string WrittenText(const std::string& format, const std::string& name, const std::string& folder,
                        std::int32_t size);
// The map name of a run from the name field's text: at most
// kNameFieldLimit characters, kMapNameCut when a map is exported.
std::string RunName(const std::string& field, bool mapChecked);
// Whether the run takes the name (1 to kNameRefusedLength - 1 characters).
bool NameAccepted(const std::string& name);
// A saved area's name as the saved-file list shows it: a last "-Map" (any
// case) dropped.
std::string ListedName(const std::string& area);
bool SameNameIgnoringCase(const std::string& a, const std::string& b);
// The area-size text: the caption, a blank and " %s x %s" with both
// distances (km) in the unit system.
std::string AreaSizeText(const std::string& caption, double widthKm, double heightKm, int unitSystem);
// printf into a string of the length it needs (formats of the module's
// own string table only).
std::string FormatPageText(const char* format, ...) __attribute__((format(printf, 1, 2)));
