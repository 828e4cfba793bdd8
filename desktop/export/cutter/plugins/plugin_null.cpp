// A plug-in whose factory makes nothing.
class CDSerializer;
extern "C" __attribute__((visibility("default"))) CDSerializer* createSerializerClass() { return nullptr; }
