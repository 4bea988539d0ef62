/*
 * Checks string lookup, text substitution, locale switching, culture names and the reading of the
 * device locale. Tables are loaded per locale from JSON text, a locale is selected, and Get or
 * Format then looks up a table and key, falling back to English and finally to the key itself. Bad
 * data does not stop a load: the broken part is skipped with a warning, which the tests read back
 * through LogCapture. One test changes process-wide environment variables and puts them back at
 * its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/loc/Localization.h"

namespace engine {
namespace {

// Gives each test a fresh Localization with two small locales. French lacks OnlyEnglish on
// purpose, so that the fallback can be seen.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT stops the setup at the first failed load, and the test body is then not run.
        ASSERT_TRUE(loc.LoadLocale("en", R"({"Hud": {"Wave": "Wave {0} of {1}", "Hello": "Hello {name}",
                                          "OnlyEnglish": "English only"}})"));
        ASSERT_TRUE(loc.LoadLocale("fr", R"({"Hud": {"Wave": "Vague {0} sur {1}", "Hello": "Bonjour {name}"}})"));
    }
    Localization loc;
};

TEST_F(LocalizationTest, MissingStringsFallBackToEnglishThenToTheKey) {
    LogCapture log;
    loc.SelectLocale("fr");
    // French has no such key, so the English text is used. This adds no warning: the count of 1
    // below belongs to Nowhere.
    EXPECT_EQ(loc.Get("Hud", "OnlyEnglish"), "English only");
    EXPECT_EQ(loc.Get("Hud", "Nowhere"), "Nowhere");
    // The same lookup is repeated to show that the warning is given once, which keeps a string
    // drawn every frame from flooding the log.
    EXPECT_EQ(loc.Get("Hud", "Nowhere"), "Nowhere");
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);  // once per missing string
    EXPECT_EQ(log.Entries()[0].message, "Localization: missing string Hud/Nowhere in locale fr; showing the key");
    EXPECT_EQ(loc.Get("NoTable", "Key"), "Key");
}

TEST_F(LocalizationTest, SwitchingLocaleRaisesTheChangeEventOnce) {
    std::vector<std::string> heard;
    int id = loc.AddChangeListener([&](const std::string& l) { heard.push_back(l); });
    // No locale has been selected yet, and the text comes out in English.
    EXPECT_EQ(loc.Format("Hud", "Wave", 2, 5), "Wave 2 of 5");
    loc.SelectLocale("fr");
    loc.SelectLocale("fr");  // no change, no event
    EXPECT_EQ(loc.Format("Hud", "Wave", 2, 5), "Vague 2 sur 5");
    // The listener is gone before the switch back to en, so only "fr" is heard.
    loc.RemoveChangeListener(id);
    loc.SelectLocale("en");
    EXPECT_EQ(heard, (std::vector<std::string>{"fr"}));
}

TEST_F(LocalizationTest, ListenerMayRemoveItselfWhileNotified) {
    int calls = 0, other = 0;
    int self = 0;
    // The lambda captures self by reference because the id is known only after AddChangeListener
    // returns. A copy would still hold 0.
    self = loc.AddChangeListener([&](const std::string&) {
        ++calls;
        // Removing a listener from inside its own call must neither break the notification in
        // progress nor make it skip the next listener. So the other one hears both switches, and
        // this one only the first.
        loc.RemoveChangeListener(self);
    });
    loc.AddChangeListener([&](const std::string&) { ++other; });
    loc.SelectLocale("fr");
    loc.SelectLocale("en");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other, 2);
}

TEST_F(LocalizationTest, UnknownLocaleFallsBackToEnglish) {
    loc.SelectLocale("fr");
    LogCapture log;
    loc.SelectLocale("xx");
    // The fallback is a real switch: French was selected before, and the selection itself is now
    // en.
    EXPECT_EQ(loc.SelectedLocale(), "en");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Localization: unknown locale 'xx', using en"));
}

TEST(LocalizationSubstitute, Arguments) {
    struct Case {
        const char* text;
        const char* expected;
    };
    LocArguments args;
    // Add fills the numbered places in call order, so {0} is A and {1} is B. Set fills a named
    // place.
    args.Add("A").Add("B").Set("name", "Rin");
    // A place without a matching argument stays in the text as written, which makes the mistake
    // visible on screen. Doubled braces stand for single ones, so {{0}} prints {0} instead of A.
    const Case cases[] = {
        {"{0}-{1}", "A-B"},
        {"{1}{0}{1}", "BAB"},
        {"Hi {name}!", "Hi Rin!"},
        {"{2} stays", "{2} stays"},          // no such argument
        {"{unknown}", "{unknown}"},
        {"{{0}} is literal", "{0} is literal"},
        {"open {0", "open {0"},              // unterminated
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Localization::Substitute(c.text, args), c.expected) << c.text;
}

TEST(LocalizationFiles, ShippedTablesLoadAndMatch) {
    Localization loc;
    // The result counts locales, so the culture file in the same folder does not add to the 2.
    EXPECT_EQ(loc.LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/loc"), 2);
    EXPECT_EQ(loc.AvailableLocales(), (std::vector<std::string>{"en", "fr"}));
    EXPECT_EQ(loc.Get("Hud", "Level", LocArguments().Set("level", "7")), "Level 7");
    loc.SelectLocale("fr");
    EXPECT_EQ(loc.Get("Common", "Cancel"), "Annuler");
    // The culture names sit beside the tables without being a locale.
    for (const std::string& code : loc.AvailableLocales()) {
        const CultureInfo* culture = loc.FindCulture(code);
        ASSERT_NE(culture, nullptr) << code << " has culture names";
        EXPECT_FALSE(culture->englishName.empty());
        EXPECT_FALSE(culture->nativeName.empty());
    }
    // Cultures can be looked up by a regional code such as fr-FR, which is not among the locales
    // that have tables.
    ASSERT_NE(loc.FindCulture("fr-FR"), nullptr);
    EXPECT_EQ(loc.FindCulture("fr-FR")->englishName, "French (France)");
    EXPECT_EQ(loc.FindCulture("fr")->numberMarks.decimalMark, ",");
}

TEST(LocalizationCultures, BadEntriesAreReportedAndSkipped) {
    Localization loc;
    LogCapture log;
    // The load succeeds although two entries are bad: 'xx' has a number where a text belongs, and
    // 'yy' is not an object. Each costs only itself, and 'de' after them is still read.
    EXPECT_TRUE(loc.LoadCultures(R"({"en": {"english": "English", "native": "English"}, "xx": {"english": 3},
                                     "yy": "Y", "de": {"english": "German", "native": "Deutsch", "decimalMark": ","}})",
                                 "data/loc/cultures.json"));
    ASSERT_NE(loc.FindCulture("de"), nullptr);
    EXPECT_EQ(loc.FindCulture("de")->numberMarks.decimalMark, ",");
    EXPECT_EQ(loc.FindCulture("de")->numberMarks.groupSeparator, ",") << "an absent mark keeps the invariant one";
    EXPECT_EQ(loc.FindCulture("xx"), nullptr);
    EXPECT_EQ(loc.FindCulture(""), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Localization: data/loc/cultures.json: culture 'xx' needs the texts "
                                                "\"english\" and \"native\"; skipped"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Localization: data/loc/cultures.json: culture 'yy' needs the texts "
                                                "\"english\" and \"native\"; skipped"));
    // Here the top level is an array, so there are no entries to save and the whole load fails.
    EXPECT_FALSE(loc.LoadCultures("[1]", "c.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Localization: c.json is not a JSON object of cultures; no culture names"));
}

TEST(LocalizationCultures, TheDeviceLocaleComesFromTheEnvironment) {
    // A null field means the variable is unset for that case. LC_ALL wins over LANG, so the second
    // row gives de-DE. The part after a dot or an @ is cut off and the underscore becomes a
    // hyphen: fr_FR.UTF-8 turns into fr-FR.
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, "fr_FR.UTF-8", "fr-FR"},
        {"de_DE@euro", "fr_FR.UTF-8", "de-DE"},
        {nullptr, "C.UTF-8", ""},
        {nullptr, "POSIX", ""},
        {"", "en_US", "en-US"},
        {nullptr, nullptr, ""},
    };
    const char* savedAll = std::getenv("LC_ALL");
    const char* savedMessages = std::getenv("LC_MESSAGES");
    const char* savedLang = std::getenv("LANG");
    // The values are copied because setenv and unsetenv may invalidate the pointers from getenv.
    // Afterwards the pointers serve only to tell whether a variable was set.
    const std::string keptAll = savedAll ? savedAll : "", keptMessages = savedMessages ? savedMessages : "",
                      keptLang = savedLang ? savedLang : "";
    // LC_MESSAGES is also a standard source for the language, so a value from the developer's
    // shell could upset the table.
    unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
        else unsetenv("LC_ALL");
        if (c.lang) setenv("LANG", c.lang, 1);
        else unsetenv("LANG");
        EXPECT_EQ(Localization::DeviceLocale(), c.expected) << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
    }
    // A variable that was unset is removed again rather than set to an empty text, so later tests
    // in this process see the environment as it was.
    const auto restore = [](const char* name, const char* had, const std::string& value) {
        if (had) setenv(name, value.c_str(), 1);
        else unsetenv(name);
    };
    restore("LC_ALL", savedAll, keptAll);
    restore("LC_MESSAGES", savedMessages, keptMessages);
    restore("LANG", savedLang, keptLang);
}

TEST(LocalizationFiles, BadJsonIsReportedAndSkipped) {
    Localization loc;
    LogCapture log;
    EXPECT_FALSE(loc.LoadLocale("de", "{not json", "data/loc/de.json"));
    // One value of the wrong type costs only that string: the locale still loads. Text that does
    // not parse, as above, leaves no locale behind.
    EXPECT_TRUE(loc.LoadLocale("es", R"({"Hud": {"Wave": 3, "Ok": "Vale"}})", "data/loc/es.json"));
    EXPECT_FALSE(loc.HasLocale("de"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Localization: data/loc/de.json is not valid JSON at line 1, column 3: "
                                                "syntax error while parsing object key - invalid literal; last read: '{no'; "
                                                "expected string literal; skipped"));
    // This is valid JSON of the wrong shape, so it gets its own message instead of a syntax error.
    EXPECT_FALSE(loc.LoadLocale("it", R"(["Hud"])", "data/loc/it.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Localization: data/loc/it.json is not a JSON object of tables; skipped"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Localization: data/loc/es.json: Hud/Wave is not a string; skipped"));
}

}  // namespace
}  // namespace engine
