/*
 * Turns JSON files into nested maps of locale, table and key, and answers text lookups from them.
 * LoadFolder feeds each file to LoadLocale or LoadCultures, which skip bad entries and keep the
 * rest. Get asks Find for the selected locale, then for the fallback, and Substitute fills the
 * placeholders of what came back. SelectLocale changes the state that Get reads and then tells the
 * listeners. Strings are looked up anew on each call, so text fetched before a change stays in the
 * old language until it is asked for again.
 */
#include "engine/loc/Localization.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"

namespace engine {

int Localization::LoadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        Log::Warning("Localization: no locale folder at " + folder);
        return 0;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            // The culture file also ends in .json, so without this branch it would be loaded as a
            // locale named "cultures".
            if (entry.path().filename() == kCulturesFile) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                LoadCultures(text.str(), entry.path().string());
                continue;
            }
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting makes the load order and the order of warnings
    // repeatable.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The stem is the locale code: "fr-FR.json" gives "fr-FR". Only files that parse to an
        // object are counted.
        if (LoadLocale(file.stem().string(), text.str(), file.string())) ++loaded;
    }
    return loaded;
}

bool Localization::LoadLocale(const std::string& locale, std::string_view jsonText,
                              const std::string& origin) {
    const std::string where = origin.empty() ? "locale " + locale : origin;
    nlohmann::json root;
    std::string error;
    if (!ParseJsonText(jsonText, root, error)) {
        Log::Warning("Localization: " + where + " " + error + "; skipped");
        return false;
    }
    if (!root.is_object()) {
        Log::Warning("Localization: " + where + " is not a JSON object of tables; skipped");
        return false;
    }
    // Built aside, so the early returns above leave a previously loaded version of this locale
    // untouched.
    Locale tables;
    for (const auto& [tableName, table] : root.items()) {
        if (!table.is_object()) {
            Log::Warning("Localization: " + where + ": table '" + tableName +
                         "' is not an object; skipped");
            continue;
        }
        Table& out = tables[tableName];
        for (const auto& [key, value] : table.items()) {
            if (!value.is_string()) {
                Log::Warning("Localization: " + where + ": " + tableName + "/" + key +
                             " is not a string; skipped");
                continue;
            }
            out[key] = value.get<std::string>();
        }
    }
    // Replaces the whole locale instead of merging: after a reload, keys absent from the new text
    // are gone, and pointers Find gave into the old tables are invalid.
    locales_[locale] = std::move(tables);
    return true;
}

bool Localization::LoadCultures(std::string_view jsonText, const std::string& origin) {
    nlohmann::json root;
    std::string error;
    if (!ParseJsonText(jsonText, root, error)) {
        Log::Warning("Localization: " + origin + " " + error + "; no culture names");
        return false;
    }
    if (!root.is_object()) {
        Log::Warning("Localization: " + origin + " is not a JSON object of cultures; no culture names");
        return false;
    }
    for (const auto& item : root.items()) {
        // Named references, not a structured binding: a lambda may not capture a binding in C++20.
        const std::string& code = item.key();
        const nlohmann::json& entry = item.value();
        const auto text = [&entry](const char* key) -> const nlohmann::json* {
            auto it = entry.find(key);
            return it != entry.end() && it->is_string() ? &*it : nullptr;
        };
        // Both names are required, and a name that is present but not a string counts as missing.
        if (!entry.is_object() || !text("english") || !text("native")) {
            Log::Warning("Localization: " + origin + ": culture '" + code +
                         "' needs the texts \"english\" and \"native\"; skipped");
            continue;
        }
        CultureInfo info;
        info.code = code;
        info.englishName = text("english")->get<std::string>();
        info.nativeName = text("native")->get<std::string>();
        // The marks are optional; without them the entry keeps the defaults of NumberMarks.
        if (const nlohmann::json* mark = text("decimalMark")) info.numberMarks.decimalMark = mark->get<std::string>();
        if (const nlohmann::json* mark = text("groupSeparator")) info.numberMarks.groupSeparator = mark->get<std::string>();
        // Entries are added one by one, so cultures from an earlier call stay unless this text
        // names them again.
        cultures_[code] = std::move(info);
    }
    return true;
}

const CultureInfo* Localization::FindCulture(const std::string& code) const {
    auto it = cultures_.find(code);
    return it == cultures_.end() ? nullptr : &it->second;
}

// The first variable that is set and not empty decides alone: with LC_ALL=C and LANG=fr_FR.UTF-8
// the result is empty, not "fr-FR".
std::string Localization::DeviceLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string code(value);
        // "fr_FR.UTF-8@euro" -> "fr-FR"
        code = code.substr(0, code.find_first_of(".@"));
        if (code == "C" || code == "POSIX" || code.empty()) return "";
        std::replace(code.begin(), code.end(), '_', '-');
        return code;
    }
    return "";
}

std::vector<std::string> Localization::AvailableLocales() const {
    std::vector<std::string> codes;
    for (const auto& [code, tables] : locales_) codes.push_back(code);
    return codes;
}

void Localization::SelectLocale(const std::string& locale) {
    std::string next = locale;
    if (!HasLocale(locale)) {
        Log::Warning("Localization: unknown locale '" + locale + "', using " +
                     kFallbackLocale);
        next = kFallbackLocale;
    }
    // Compared after the fallback, so asking for an unknown locale while English is selected warns
    // but calls no listener.
    if (next == selected_) return;
    // Set before the listeners run, so a Get inside one already reads the new locale.
    selected_ = next;
    // Walk a copy so a listener may add or remove listeners while it runs.
    auto snapshot = listeners_;
    for (const auto& [id, listener] : snapshot) {
        // A listener removed by an earlier one in this walk is still in the copy, and its owner
        // may be gone, so it must not be called. One added during the walk first hears the next
        // change.
        bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                      [id = id](const auto& l) { return l.first == id; });
        if (stillThere && listener) listener(selected_);
    }
}

int Localization::AddChangeListener(ChangeListener listener) {
    // Ids count up and are not reused after a removal, so removing the same id twice cannot hit
    // another listener.
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Localization::RemoveChangeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

const std::string* Localization::Find(const std::string& locale, const std::string& table,
                                      const std::string& key) const {
    auto l = locales_.find(locale);
    if (l == locales_.end()) return nullptr;
    auto t = l->second.find(table);
    if (t == l->second.end()) return nullptr;
    auto k = t->second.find(key);
    return k == t->second.end() ? nullptr : &k->second;
}

std::string Localization::Get(const std::string& table, const std::string& key) const {
    // An empty string in the table counts as found and is returned as it is, without trying the
    // fallback.
    if (const std::string* s = Find(selected_, table, key)) return *s;
    if (const std::string* s = Find(kFallbackLocale, table, key)) return *s;
    // The insertion succeeds only the first time for this combination, which keeps a text redrawn
    // every frame from flooding the log.
    if (warned_.emplace(selected_, table, key).second) {
        Log::Warning("Localization: missing string " + table + "/" + key + " in locale " +
                     selected_ + "; showing the key");
    }
    return key;
}

std::string Localization::Get(const std::string& table, const std::string& key,
                              const LocArguments& args) const {
    return Substitute(Get(table, key), args);
}

// Works in one pass from left to right and never rescans inserted values, so an argument
// containing "{0}" is shown literally. For example "{{{0}}}" with the argument 7 gives "{7}": the
// first pair becomes a brace, "{0}" becomes 7, and the last pair becomes a brace.
std::string Localization::Substitute(std::string_view text, const LocArguments& args) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        size_t close = text.find('}', i + 1);
        // An opening brace that is never closed ends the scan; the rest is copied unchanged.
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        std::string_view name = text.substr(i + 1, close - i - 1);
        const std::string* value = nullptr;
        bool numeric = !name.empty() && std::all_of(name.begin(), name.end(), [](char d) {
            return d >= '0' && d <= '9';
        });
        // At most five digits are read as a position, which keeps std::stoul within range. Longer
        // digit runs and the empty "{}" are looked up by name.
        if (numeric && name.size() < 6) {
            size_t index = std::stoul(std::string(name));
            if (index < args.indexed.size()) value = &args.indexed[index];
        } else {
            for (const auto& [n, v] : args.named) {
                // The loop does not stop at a match, so when a name was set twice the later value
                // wins.
                if (n == name) value = &v;
            }
        }
        if (value) {
            out += *value;
        } else {
            out.append(text.substr(i, close - i + 1));
        }
        // Continues from the closing brace, which the loop's increment then steps over.
        i = close;
    }
    return out;
}

}  // namespace engine
