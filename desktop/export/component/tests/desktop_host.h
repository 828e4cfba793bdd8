// A fresh desktop root with the stand-in host in it, for the tests that
// load the export component: COM started on the thread, the desktop's
// registry (empty hives in the root), the host's framework made on first
// use.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "host/framework.h"
#include "platform/registry.h"
#include "testing/tempdir.h"

class DesktopHost : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
    platform::RegistryUnload();
  }
  // Derived fixtures let the framework go and check what they need first.
  void TearDown() override {
    framework_.reset();
    platform::RegistryUnload();
    platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
    CoUninitialize();
  }

  host::HostFramework& F() {
    if (!framework_) framework_ = std::make_unique<host::HostFramework>(host_);
    return *framework_;
  }

  // A text value (`name` null: the default) as the hive file holds it
  // (the hives are read afresh); none when the key or the value is missing.
  static std::optional<std::string> StoredText(HKEY root, const std::string& key, const char* name) {
    platform::RegistryUnload();
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != 0) return std::nullopt;
    char buffer[512] = {};
    DWORD size = sizeof buffer;
    const LONG r = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(k);
    if (r != 0) return std::nullopt;
    return std::string(buffer);
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
  host::HostObject host_{(dir_.path() / "connectivity").string()};
  std::unique_ptr<host::HostFramework> framework_;
};
