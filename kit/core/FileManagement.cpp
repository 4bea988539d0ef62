/*
 * Lists or counts the direct children of a folder, limited to the save folder and what lies below
 * it. The four public functions share one path: Resolve checks the folder, Names filters its
 * entries, and the counts are the size of that list. A refused folder is logged as an error and
 * gives an empty list or 0, the same result as an empty folder.
 */
#include "kit/core/FileManagement.h"

#include <filesystem>
#include <optional>

#include "engine/core/Application.h"
#include "engine/text/Format.h"
#include "kit/core/NorvoDebugger.h"

namespace fs = std::filesystem;

namespace NorvoKit::FileManagement {
namespace {

// The folder to list, or nothing when it lies outside the save folder.
std::optional<fs::path> Resolve(const std::string& path, bool pathIsRelative) {
    const std::string& saveDir = engine::Application::PersistentDataPath();
    // Without a save folder there is nothing to compare against, so every request falls through to
    // the refusal.
    if (!saveDir.empty()) {
        const fs::path root = fs::weakly_canonical(fs::absolute(saveDir));
        // Canonical form resolves ".." and symbolic links before the comparison, so "../other" is
        // judged by where it really leads. Joining as text keeps a relative path with a leading
        // slash under the save folder; the path operator / would let it replace the root.
        const fs::path folder = fs::weakly_canonical(pathIsRelative ? fs::path(saveDir + "/" + path) : fs::absolute(path));
        // Inside when the root is a prefix of the folder, component by component.
        auto r = root.begin();
        auto f = folder.begin();
        for (; r != root.end() && f != folder.end() && *r == *f; ++r, ++f) {}
        // A root written with a trailing slash ends in an empty component. For "/save/" and
        // "/save/a" the walk stops at "" against "a", and the second test still accepts it.
        // Comparing components rather than text keeps "/save2" outside "/save".
        bool inside = r == root.end() || (std::next(r) == root.end() && r->empty());
        if (inside) return folder;
    }
    NorvoDebugger::Log("File Management",
                       engine::Format("The folder \"{0}\" is refused: only folders inside the save folder can be listed.",
                                      path),
                       NorvoDebugger::LogType::Error);
    return std::nullopt;
}

bool IsMeta(const fs::path& p) {
    const std::string name = p.filename().string();
    // The size test comes first because the unsigned subtraction would wrap for names shorter than
    // five characters.
    return name.size() >= 5 && name.compare(name.size() - 5, 5, ".meta") == 0;
}

std::vector<std::string> Names(const std::string& path, bool pathIsRelative, bool folders, bool includeMetaFiles) {
    std::vector<std::string> out;
    auto folder = Resolve(path, pathIsRelative);
    if (!folder) return out;
    // Not recursive, and the order of entries is unspecified, so callers needing a fixed order
    // must sort. The iterator throws when the folder cannot be opened, for instance when it does
    // not exist.
    for (const fs::directory_entry& e : fs::directory_iterator(*folder)) {
        if (folders ? !e.is_directory() : !e.is_regular_file()) continue;
        // The .meta filter touches files only; a folder with such a name is still listed.
        if (!folders && !includeMetaFiles && IsMeta(e.path())) continue;
        out.push_back(e.path().filename().string());
    }
    return out;
}

}  // namespace

int FileManagement::GetFoldersCountInDirectory(const std::string& path, bool pathIsRelative) {
    return static_cast<int>(Names(path, pathIsRelative, true, false).size());
}

int FileManagement::GetFilesCountInDirectory(const std::string& path, bool pathIsRelative, bool includeMetaFiles) {
    return static_cast<int>(Names(path, pathIsRelative, false, includeMetaFiles).size());
}

std::vector<std::string> FileManagement::GetFolderNamesInDirectory(const std::string& path, bool pathIsRelative) {
    return Names(path, pathIsRelative, true, false);
}

std::vector<std::string> FileManagement::GetFileNamesInDirectory(const std::string& path, bool pathIsRelative,
                                                                 bool includeMetaFiles) {
    return Names(path, pathIsRelative, false, includeMetaFiles);
}

}  // namespace NorvoKit::FileManagement
