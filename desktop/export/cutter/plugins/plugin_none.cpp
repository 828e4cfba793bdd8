// A plug-in library that exports no serializer factory.
extern "C" __attribute__((visibility("default"))) int somethingElse() { return 1; }
