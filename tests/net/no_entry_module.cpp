// A shared library that is not a network module: it loads, but has no entry point.
extern "C" __attribute__((visibility("default"))) int dicefuse_something_else() { return 1; }
