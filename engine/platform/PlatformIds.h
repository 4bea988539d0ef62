#pragma once
// Keys, ad unit ids, app tokens and installation ids of the outside services are private to the
// game's accounts: the log shows at most their last four characters, so a shared log file never
// carries one whole.

#include <string>
#include <string_view>

namespace engine {

// "…" followed by the last characters of `id`: four at most, and never more than half of it,
// so even a short id is not printed whole. "(none)" for an empty id.
std::string RedactId(std::string_view id);

}  // namespace engine
