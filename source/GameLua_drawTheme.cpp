// Drawing the theme layers: the script functions, until they are built.

#include "GameLua.h"

void GameLua::drawBackground() {
  notAvailable("drawBackgroundNative");
}

void GameLua::drawForegroundNative() {
  notAvailable("drawForegroundNative");
}

void GameLua::drawForeground() {
  notAvailable("drawForeground");
}
