#pragma once
// FileManagement: lists and counts the direct entries of a folder inside the game's save folder.
// A relative path is taken from the save folder; any path that leaves it is refused with an error
// and gives no entries. A folder that does not exist raises the file system's error.

#include <string>
#include <vector>

namespace NorvoKit::FileManagement {

class FileManagement {
public:
    static int GetFoldersCountInDirectory(const std::string& path, bool pathIsRelative);
    // Files whose name ends in ".meta" count only with includeMetaFiles.
    static int GetFilesCountInDirectory(const std::string& path, bool pathIsRelative, bool includeMetaFiles);
    static std::vector<std::string> GetFolderNamesInDirectory(const std::string& path, bool pathIsRelative);
    static std::vector<std::string> GetFileNamesInDirectory(const std::string& path, bool pathIsRelative,
                                                            bool includeMetaFiles);
};

}  // namespace NorvoKit::FileManagement
