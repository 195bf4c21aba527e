#pragma once

// A two-level particle effect: the system launches emissions, and each emission emits
// particles that move, grow, spin and step through the frames of a texture. Every random
// quantity comes from the value domains of its description (ParticleSystem::Description,
// read from a ".prs" file).

namespace hgr {

class ParticleSystem {
 public:
  class Description;

  // Fixed underlying types: a value set in code may lie outside the names, and check
  // refuses it.
  // What a full list does with a new element.
  enum KillType : int { KILL_NONE = 0, KILL_OLDEST = 1, KILL_RANDOM = 2, KILL_COUNT = 3 };
  // Which way is up for the sprites.
  enum ViewType : int { VIEW_CAMERAUP = 0, VIEW_WORLDUP = 1, VIEW_COUNT = 2 };
  // How a particle's texture frame is chosen.
  enum AnimationType : int {
    ANIMATION_LOOP = 0,
    ANIMATION_LIFE = 1,
    ANIMATION_RANDOM = 2,
    ANIMATION_COUNT = 3
  };

  // The kind with exactly this name (case-sensitive), or the count value.
  static ViewType toViewType(const char* name);
  static AnimationType toAnimationType(const char* name);
  static KillType toKillType(const char* name);
  // The name of a kind; "INVALID" for a value that names none.
  static const char* toString(ViewType type);
  static const char* toString(AnimationType type);
  static const char* toString(KillType type);
};

}  // namespace hgr
