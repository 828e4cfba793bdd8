// The presenter's command-line options and the program's command line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "presenter.h"

namespace platform::present {

bool ParseOptions(int argc, char** argv, Options* out, std::string* error) {
  *out = Options{};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i] ? argv[i] : "";
    if (a == "--screenshot") {
      if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
        *error = "--screenshot needs a file name";
        return false;
      }
      out->screenshot = argv[++i];
    } else if (a.rfind("--screenshot=", 0) == 0) {
      out->screenshot = a.substr(13);
      if (out->screenshot.empty()) {
        *error = "--screenshot needs a file name";
        return false;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      *error = "unknown option " + a;
      return false;
    } else {
      out->words.push_back(a);
    }
  }
  return true;
}

bool CanWrite(const std::string& path) {
  // A file that is there must be writable; otherwise one must be creatable,
  // and the probe goes again.
  if (::access(path.c_str(), F_OK) == 0) return ::access(path.c_str(), W_OK) == 0;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(path.c_str());
  return true;
}

std::u16string CommandLine(const std::vector<std::string>& words) {
  std::u16string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += u' ';
    // The program's 8-bit words widen byte by byte, as all 8-bit text here.
    for (unsigned char c : w) line += static_cast<char16_t>(c);
  }
  return line;
}

}  // namespace platform::present
