/*
 * Gives storage to the two static events that GameManager raises.
 */
#include "kit/progression/GameManager.h"

engine::Event<> GameManager::OnLevelWinDisplay;
engine::Event<> GameManager::OnLevelFailDisplay;
