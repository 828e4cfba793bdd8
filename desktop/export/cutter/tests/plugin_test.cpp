#include <gtest/gtest.h>

#include <filesystem>

#include "export/cutter.h"
#include "testing/tempdir.h"

namespace {

// The plug-ins are copied into a desktop folder and loaded by desktop path.
class Plugins : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "C" / "Plugins");
    for (const char* kind : {"good", "none", "null"}) {
      std::filesystem::copy_file(std::filesystem::path(QARN_PLUGIN_DIR) / (std::string("cutter_plugin_") + kind + ".sdx"),
                                 dir_.path() / "C" / "Plugins" / (std::string(kind) + ".sdx"));
    }
  }
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_{"QARN_DESKTOP_ROOT", dir_.str()};
};

TEST_F(Plugins, LoadRegisterAndUnload) {
  CDCutter cutter(0);
  ASSERT_TRUE(cutter.LoadSerializerPlugin("C:\\Plugins\\good", nullptr, false));
  CDSerializer* s = cutter.GetSerializer("PluginRecorder");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(platform::ModuleLoadCount("C:\\Plugins\\good.sdx"), 1);
  // The same name again: the new serializer is destroyed and the library
  // unloaded again.
  EXPECT_FALSE(cutter.LoadSerializerPlugin("C:\\Plugins\\good", nullptr, false));
  EXPECT_EQ(platform::ModuleLoadCount("C:\\Plugins\\good.sdx"), 1);
  EXPECT_EQ(cutter.GetSerializer("PluginRecorder"), s);
  EXPECT_TRUE(cutter.RemoveSerializer("PluginRecorder"));
  EXPECT_EQ(platform::ModuleLoadCount("C:\\Plugins\\good.sdx"), 0);
}

TEST_F(Plugins, RefusedLibraries) {
  CDCutter cutter(0);
  EXPECT_FALSE(cutter.LoadSerializerPlugin("C:\\Plugins\\none", nullptr, false));  // no factory
  EXPECT_EQ(platform::ModuleLoadCount("C:\\Plugins\\none.sdx"), 0);
  EXPECT_FALSE(cutter.LoadSerializerPlugin("C:\\Plugins\\null", nullptr, false));  // factory makes nothing
  EXPECT_EQ(platform::ModuleLoadCount("C:\\Plugins\\null.sdx"), 0);
  EXPECT_FALSE(cutter.LoadSerializerPlugin("C:\\Plugins\\missing", nullptr, false));
  EXPECT_FALSE(cutter.LoadSerializerPlugin(nullptr, nullptr, false));
  // A path that would not fit with ".sdx" is refused, not cut short.
  const std::string longPath = "C:\\Plugins\\" + std::string(4091 - 11, 'x');
  EXPECT_FALSE(cutter.LoadSerializerPlugin(longPath.c_str(), nullptr, false));
}

}  // namespace
