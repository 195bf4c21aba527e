#pragma once

// The aiming stream: particles or a ribbon drawn along the predicted shot path.

#include "lang/Object.h"

class GameLua;

class AimStream : public lang::Object {
 public:
  explicit AimStream(GameLua* game) : m_game(game) {}

 private:
  GameLua* m_game;
};
