// Linked into the GL test executable of a sanitizer build. Mesa's software renderer loads and
// unloads its driver at run time, which leaves allocations leak checking cannot attribute, and its
// worker threads can crash the leak checker at exit; these tests keep address and
// undefined-behaviour checking without leak checking.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
