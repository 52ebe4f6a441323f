// Linked into the test programs that run Qt's widgets. Qt's D-Bus thread keeps its session-bus
// connection (a read buffer of libdbus) to the end of the process, and the font configuration
// keeps its caches: both belong to the system's libraries and are left to the process's end by
// design, so LeakSanitizer is told to pass over allocations made inside those two libraries.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n";
}
