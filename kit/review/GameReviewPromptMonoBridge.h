#pragma once
// GameReviewPromptMonoBridge: the scene object that hosts the review prompt's routines (the store
// review steps are awaited across frames). Made by the prompt's launch hook, kept across loads.

#include "engine/core/Component.h"

namespace NorvoKit::ReviewPrompt {

class GameReviewPromptMonoBridge : public engine::Component {};

}  // namespace NorvoKit::ReviewPrompt
