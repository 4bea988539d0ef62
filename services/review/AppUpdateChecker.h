#pragma once
// AppUpdateChecker: asks the store's lookup service for the store's current version of the game
// and, when the store has a newer one, offers the player to open the store page (the shared info
// popup, game time paused). Dormant in the shipped game: nothing starts it but the developer
// options' button (StartCheck).
//
// Versions compare as dot-separated whole numbers read the same on every device ("1.10" is newer
// than "1.2"; "1.2" equals "1.2.0"). An answer without a readable "results"[0]."version" is no
// update, and says so in the log.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "kit/core/LocalizedString.h"

class AppUpdateChecker : public engine::Component {
public:
    // The lookup endpoint and the store page; empty: made from the store host and id below.
    std::string appleStoreRequestURL;
    std::string appleStoreURL;
    NorvoKit::LocalizedString messageTitleString;
    NorvoKit::LocalizedString messageString;
    NorvoKit::LocalizedString updateBtnLabel;
    NorvoKit::LocalizedString notNowBtnLabel;
    // Settings: the store's host and the game's id in it.
    std::string storeHost;
    std::string storeId;

    // Starts the check (a button).
    void StartCheck();
    // Asks the store and, with a newer version there, offers the update.
    engine::Routine CheckForUpdateIOS();

    // The two addresses as used (the fields, or made from host and id).
    std::string RequestUrl() const;
    std::string StoreUrl() const;

    // A version's numbers ("1.10.2" gives 1, 10, 2); empty when it is not dot-separated whole numbers.
    static std::optional<std::vector<long long>> ParseVersion(const std::string& text);
    // Whether `store` is newer than `app`; both must read.
    static bool IsNewer(const std::vector<long long>& store, const std::vector<long long>& app);

private:
    void OnAnswer(const std::string& page, int result, const std::string& error, const std::string& body);
};
