// The description of a serial port from the machine's active-driver keys.
#include <string>
#include <vector>

#include "settings/settings.h"
#include "values.h"

namespace qarnhh {
namespace {

constexpr std::size_t kNameChars = 16;  // "Name" as read, with its zero
constexpr std::size_t kKeyChars = 40;   // "Key" as read, with its zero
// "Drivers\BuiltIn\" before a built-in driver's own name.
constexpr std::size_t kBuiltInPrefix = 16;

// Reads a string value into a field of `cap` characters; an empty text when
// the value cannot be read.
bool ReadField(HKEY key, const char16_t* name, std::size_t cap, std::u16string* out) {
  std::vector<char16_t> units;
  if (!ReadUnits(key, name, &units)) return false;
  std::vector<char16_t> field(cap);
  CopyText(field.data(), cap, std::u16string_view(units.data(), units.size()));
  *out = field.data();
  return true;
}

}  // namespace

std::int32_t SerialPortDescribe(std::int32_t port, char16_t* text) {
  if (!text) return 0;
  for (int n = 0; n <= 31; ++n) {
    const char16_t digits[] = {static_cast<char16_t>(u'0' + n / 10),
                               static_cast<char16_t>(u'0' + n % 10), 0};
    const std::u16string path = std::u16string(u"Drivers\\Active\\") + digits;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
      continue;
    std::u16string name;
    bool match = false;
    if (ReadField(key, u"Name", kNameChars, &name) && name.compare(0, 3, u"COM") == 0) {
      const std::u16string_view number = std::u16string_view(name).substr(3, port < 10 ? 1 : 2);
      match = WideToInt(number) == port;
    }
    if (!match) {
      RegCloseKey(key);
      continue;
    }
    std::u16string driver;
    const bool read = ReadField(key, u"Key", kKeyChars, &driver);
    RegCloseKey(key);
    if (!read) return 0;
    std::u16string description;
    if (driver.find(u"BuiltIn") != std::u16string::npos)
      description = driver.size() > kBuiltInPrefix ? driver.substr(kBuiltInPrefix) : u"";
    else
      description = u"Added device";
    CopyText(text, kPortDescriptionChars, description);
    return 1;
  }
  return 1;
}

}  // namespace qarnhh
