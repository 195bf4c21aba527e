// Masked and textured images: the script functions, until they are built.

#include "GameLua.h"

void GameLua::renderMaskedImage(const lang::String&, int, int, int, int, int, int, int, int,
                                float) {
  notAvailable("renderMaskedImageNative");
}

void GameLua::drawSelectedTexturizedObject(const lang::String&, const lang::String&, float, float,
                                           float, float) {
  notAvailable("drawSelectedTexturizedObject");
}

void GameLua::setTexture(const lang::String&, const lang::String&) {
  notAvailable("setTexture");
}
