/*
 * Describes the reward animation's settings to the engine's registry, giving each member a string
 * name and a short hint. No animation runs here; the default values come from the struct's own
 * initialisers. The two enums are defined first, and then the struct's fields are listed in the
 * order of their declaration.
 */
#include "kit/ui/widgets/ConsumableIncreaseAnimationData.h"

#include "engine/data/FieldCodecs.h"
#include "engine/data/Registry.h"

ENGINE_REGISTER(QCasualGameKit::ConsumableIncreaseAnimationData) {
    using QCasualGameKit::HideStartBehaviour;
    using QCasualGameKit::HidingPosition;
    // The numbers must equal the enumerators' values in the header: a change on one side alone
    // would make a name select the other behaviour.
    engine::Registry::DefineEnum<HideStartBehaviour>("QCasualGameKit.HideStartBehaviour",
                                                     {{"AfterSelfShow", 0}, {"AfterAllShow", 1}});
    // No field below has this type; the choice between flying to the bar and shrinking in place is
    // the MoveToBar flag.
    engine::Registry::DefineEnum<HidingPosition>("QCasualGameKit.HidingPosition", {{"InPlace", 0}, {"Bar", 1}});
    using D = QCasualGameKit::ConsumableIncreaseAnimationData;
    // A plain struct, so unlike the components it names no base. As the hints describe the units,
    // the default 10 visuals per 100 units turns a gain of 250 into 25 icons before the bounds
    // apply. With the default stagger of 0.07 seconds the tenth icon starts 0.63 seconds after the
    // first, and its 0.75 second pop-in ends at 1.38. A radius share of 0.2 on a canvas whose
    // smaller side is 1080 gives 108.
    type.Name("QCasualGameKit.ConsumableIncreaseAnimationData")
        .Field("VisualsPer100Units", &D::VisualsPer100Units, "icons shown per 100 units added")
        .Field("MinimumVisualUnits", &D::MinimumVisualUnits, "fewest icons")
        .Field("MaximumVisualUnits", &D::MaximumVisualUnits, "most icons; 0 or less: no bound")
        .Field("ShowingAnimationStartDelay", &D::ShowingAnimationStartDelay, "seconds before the icons appear")
        .Field("ShowingUnitsCustomPosition", &D::ShowingUnitsCustomPosition, "burst centre; every Play overwrites it")
        .Field("ShowingUnitsScale", &D::ShowingUnitsScale, "scale an icon pops to")
        .Field("ShowingSignleUnitDuration", &D::ShowingSignleUnitDuration, "pop-in seconds of one icon")
        .Field("ShowingUnitsInterval", &D::ShowingUnitsInterval, "stagger between pop-ins")
        .Field("ShowingUnitsRadiusPercentage", &D::ShowingUnitsRadiusPercentage, "burst radius, share of half the canvas's smaller side")
        .Field("ShowEasingType", &D::ShowEasingType, "pop-in easing")
        .Field("UnitsHideStartBehaviour", &D::UnitsHideStartBehaviour, "when icons start to leave")
        .Field("HidingUnitsDelay", &D::HidingUnitsDelay, "wait after showing before an icon leaves")
        .Field("HidingUnitsInterval", &D::HidingUnitsInterval, "stagger between departures (AfterAllShow)")
        .Field("MoveToBar", &D::MoveToBar, "icons fly to the bar; off: they shrink in place")
        .Field("ReachBarUnitsScale", &D::ReachBarUnitsScale, "icon scale on arrival")
        .Field("HidingUnitsMovementDuration", &D::HidingUnitsMovementDuration, "flight seconds")
        .Field("HidingSignleUnitDuration", &D::HidingSignleUnitDuration, "shrink-out seconds of one icon")
        .Field("MoveEasingType", &D::MoveEasingType, "flight easing")
        .Field("HideEasingType", &D::HideEasingType, "shrink easing")
        .Field("BarInreasingColor", &D::BarInreasingColor, "bar text flash colour")
        .Field("BarUnitIconIncreaseScale", &D::BarUnitIconIncreaseScale, "bar icon pulse scale")
        .Field("SingleUnitShowAC", &D::SingleUnitShowAC, "per-icon pop sound")
        .Field("SingleUnitMoveAC", &D::SingleUnitMoveAC, "per-icon flight sound")
        .Field("SingleUnitHideAC", &D::SingleUnitHideAC, "per-icon vanish sound")
        .Field("SingleUnitSoundSkips", &D::SingleUnitSoundSkips, "icons skipped between two per-icon sounds")
        .Field("GroupShowAC", &D::GroupShowAC, "burst pop sound")
        .Field("GroupMoveAC", &D::GroupMoveAC, "burst flight sound")
        .Field("GroupHideAC", &D::GroupHideAC, "burst vanish sound");
}
