/*
 * Builds a headless engine runtime over a uniquely named temporary folder and removes both
 * afterwards.
 */
#include "support/TestRuntime.h"

#include <atomic>
#include <unistd.h>

#include "engine/core/Application.h"

namespace test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart, the counter keeps folders within one
    // process apart.
    path_ = std::filesystem::temp_directory_path() /
            ("arena-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestRuntime::TestRuntime() : data_(dir_.Path() / "data") {
    std::filesystem::create_directories(data_ / "resources");
    engine::RuntimeOptions o;
    o.dataDir = data_.string();
    o.saveDir = (dir_.Path() / "save").string();
    std::filesystem::create_directories(o.saveDir);
    runtime_ = std::make_unique<engine::Runtime>(o);
}

TestRuntime::~TestRuntime() {
    // Reset by hand so the runtime is gone before ResetForTests runs.
    runtime_.reset();
    engine::Application::ResetForTests();
}

void TestRuntime::WriteData(const std::string& relativePath, const std::string& text) {
    auto p = data_ / relativePath;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace test
