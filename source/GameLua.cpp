// Construction and destruction of the game object.

#include "GameLua.h"

#include "AimStream.h"
#include "Compositor.h"
#include "GameLuaRecords.h"
#include "MaskedImage.h"
#include "Particles.h"
#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/WebViewLuaInterface.h"

GameLua::GameLua(framework::App* app, game::Resources* resources, lua::LuaState* state,
                 gr::Context* context)
    : lua::LuaObject(state), m_context(context), m_app(app), m_resources(resources) {
  registerApi();
}

GameLua::~GameLua() {
  delete m_world;
  delete m_particles;
}

void GameLua::notAvailable(const char* name) {
  throw lua::LuaException(lang::Format("{0} is not available yet", lang::String(name)));
}

void GameLua::draw() {}
