// Suppressions of the sanitizers for this test program, for findings inside system libraries that
// are not ours to mend.
//
// LeakSanitizer: fontconfig keeps its patterns and interned names behind offset-encoded pointers,
// which the leak checker cannot follow, so what fontconfig still holds at exit looks lost; the
// toolkit's accessibility bridge leaves a D-Bus message buffer behind at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

// ThreadSanitizer: the software OpenGL driver hands its fences between its rasteriser threads and
// the thread that draws with checks the sanitizer cannot see (the driver is not instrumented), so
// a fence destroyed by a context that moved to another thread looks like a race with the
// rasteriser that signalled it.
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\n"; }
