#pragma once
// One fuzz target per source file under tests/<folder>/fuzz/:
//
//     #include "support/FuzzTarget.h"
//     ZRN_FUZZ_TARGET(XmlReaderFuzz) { ...parse data/size...; return 0; }
//
// The name is the file's base name; its seed corpus is tests/<folder>/fuzz/corpus/<name>/.
// In the fuzz build (clang, libFuzzer) the macro defines LLVMFuzzerTestOneInput, one program
// per target. In the test build the targets of a folder share one program that runs a target
// over the files of its corpus once (a regression check that CTest runs).
#include <cstddef>
#include <cstdint>

#if defined(ZRN_FUZZ_LIBFUZZER)
#define ZRN_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
namespace zrn_fuzz {
using TargetFunction = int (*)(const uint8_t* data, size_t size);
struct Registration {
    Registration(const char* name, TargetFunction function);
};
}  // namespace zrn_fuzz
#define ZRN_FUZZ_TARGET(name)                                                              \
    static int ZrnFuzzTarget_##name(const uint8_t* data, size_t size);                    \
    static const zrn_fuzz::Registration zrnFuzzRegistration_##name(#name, ZrnFuzzTarget_##name); \
    static int ZrnFuzzTarget_##name(const uint8_t* data, size_t size)
#endif
