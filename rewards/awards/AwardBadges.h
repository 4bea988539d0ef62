#pragma once
// AwardBadges: the level's map from a card's badge kind to the images that decorate its slot (the
// badge icon and the slot background). The first map of a scene is the shared Instance; it is a
// handle, so once its scene is gone the next level's map takes over.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "rewards/awards/Award.h"

class AwardBadges : public engine::Component {
public:
    struct BadgeValue {
        Badges Badge = Badges::None;
        std::string Icon;    // sprite name
        std::string SlotBg;  // sprite name
    };

    static engine::Handle<AwardBadges> Instance;

    std::vector<BadgeValue> badgeValues;
    std::map<Badges, BadgeValue> badgesLookup;

    // Becomes the Instance unless a live one exists; builds the lookup.
    void Awake() override;
    // The badge's icon, or empty when it has no record.
    std::string GetBadgeIcon(Badges badge) const;
    // The badge's slot background, or empty when it has no record.
    std::string GetBadgeSlotBg(Badges badge) const;
};
