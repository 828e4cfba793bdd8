// The presenter's outside input: command-line words (the bytes split at
// NUL) through the option parser and the command line, and typed text
// (UTF-8, as SDL hands it) through the UTF-16 conversion, whose units must
// pair their surrogates and never outnumber the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "presenter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"prog"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  platform::present::Options options;
  std::string error;
  if (platform::present::ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error)) {
    (void)platform::present::CommandLine(options.words);
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }

  const std::string text(reinterpret_cast<const char*>(data), size);  // up to the first NUL
  const std::u16string units = platform::present::Utf16FromUtf8(text.c_str());
  if (units.size() > std::char_traits<char>::length(text.c_str())) std::abort();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) std::abort();
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      std::abort();
    }
  }
  return 0;
}
