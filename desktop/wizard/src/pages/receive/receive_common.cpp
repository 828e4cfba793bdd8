// The name a handheld's file is shown by on the receive pages.
#include "receive_common.h"

namespace wizard {

std::string ShownFileName(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  // A leading dot starts a name, not an extension.
  if (dot == std::string::npos || dot == 0 || file.find_first_of(" \\", dot) != std::string::npos) return file;
  return file.substr(0, dot);
}

}  // namespace wizard
