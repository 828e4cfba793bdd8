// The host's map of one extract at one level, the framework over it, and a
// memory device context holding a 32-bit bitmap of the view's size: what a
// benchmark redraws as the program's map view. The benchmarks keep it for
// the process, so nothing here is released.
#pragma once

#include <memory>
#include <string>

#include "host/framework.h"
#include "host/host_object.h"
#include "host/import.h"
#include "platform/gdi.h"

namespace testing_support {

struct MapViewScene {
  // `folder` is the host's own; the view's top left corner is (0, 0). The
  // thread joins a COM apartment first, as the program's does.
  MapViewScene(const char* folder, const char* extract, int level, const RECT& view) : host(folder) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    host::ImportConfig config;
    if (!host.AddExtract(extract, config, &error)) return;
    host.map().SetMagnification(level);
    framework = std::make_unique<host::HostFramework>(host);
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(view.right, view.bottom, 1, 32, nullptr);
    SelectObject(dc, bitmap);
  }

  host::HostObject host;
  std::unique_ptr<host::HostFramework> framework;  // none when the extract did not load: see `error`
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  std::string error;
};

}  // namespace testing_support
