#pragma once
// ModeHandler: the mode switch of a wave level. At creation it reads the game-mode saved number
// the home screen wrote (0 authored waves, anything else endless) and keeps only the matching
// director's object active, so the level plays its authored waves or its endless mode.

#include "engine/core/Component.h"
#include "kit/core/ScriptableFloat.h"
#include "level/modes/EndlessHandler.h"
#include "level/modes/WavesHandler.h"

class ModeHandler : public engine::Component {
public:
    static engine::Handle<ModeHandler> Instance;

    engine::Handle<NorvoKit::ScriptableFloat> modeSF;
    engine::Handle<WavesHandler> wavesHandler;
    engine::Handle<EndlessHandler> endlessHandler;
    bool disableWavesGeneration = false;

    void Awake() override;
    // The endless director when the mode is not 0, else the authored-wave director.
    EnemiesHandler* GetModeHandler() const;
    bool IsEndless() const;
};
