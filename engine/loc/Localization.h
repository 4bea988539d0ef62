#pragma once
// Localization: the game's strings in every locale it ships, read from JSON tables in a folder
// (data/loc/<locale>.json, each mapping table name -> key -> string), and the one selected
// locale that every text on screen follows. Selecting a locale raises the change event so
// localized texts refresh. A string missing from the selected locale comes from English; one
// missing from English too is shown as its key, with a warning logged once per locale, table
// and key. Arguments are written "{0}", "{1}" (by position) or "{name}" (by name); "{{" and
// "}}" stand for literal braces, and a placeholder with no matching argument stays as written.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/text/Format.h"

namespace engine {

// What the game knows of a locale's culture: its names in English and in its own language, and
// the marks it writes numbers with.
struct CultureInfo {
    std::string code;         // "fr-FR"
    std::string englishName;  // "French (France)"
    std::string nativeName;   // "français (France)"
    NumberMarks numberMarks;
};

// The arguments of one localized string: positional values for "{0}" and named values for
// "{name}".
struct LocArguments {
    std::vector<std::string> indexed;
    std::vector<std::pair<std::string, std::string>> named;

    LocArguments& Add(std::string value) {
        indexed.push_back(std::move(value));
        return *this;
    }
    LocArguments& Set(std::string name, std::string value) {
        named.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

class Localization {
public:
    using ChangeListener = std::function<void(const std::string& locale)>;
    static constexpr const char* kFallbackLocale = "en";

    static constexpr const char* kCulturesFile = "cultures.json";

    // Loads every <locale>.json in the folder (the file name is the locale code) and the culture
    // names of its cultures.json. Returns the number of locales loaded; a bad file is reported
    // with its path and skipped.
    int LoadFolder(const std::string& folder);
    // Reads culture names: {"fr-FR": {"english": "...", "native": "...", "decimalMark": ",",
    // "groupSeparator": " "}, ...}; a bad entry is reported and skipped. False when the text is
    // not a JSON object.
    bool LoadCultures(std::string_view jsonText, const std::string& origin = "cultures");
    // The culture of a locale code; null when the code names no known culture.
    const CultureInfo* FindCulture(const std::string& code) const;
    // The device's language as a locale code ("fr-FR" from LANG=fr_FR.UTF-8), read from
    // LC_ALL, LC_MESSAGES and LANG in that order; empty when none is set (or "C"/"POSIX").
    static std::string DeviceLocale();
    // Adds or replaces one locale from JSON text; `origin` names it in messages. False on error.
    bool LoadLocale(const std::string& locale, std::string_view jsonText,
                    const std::string& origin = "");

    // Locale codes available, sorted.
    std::vector<std::string> AvailableLocales() const;
    bool HasLocale(const std::string& locale) const { return locales_.count(locale) != 0; }

    // The selected locale ("en" until one is selected).
    const std::string& SelectedLocale() const { return selected_; }
    // Selects a locale; an unknown one warns and selects English. Listeners hear about it only
    // when the selection actually changes.
    void SelectLocale(const std::string& locale);

    // Adds a listener to the locale change event; returns an id for RemoveChangeListener.
    int AddChangeListener(ChangeListener listener);
    void RemoveChangeListener(int id);

    // The string for table/key in the selected locale, with the fallbacks described above.
    std::string Get(const std::string& table, const std::string& key) const;
    // The same with its placeholders filled from the arguments.
    std::string Get(const std::string& table, const std::string& key,
                    const LocArguments& args) const;
    // Positional shorthand: Format("Hud", "Wave", 3, "Boss") fills {0} and {1}.
    template <typename... Args>
    std::string Format(const std::string& table, const std::string& key, Args&&... args) const {
        LocArguments a;
        (a.Add(ToText(std::forward<Args>(args))), ...);
        return Get(table, key, a);
    }

    // Fills placeholders in any text (used by Get; exposed for texts that are not in tables).
    static std::string Substitute(std::string_view text, const LocArguments& args);

private:
    using Table = std::map<std::string, std::string, std::less<>>;
    using Locale = std::map<std::string, Table, std::less<>>;

    static std::string ToText(const std::string& s) { return s; }
    static std::string ToText(const char* s) { return s; }
    static std::string ToText(std::string_view s) { return std::string(s); }
    template <typename T>
    static std::string ToText(const T& v) {
        return std::to_string(v);
    }
    const std::string* Find(const std::string& locale, const std::string& table,
                            const std::string& key) const;

    std::map<std::string, Locale> locales_;
    std::map<std::string, CultureInfo, std::less<>> cultures_;
    std::string selected_ = kFallbackLocale;
    std::vector<std::pair<int, ChangeListener>> listeners_;
    int nextListener_ = 1;
    mutable std::set<std::tuple<std::string, std::string, std::string>> warned_;
};

}  // namespace engine
