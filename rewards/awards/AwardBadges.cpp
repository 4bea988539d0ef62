/*
 * Turns the list of badge records into a map when the component awakes and answers icon and slot
 * background lookups by badge kind. Lookups made before Awake find an empty map.
 */
#include "rewards/awards/AwardBadges.h"

#include "engine/data/Registry.h"

engine::Handle<AwardBadges> AwardBadges::Instance;

void AwardBadges::Awake() {
    // The first component to awake keeps the instance; a later one still fills its own map.
    if (!Instance.Get()) Instance = engine::Handle<AwardBadges>(this);
    badgesLookup.clear();
    // emplace keeps the first record when a badge kind is listed twice.
    for (const BadgeValue& v : badgeValues) badgesLookup.emplace(v.Badge, v);
}

std::string AwardBadges::GetBadgeIcon(Badges badge) const {
    auto it = badgesLookup.find(badge);
    // A kind without a record gives an empty name, which callers must expect.
    return it == badgesLookup.end() ? std::string() : it->second.Icon;
}

std::string AwardBadges::GetBadgeSlotBg(Badges badge) const {
    auto it = badgesLookup.find(badge);
    return it == badgesLookup.end() ? std::string() : it->second.SlotBg;
}

ENGINE_REGISTER(AwardBadges::BadgeValue) {
    using V = AwardBadges::BadgeValue;
    type.Name("AwardBadges.BadgeValue")
        .Field("Badge", &V::Badge)
        .Field("Icon", &V::Icon, "sprite of the badge")
        .Field("SlotBg", &V::SlotBg, "sprite of the slot background");
}

ENGINE_REGISTER(AwardBadges) {
    type.Name("AwardBadges")
        .Base<engine::Component>()
        .Field("badgeValues", &AwardBadges::badgeValues, "one record per badge kind");
}
