#pragma once

// The render-to-texture compositor: a chain of full-screen effects over two swap targets.
// Nothing in the game sets one yet.

#include "lang/Object.h"

class Compositor : public lang::Object {
 public:
  void update(float /*dt*/) {}
};
