#pragma once
// The system clipboard. With a window open the text goes to the desktop's clipboard; headless it
// is kept in the process so tests and tools can read it back.

#include <string>

namespace engine {

class Clipboard {
public:
    static void SetText(const std::string& text);
    static std::string GetText();
};

}  // namespace engine
