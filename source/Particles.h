#pragma once

// The particle effects of the game and its menus: the script table "particles".

class Particles {
 public:
  virtual ~Particles() = default;
};
