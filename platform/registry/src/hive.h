// One hive in memory and its text form.
//
// The text form, one item a line (LF; a CR before it is accepted):
//
//   qarn-registry 1
//   key ""
//   key "QarnHH\\Data"
//   value "ActiveMap" 1 text:"\\My Documents\\Sample-Map.pdb\u0000"
//   value "NumMapDirs" 4 hex:01000000
//
// The first line names the format. Each "key" line gives a key's full path
// below the hive's root, its parts separated by a backslash; the lines after
// it give its values: the name, the type as a decimal number, and the data,
// either as "text:" with a quoted run of 16-bit units (for an even number of
// bytes) or "hex:" with the bytes in order. Quoted texts hold printable ASCII
// but for the backslash and the double quote, which are written "\\" and
// "\"", and "\uXXXX" for any other 16-bit unit. Blank lines and lines that
// begin with "#" are skipped. Every key is written, empty ones too, parents
// before children; a key line for a key whose parents are not listed creates
// them. Anything else makes the whole file unparsable, as does a key more
// than kMaxKeyDepth levels below the root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// The deepest a key may lie below its hive's root. Every key line holds the
// key's full path, so the text grows with the square of the depth, and the
// hive is written whole at every change: a crafted hive one key thousands of
// levels deep took seconds for each value set (and the recursive writer
// could run out of stack). A deeper key is refused when created and makes a
// hive text unparsable.
constexpr std::size_t kMaxKeyDepth = 512;

struct Value {
  std::u16string name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

struct Key {
  std::u16string name;
  Key* parent = nullptr;  // null for the root
  bool deleted = false;   // set when the key is deleted while a handle holds it
  std::vector<std::shared_ptr<Key>> children;  // in creation order
  std::vector<Value> values;                   // in creation order

  Key* FindChild(std::u16string_view child) const;
  Value* FindValue(std::u16string_view value_name);
};

// The text form of a hive.
std::string WriteHive(const Key& root);
// Parses a hive's text form into a new root; null when the text is not a
// hive.
std::shared_ptr<Key> ReadHive(std::string_view text);

}  // namespace platform::registry
