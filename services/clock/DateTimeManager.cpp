/*
 * Works out, once per launch, whether this is the first login, how many there have been, and how
 * long ago the first login and the last pause were. Awake reads the saved keys, fills the static
 * fields and saves the updated values; Start then lets pause events through. Each pause or quit
 * saves its time, which the next launch reads back to measure the absence. All times come from
 * Now(), so one replaced clock moves every result together.
 */
#include "services/clock/DateTimeManager.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "services/clock/UtcTimeText.h"

bool DateTimeManager::isFirstLogin = false;
int32_t DateTimeManager::loginsCount = 0;
DateTimeManager::TimePoint DateTimeManager::firstLoginDate{};
// The default value stands for no known pause; Awake puts it back before it reads the saved key.
DateTimeManager::TimePoint DateTimeManager::pauseDateTime{};
DateTimeManager::TimePoint DateTimeManager::lastLoginDate{};
DateTimeManager::TimeSpan DateTimeManager::pauseDuration{0};
DateTimeManager::TimeSpan DateTimeManager::timeSinceFirstLogin{0};
bool DateTimeManager::isStarted = false;
std::function<DateTimeManager::TimePoint()> DateTimeManager::clock;

namespace {

// The sign is dropped, so a device clock set back between two readings still gives a positive
// span: one hour back counts as 3600 s, not -3600.
DateTimeManager::TimeSpan AbsoluteDifference(DateTimeManager::TimePoint a, DateTimeManager::TimePoint b) {
    return DateTimeManager::TimeSpan(std::fabs(std::chrono::duration<double>(a - b).count()));
}

// A saved time, or nothing when the key is absent or its text does not read (logged).
std::optional<DateTimeManager::TimePoint> ReadSavedTime(const char* key) {
    // An absent key is normal on a first launch and passes without a warning; only text that
    // cannot be read is logged.
    if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
    const std::string text = engine::PlayerPrefs::GetString(key);
    std::optional<DateTimeManager::TimePoint> time = UtcTimeText::Read(text);
    if (!time)
        engine::Log::Warning(std::string("Launch clock: the saved time under \"") + key + "\" (\"" + text +
                             "\") does not read as a time from " + std::to_string(UtcTimeText::kFirstYear) + " to " +
                             std::to_string(UtcTimeText::kLastYear) + "; it is treated as absent.");
    return time;
}

}  // namespace

DateTimeManager::TimePoint DateTimeManager::Now() {
    // A function set in clock takes the place of the system clock; an empty one falls back to it.
    return clock ? clock() : std::chrono::system_clock::now();
}

void DateTimeManager::Awake() {
    // The facts are per launch: a new component starts them afresh from the saved keys.
    isStarted = false;
    // The fields are static and outlive the component, so values from an earlier one would remain
    // if no saved key replaced them.
    pauseDuration = TimeSpan(0);
    timeSinceFirstLogin = TimeSpan(0);
    pauseDateTime = TimePoint{};

    // Read once, so the login date and both spans below are measured from the same moment.
    const TimePoint now = Now();
    lastLoginDate = now;

    // An absent key reads as 1 and so means a first login. The 0 written next makes every later
    // launch read false, independently of the saved first login date.
    isFirstLogin = engine::PlayerPrefs::GetInt(PrefsIsFirstLogin, 1) == 1;
    if (isFirstLogin) engine::PlayerPrefs::SetInt(PrefsIsFirstLogin, 0);

    if (std::optional<TimePoint> first = ReadSavedTime(PrefsFirstLogin)) {
        firstLoginDate = *first;
        timeSinceFirstLogin = AbsoluteDifference(now, firstLoginDate);
    } else {
        // Covers a first launch and an unreadable date alike: this launch becomes the first login,
        // its text replaces what was saved, and timeSinceFirstLogin stays 0.
        firstLoginDate = lastLoginDate;
        engine::PlayerPrefs::SetString(PrefsFirstLogin, UtcTimeText::Write(firstLoginDate));
    }

    // Time since the previous run's last pause or quit. Without a readable value the span stays 0,
    // and nothing is saved here because no pause has happened yet.
    if (std::optional<TimePoint> pause = ReadSavedTime(PrefsPauseDateTime)) {
        pauseDateTime = *pause;
        pauseDuration = AbsoluteDifference(now, pauseDateTime);
    }

    // The count saturates at the int limit; a negative saved count (never written by the game) is
    // taken as absent.
    int32_t saved = engine::PlayerPrefs::GetInt(PrefsLoginsCount, 0);
    if (saved < 0) {
        engine::Log::Warning("Launch clock: the saved launch count (" + std::to_string(saved) +
                             ") is negative; it is treated as absent.");
        saved = 0;
    }
    // The limit is tested before adding, since signed overflow is undefined in C++: 4 becomes 5,
    // while 2147483647 stays as it is.
    loginsCount = saved == std::numeric_limits<int32_t>::max() ? saved : saved + 1;
    engine::PlayerPrefs::SetInt(PrefsLoginsCount, loginsCount);

    engine::Application::pauseChanged.AddListener(this, &DateTimeManager::OnApplicationPause);
    engine::Application::quitting.AddListener(this, &DateTimeManager::OnApplicationQuit);
}

void DateTimeManager::Start() { isStarted = true; }

void DateTimeManager::OnApplicationPause(bool paused) {
    // A resume reported between Awake and Start would overwrite the span since the previous run
    // that Awake has just worked out.
    if (!isStarted) return;
    if (paused) {
        pauseDateTime = Now();
        // Saved right at the pause, because a mobile system may end a paused app without a quit
        // event.
        engine::PlayerPrefs::SetString(PrefsPauseDateTime, UtcTimeText::Write(pauseDateTime));
    } else {
        // Replaces the span found at launch with the length of this pause: paused at 10:00:00 and
        // back at 10:02:30 gives 150 s.
        pauseDuration = AbsoluteDifference(Now(), pauseDateTime);
    }
}

// Does not ask for isStarted, so a quit before Start is saved as well. It overwrites the time of
// an earlier pause, and the next launch measures from here.
void DateTimeManager::OnApplicationQuit() {
    pauseDateTime = Now();
    engine::PlayerPrefs::SetString(PrefsPauseDateTime, UtcTimeText::Write(pauseDateTime));
}

// Logs the stored span without measuring again: the last finished pause, or the time since the
// previous run if there was none. The other _Test methods log stored values in the same way.
void DateTimeManager::GetTimeSinceLastGameFocus_Test() {
    engine::Log::Info("Time Since Last Game Focus : " + UtcTimeText::WriteSpan(pauseDuration));
}
void DateTimeManager::GetTimeSinceFirstLogin_Test() {
    engine::Log::Info("Time Since First Login : " + UtcTimeText::WriteSpan(timeSinceFirstLogin));
}
void DateTimeManager::GetFirstLoginDate_Test() {
    engine::Log::Info("First Login Date : " + UtcTimeText::Write(firstLoginDate));
}
void DateTimeManager::GetLastLoginDate_Test() {
    engine::Log::Info("Last Login Date : " + UtcTimeText::Write(lastLoginDate));
}
void DateTimeManager::GetLastGameFocusDate_Test() {
    engine::Log::Info("Last Game Focus Date : " + UtcTimeText::Write(pauseDateTime));
}
void DateTimeManager::GetIsFirstLogin_Test() {
    engine::Log::Info(std::string("Is First Login : ") + (isFirstLogin ? "True" : "False"));
}
void DateTimeManager::GetLoginsCount_Test() { engine::Log::Info("Logins Count : " + std::to_string(loginsCount)); }

// Only methods are registered, by name; the facts themselves are static and saved through
// PlayerPrefs, so no field is listed.
ENGINE_REGISTER(DateTimeManager) {
    type.Name("DateTimeManager")
        .Base<engine::Component>()
        .Method("GetTimeSinceLastGameFocus_Test", &DateTimeManager::GetTimeSinceLastGameFocus_Test)
        .Method("GetTimeSinceFirstLogin_Test", &DateTimeManager::GetTimeSinceFirstLogin_Test)
        .Method("GetFirstLoginDate_Test", &DateTimeManager::GetFirstLoginDate_Test)
        .Method("GetLastLoginDate_Test", &DateTimeManager::GetLastLoginDate_Test)
        .Method("GetLastGameFocusDate_Test", &DateTimeManager::GetLastGameFocusDate_Test)
        .Method("GetIsFirstLogin_Test", &DateTimeManager::GetIsFirstLogin_Test)
        .Method("GetLoginsCount_Test", &DateTimeManager::GetLoginsCount_Test);
}
