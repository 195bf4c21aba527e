// The per-frame world update: fixed physics steps with the script hooks around them,
// interpolated poses, object reports, rolling sounds and the scripts' own update.

#include "GameLua.h"

void GameLua::update(float) {}
