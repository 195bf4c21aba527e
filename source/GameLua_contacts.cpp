// Contacts, damage and score: Box2D's callbacks into the game.

#include "GameLua.h"

void GameLua::BeginContact(b2Contact*) {}

void GameLua::EndContact(b2Contact*) {}

void GameLua::PreSolve(b2Contact*, const b2Manifold*) {}

void GameLua::PostSolve(b2Contact*, const b2ContactImpulse*) {}

bool GameLua::ShouldCollide(b2Fixture*, b2Fixture*) {
  return true;
}

void GameLua::SayGoodbye(b2Fixture*) {}

void GameLua::SayGoodbye(b2Joint*) {}
