// Replays the committed corpus through every fuzz target: `fuzz_replay <corpus folder>` runs each
// file of <corpus>/<target>/ through that target. Built with the normal compiler in the test
// build, so CI replays every corpus file (the regression cases among them) under the sanitizers.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_replay <corpus folder>\n");
        return 2;
    }
    const fs::path corpus = argv[1];
    int total = 0;
    for (const fuzz::Target& target : fuzz::Targets()) {
        const fs::path folder = corpus / target.name;
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
        if (files.empty()) {
            std::fprintf(stderr, "fuzz_replay: no corpus for %s in %s\n", target.name, folder.c_str());
            return 1;
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++total;
        }
        std::printf("fuzz_replay: %s: %zu inputs\n", target.name, files.size());
    }
    std::printf("fuzz_replay: %d inputs, no crash\n", total);
    return 0;
}
