#pragma once

// The scene library's only global state: the current resource manager. The record lives
// on the heap, in the library's slot of lang::GlobalStorage; start-up installs a manager
// (DefaultResourceManager::set) and shutdown frees the record (cleanup) before the
// graphics context goes.

#include "hgr/ResourceManager.h"
#include "lang/Object.h"

namespace hgr {

class Globals {
 public:
  // The current manager, or null.
  lang::Ptr<ResourceManager> resourceManager;

  // Discards any record (as cleanup does), then makes a new one with no manager.
  static void init();
  // Releases the manager and frees the record; with no record only clears the slot.
  static void cleanup();
  // The record, or null when there is none.
  static Globals* get();
  // The record, made when there is none.
  static Globals* getOrCreate();
};

}  // namespace hgr
