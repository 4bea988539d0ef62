#pragma once
// The loaders' fuzz targets: each takes one input (the bytes of a file or of a saved text) and
// runs it through the same path the game reads that kind of data with. An input may be anything;
// a target returns normally for every input, and a crash, a hang or a sanitizer report is a bug.
//
// Built two ways: with the compiler's fuzzing support (one binary per target, see
// LibFuzzerMain.cpp) and as a plain replay driver in the normal test build, which runs every
// committed corpus file through the same entry points (ReplayMain.cpp).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fuzz {

struct Target {
    const char* name;  // also the corpus folder: tests/fuzz/corpus/<name>/
    int (*run)(const uint8_t* data, size_t size);
};

// scene, template, asset, buildlist, loctable, remoteconfig, notifications, savedtime.
const std::vector<Target>& Targets();
// The target of that name, or null.
const Target* Find(std::string_view name);

}  // namespace fuzz
