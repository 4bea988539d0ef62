#pragma once
// GameManager: the two moments the level's win and lose displays wait for. The level's card flow
// announces them once the last upgrade choice is over; the kit's win screen listens.

#include "engine/core/Event.h"

class GameManager {
public:
    static engine::Event<> OnLevelWinDisplay;
    static engine::Event<> OnLevelFailDisplay;

    // Raises OnLevelWinDisplay.
    static void DisplayLevelWin() { OnLevelWinDisplay.Invoke(); }
    // Raises OnLevelFailDisplay.
    static void DisplayLevelFail() { OnLevelFailDisplay.Invoke(); }
};
