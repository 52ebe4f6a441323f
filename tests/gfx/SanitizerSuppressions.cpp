// Suppressions of the sanitizers for this test program, for findings inside system libraries that
// are not ours to mend.
//
// LeakSanitizer: fontconfig keeps its patterns and interned names behind offset-encoded pointers,
// which the leak checker cannot follow, so what fontconfig still holds at exit looks lost; the
// toolkit's accessibility bridge leaves a D-Bus message buffer behind at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
