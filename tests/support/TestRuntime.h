#pragma once
// A headless runtime over a temporary data folder, for tests. Files written with WriteData land
// under <tmp>/data; the resource root is <tmp>/data/resources.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

private:
    TempDir dir_;
    std::filesystem::path data_;
    std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace test
