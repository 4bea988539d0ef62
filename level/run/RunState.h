#pragma once
// RunState: where the current run of a level stands. Active while playing; it leaves Active once
// per run end (Won, Lost, Quit) and returns from Lost only through a revive.

#include <cstdint>

enum class RunState : int32_t { Active = 0, Lost = 1, Won = 2, Quit = 3 };
