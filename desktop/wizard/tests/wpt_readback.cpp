// Reads waypoint files with the handheld's own parser, in a process of its
// own (the handheld's 16-bit route class and the wizard's 8-bit one never
// share one): for each file named, "y x name" or "unreadable".
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "waypoint/waypoint.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    WaypointRecord record;
    if (!WaypointParseBytes(bytes.data(), bytes.size(), &record)) {
      std::printf("unreadable\n");
      continue;
    }
    std::string name;
    for (const char16_t* c = record.name; *c; ++c) name += static_cast<char>(*c);
    std::printf("%u %u %s\n", record.y, record.x, name.c_str());
  }
  return 0;
}
