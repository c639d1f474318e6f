// LeakSanitizer asks the program for its built-in suppressions: the test
// binary carries the ones of tests/lsan.supp, so a plain ctest run needs no
// LSAN_OPTIONS. fontconfig keeps what it scans for the process's lifetime,
// and libdbus the session bus connection SDL's X11 driver opens.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
