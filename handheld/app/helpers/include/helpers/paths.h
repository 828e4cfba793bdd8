// File-name helpers of the handheld program: parts of a path, a valid file
// name from any text, and a file name that is not taken yet.
//
// Paths are the handheld's ("\My Documents\Maps\x.pdb"). Every output is a
// buffer of kPathChars (260) characters; no helper writes more, cutting a
// longer result to 259 characters and its zero. Null inputs count as empty
// texts; null outputs are left alone.
#pragma once

#include <cstdint>

namespace qarnhh {

inline constexpr int kPathChars = 260;

// The path up to its last backslash, without it; a single backslash when it
// has none.
void PathGetFolder(const char16_t* path, char16_t* out);

// Up to 3 characters after the last "." of the file name (a dot in a folder
// name is no extension). Returns 1, or 0 with an empty text when the file
// name has no ".".
std::int32_t PathGetExtension(const char16_t* path, char16_t* out);

// The text after the last backslash, or the whole path.
void PathGetFileName(const char16_t* path, char16_t* out);
// The same part, within `path` itself (null for a null path).
const char16_t* PathGetFileName(const char16_t* path);

// The file name without the part from its last "." on; an empty text for a
// null path.
void PathGetBaseName(const char16_t* path, char16_t* out);

// A copy of `name` that can be a file name: when it holds a vertical bar it
// ends before the character that precedes the first bar (so a leading bar
// leaves nothing), then each \ / : * ? " < > becomes an underscore.
void MakeValidFileName(const char16_t* name, char16_t* out);

// "<folder>\<base><extension>", or when that exists the first of
// "<folder>\<base>1<extension>" to "<folder>\<base>998<extension>" that does
// not; when all of them exist, the plain name.
void MakeUniqueFileName(char16_t* out, const char16_t* folder, const char16_t* base,
                        const char16_t* extension);

}  // namespace qarnhh
