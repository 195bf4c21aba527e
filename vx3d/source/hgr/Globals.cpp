/*
 * Keeps the scene-graph record as a raw pointer in the shared global slot, made lazily or by init.
 */
#include "hgr/Globals.h"

#include "lang/GlobalStorage.h"

namespace hgr {

void Globals::init() {
  cleanup();
  lang::GlobalStorage::sm_instance.sceneGraph = new Globals();
}

void Globals::cleanup() {
  Globals* globals = get();
  // The slot is cleared before the delete, so get() returns null while the record is being
  // destroyed.
  lang::GlobalStorage::sm_instance.sceneGraph = nullptr;
  delete globals;
}

Globals* Globals::get() {
  return static_cast<Globals*>(lang::GlobalStorage::sm_instance.sceneGraph);
}

Globals* Globals::getOrCreate() {
  if (!get()) {
    lang::GlobalStorage::sm_instance.sceneGraph = new Globals();
  }
  return get();
}

}  // namespace hgr
