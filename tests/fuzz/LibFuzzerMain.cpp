// The entry point of one fuzz target built with the compiler's fuzzing support; the target is
// chosen at build time (ARENA_FUZZ_TARGET).
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Target* target = [] {
        const fuzz::Target* t = fuzz::Find(ARENA_FUZZ_TARGET);
        if (!t) {
            std::fprintf(stderr, "no fuzz target named %s\n", ARENA_FUZZ_TARGET);
            std::abort();
        }
        return t;
    }();
    return target->run(data, size);
}
