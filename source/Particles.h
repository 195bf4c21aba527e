#pragma once

// The particle effects of the game and its menus: the script table "particles".
// Effects are not built yet: nothing spawns, so an update has nothing to advance.

namespace gr {
class Context;
}

class Particles {
 public:
  virtual ~Particles() = default;

  void update(float /*dt*/, bool /*inGame*/, gr::Context* /*context*/) {}
  void clearAll() {}
};
