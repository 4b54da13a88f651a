// A tiny library the loading tests open.
extern "C" __attribute__((visibility("default"))) int probe_answer() { return 42; }
