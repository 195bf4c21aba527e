// Levels: clearing the world, loading enciphered level files, the editor's saving.

#include "GameLua.h"
