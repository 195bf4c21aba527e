/*
 * Creates, replaces and destroys the process-wide scratch-arena record held in GlobalStorage; get
 * creates it on first use with the default size.
 */
#include "lang/lang_Globals.h"

#include <cstdlib>
#include <new>

#include "lang/GlobalStorage.h"
#include "lang/OutOfMemoryException.h"

namespace lang {

lang_Globals::lang_Globals(int arenaSize)
    : arena(nullptr), used(0), arenaCapacity(arenaSize > 0 ? arenaSize : 0), slots(), slotCount(0) {
  // malloc aligns to 16 bytes and every block is a multiple of 16, so every block is
  // 16-byte aligned.
  arena = static_cast<char*>(std::malloc(arenaCapacity > 0 ? size_t(arenaCapacity) : 1));
  // A size of zero or below gives an empty arena, but malloc is still asked for one byte, so null
  // here means the allocation failed.
  if (!arena) {
    throw_OutOfMemoryException();
  }
}

lang_Globals::~lang_Globals() {
  std::free(arena);
}

void lang_Globals::init() {
  init(DEFAULT_ARENA_SIZE);
}

void lang_Globals::init(int arenaSize) {
  // The new record is built before the old one is destroyed, so a failed allocation leaves the
  // current record in place.
  lang_Globals* record = new (std::nothrow) lang_Globals(arenaSize);
  if (!record) {
    throw_OutOfMemoryException();
  }
  cleanup();
  GlobalStorage::sm_instance.langGlobals = record;
}

void lang_Globals::cleanup() {
  delete GlobalStorage::sm_instance.langGlobals;
  GlobalStorage::sm_instance.langGlobals = nullptr;
}

lang_Globals* lang_Globals::get() {
  if (!GlobalStorage::sm_instance.langGlobals) {
    init();
  }
  return GlobalStorage::sm_instance.langGlobals;
}

}  // namespace lang
