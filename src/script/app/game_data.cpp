/*
 * Holds the one definition of g_GameData, the program's GameData object.
 */
#include "script/app/game_data.h"

GameData g_GameData;
