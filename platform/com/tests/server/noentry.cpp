// A library that loads but offers no class: it has no DllGetClassObject.
extern "C" int TestNoEntry() { return 1; }
