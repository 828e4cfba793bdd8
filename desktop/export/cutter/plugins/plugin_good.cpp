// A serializer plug-in for the cutter's tests: makes a recording serializer
// named "PluginRecorder" (or the name in QARN_TEST_PLUGIN_NAME).
#include <cstdlib>

#include "testing/recordserializer.h"

extern "C" __attribute__((visibility("default"))) CDSerializer* createSerializerClass() {
  const char* name = std::getenv("QARN_TEST_PLUGIN_NAME");
  return new testing_support::RecordingSerializer(name ? name : "PluginRecorder");
}
