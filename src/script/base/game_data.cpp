/*
 * Defines the single GameData record; its pointers start null.
 */
#include "script/base/game_data.h"

GameData g_GameData;
