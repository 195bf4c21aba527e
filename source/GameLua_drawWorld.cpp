// Drawing the game world: the script functions, until they are built.

#include "GameLua.h"

void GameLua::drawGame() {
  notAvailable("drawGameNative");
}

void GameLua::drawLayer(float) {
  notAvailable("drawLayer");
}
