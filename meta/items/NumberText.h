#pragma once
// How the home screens write a number for the player: the general form with up to 7
// significant digits and no trailing zeros (12, 12.5), in the device's culture (12,5 in French).

#include <string>

#include "engine/text/Format.h"

namespace items {

inline std::string NumberText(float value) { return engine::ToString(value, {}, engine::Culture::Device); }

// A price label's inline icon and amount: "<sprite="NAME" index=0> " and the amount.
inline std::string SpriteTag(const std::string& spriteName) { return "<sprite=\"" + spriteName + "\" index=0>"; }

}  // namespace items
