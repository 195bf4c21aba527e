// Theme layers and theme sprites: the script functions, until they are built.

#include "GameLua.h"

void GameLua::createThemeSprite(const lang::String&, const lang::String&, float, float, float,
                                float, float, float, float, bool, float, float) {
  notAvailable("createThemeSprite");
}

void GameLua::removeThemeSprite(const lang::String&, float) {
  notAvailable("removeThemeSprite");
}

void GameLua::modifyThemeSprite(const lang::String&, float, float, float, float, float, float) {
  notAvailable("modifyThemeSprite");
}

void GameLua::rotateThemeSprites(float) {
  notAvailable("rotateThemeSprites");
}

void GameLua::setThemeSprite(const lang::String&, const lang::String&, float) {
  notAvailable("setThemeSprite");
}

void GameLua::setTheme(const lang::String&) {
  notAvailable("setTheme");
}

// Theme layers are not built yet: there is nothing to move.
void GameLua::moveLayerSprites(float) {}
