/*
 * Masks ids for logs: six characters show three, twenty show four, one shows none.
 */
#include "engine/platform/PlatformIds.h"

#include <algorithm>

namespace engine {

std::string RedactId(std::string_view id) {
    if (id.empty()) return "(none)";
    size_t shown = std::min<size_t>(4, id.size() / 2);
    return "…" + std::string(id.substr(id.size() - shown));
}

}  // namespace engine
