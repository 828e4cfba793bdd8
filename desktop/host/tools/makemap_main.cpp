// qarn_makemap: a street map for QarnHH from an OpenStreetMap extract.
//
//   qarn_makemap EXTRACT OUT.pdb [--levels L,...] [--no-roads]
//
// Imports the extract into the desktop host, cuts its area (the extract's
// bounds widened so every road node lies inside) at the levels (10 and 12 by
// default) into the second map serializer with the road network, and writes
// OUT.pdb. Plain file paths: the desktop root is pointed at a folder of its
// own for the run, with the output's folder as drive C.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/host_object.h"
#include "makemap.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s EXTRACT OUT.pdb [--levels L,...] [--no-roads]\n", argv[0]);
    return 2;
  }
  makemap::Options options;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-roads") == 0) {
      options.roads = false;
    } else if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
      options.levels.clear();
      for (const char* p = argv[++i]; *p;) {
        char* end = nullptr;
        const long level = std::strtol(p, &end, 10);
        if (end == p || level < 1 || level > 20) {
          std::fprintf(stderr, "bad level list %s\n", argv[i]);
          return 2;
        }
        options.levels.push_back(static_cast<int>(level));
        p = *end == ',' ? end + 1 : end;
      }
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  std::error_code ec;
  const fs::path extract = fs::absolute(argv[1], ec);
  fs::path out = fs::absolute(argv[2], ec);
  if (out.extension() != ".pdb") out += ".pdb";
  fs::create_directories(out.parent_path(), ec);

  // The run's desktop root: C is the output's folder, D holds the routing
  // connectivity folder.
  char pattern[] = "/tmp/qarn_makemap.XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = pattern;
  fs::create_directory_symlink(out.parent_path(), root / "C", ec);
  fs::create_directories(root / "D", ec);
  if (ec) {
    std::fprintf(stderr, "cannot prepare %s: %s\n", root.c_str(), ec.message().c_str());
    return 1;
  }
  setenv("QARN_DESKTOP_ROOT", root.c_str(), 1);

  int code = 0;
  {
    host::HostObject host((root / "D" / "conn").string());
    std::string error;
    if (!host.AddExtract(extract.string(), {}, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      code = 1;
    } else {
      const makemap::Made made = makemap::ExportMap(host, "C:\\" + out.filename().string(), options);
      if (made.result != 0) {
        std::fprintf(stderr, "the export failed (%d)\n", made.result);
        code = 1;
      } else {
        std::printf("wrote %s\n%s\n", out.c_str(), makemap::kAttribution);
      }
    }
  }
  fs::remove_all(root, ec);
  return code;
}
