#include "hgr/ParticleSystem.h"

#include <cstring>

namespace hgr {

namespace {

const char* const VIEW_NAMES[] = {"CAMERAUP", "WORLDUP"};
const char* const ANIMATION_NAMES[] = {"LOOP", "LIFE", "RANDOM"};
const char* const KILL_NAMES[] = {"NONE", "OLDEST", "RANDOM"};

// The index of the name in the list, or count when it is not there.
template <class E, int N>
E findName(const char* const (&names)[N], const char* name) {
  for (int i = 0; i < N; ++i) {
    if (name != nullptr && std::strcmp(names[i], name) == 0) {
      return E(i);
    }
  }
  return E(N);
}

template <int N>
const char* nameOf(const char* const (&names)[N], int value) {
  return value >= 0 && value < N ? names[value] : "INVALID";
}

}  // namespace

ParticleSystem::ViewType ParticleSystem::toViewType(const char* name) {
  return findName<ViewType>(VIEW_NAMES, name);
}

ParticleSystem::AnimationType ParticleSystem::toAnimationType(const char* name) {
  return findName<AnimationType>(ANIMATION_NAMES, name);
}

ParticleSystem::KillType ParticleSystem::toKillType(const char* name) {
  return findName<KillType>(KILL_NAMES, name);
}

const char* ParticleSystem::toString(ViewType type) {
  return nameOf(VIEW_NAMES, type);
}

const char* ParticleSystem::toString(AnimationType type) {
  return nameOf(ANIMATION_NAMES, type);
}

const char* ParticleSystem::toString(KillType type) {
  return nameOf(KILL_NAMES, type);
}

}  // namespace hgr
