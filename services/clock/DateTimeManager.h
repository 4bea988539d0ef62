#pragma once
// DateTimeManager: facts about the game's launches read from the device clock: whether this is the
// first launch, how many there have been, when the first one was, when the game was last paused or
// closed and how long the player was away. Timed quest categories take the time away off their
// remaining time. The component sits among the start-up objects; its state is static, so the
// facts are read through the static accessors from anywhere. They are set once per launch when
// the component is created; the time away is renewed at each resume.
//
// Saved keys: "IsFirstLogin" (int: absent or 1 until the first launch has run, then 0),
// "FirstLogin" and "PauseDateTime" (text, UtcTimeText's invariant UTC form; a text that does not
// read is treated as absent and the launch goes on), "LoginCount" (int). Spans are absolute
// differences, so a device clock moved back still gives a positive time away.

#include <chrono>
#include <functional>

#include "engine/core/Component.h"

class DateTimeManager : public engine::Component {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using TimeSpan = std::chrono::duration<double>;  // seconds

    static constexpr const char* PrefsFirstLogin = "FirstLogin";
    static constexpr const char* PrefsPauseDateTime = "PauseDateTime";
    static constexpr const char* PrefsLoginsCount = "LoginCount";
    static constexpr const char* PrefsIsFirstLogin = "IsFirstLogin";

    static bool isFirstLogin;
    static int32_t loginsCount;
    static TimePoint firstLoginDate;
    static TimePoint pauseDateTime;
    static TimePoint lastLoginDate;
    static TimeSpan pauseDuration;
    static TimeSpan timeSinceFirstLogin;
    static bool isStarted;

    // The device clock; tests replace it to move time (null: the system clock).
    static std::function<TimePoint()> clock;

    static bool IsFirstLogin() { return isFirstLogin; }
    static int32_t LoginsCount() { return loginsCount; }
    static TimePoint FirstLoginDate() { return firstLoginDate; }
    static TimePoint PauseDateTime() { return pauseDateTime; }
    static TimePoint LastLoginDate() { return lastLoginDate; }
    static TimeSpan PauseDuration() { return pauseDuration; }
    static TimeSpan TimeSinceFirstLogin() { return timeSinceFirstLogin; }

    // Reads and renews the launch facts (the launch count, the first launch, the time away).
    void Awake() override;
    // The first frame has run: pauses are recorded from now on.
    void Start() override;

    // Debug buttons: each logs one fact.
    void GetTimeSinceLastGameFocus_Test();
    void GetTimeSinceFirstLogin_Test();
    void GetFirstLoginDate_Test();
    void GetLastLoginDate_Test();
    void GetLastGameFocusDate_Test();
    void GetIsFirstLogin_Test();
    void GetLoginsCount_Test();

private:
    static TimePoint Now();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();
};
