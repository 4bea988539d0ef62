#pragma once
// A headless runtime over a temporary data folder, for tests. Files written with WriteData land
// under <tmp>/data; the resource root is <tmp>/data/resources.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"

namespace test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class TestRuntime {
public:
    TestRuntime();
    ~TestRuntime();
    engine::Runtime& Rt() { return *runtime_; }
    engine::World& World() { return runtime_->GetWorld(); }
    const std::filesystem::path& DataDir() const { return data_; }
    // Writes a file under the data folder (folders are created).
    void WriteData(const std::string& relativePath, const std::string& text);
    void WriteResource(const std::string& relativePath, const std::string& text) {
        WriteData("resources/" + relativePath, text);
    }
    void Frames(int n) { runtime_->RunFrames(n); }
    // Runs frames until `done` holds, at most `limit` frames; true when it held.
    bool RunUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    std::filesystem::path SaveDir() const { return data_.parent_path() / "save"; }
    // The lines of a text file (the services' JSON-lines logs).
    static std::vector<std::string> Lines(const std::filesystem::path& file) {
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

private:
    TempDir dir_;
    std::filesystem::path data_;
    std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace test
