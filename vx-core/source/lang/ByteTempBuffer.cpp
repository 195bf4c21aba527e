/*
 * Hands out scratch blocks from the arena in lang_Globals like a stack. Each block takes the next
 * bytes and a slot that records its address and size. Blocks may come back in any order, but the
 * arena shrinks only from the top. When no slot or space is left, the block comes from
 * aligned_alloc instead.
 */
#include "lang/ByteTempBuffer.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "lang/GlobalStorage.h"
#include "lang/OutOfMemoryException.h"
#include "lang/lang_Globals.h"

namespace lang {

ByteTempBuffer::ByteTempBuffer(int size) : block(nullptr), blockSize(0), slot(NO_SLOT) {
  // Rounds up to a multiple of 16: a request of 20 gives 32, and a request of 0 gives 0.
  const int64_t rounded = (int64_t(size) + 15) & ~int64_t(15);
  if (size < 0 || rounded > INT_MAX) {
    throw_OutOfMemoryException();
  }
  blockSize = int(rounded);
  lang_Globals* globals = lang_Globals::get();
  if (globals->slotCount < lang_Globals::MAX_SLOTS &&
      int64_t(globals->used) + rounded <= globals->arenaCapacity) {
    block = globals->arena + globals->used;
    globals->used += blockSize;
    slot = globals->slotCount++;
    globals->slots[slot].address = block;
    globals->slots[slot].size = blockSize;
    return;
  }
  block = static_cast<char*>(std::aligned_alloc(16, size_t(rounded > 0 ? rounded : 16)));
  if (!block) {
    throw_OutOfMemoryException();
  }
}

ByteTempBuffer::~ByteTempBuffer() {
  if (!block) {
    return;
  }
  if (slot == NO_SLOT) {
    std::free(block);
    return;
  }
  // A block given back out of order is only marked; it is reclaimed once every block
  // taken after it has come back.
  lang_Globals* globals = GlobalStorage::sm_instance.langGlobals;
  // Nothing is done once the globals are gone or the slot count no longer covers this slot.
  if (!globals || slot >= globals->slotCount) {
    return;
  }
  globals->slots[slot].address = nullptr;
  while (globals->slotCount > 0 && !globals->slots[globals->slotCount - 1].address) {
    --globals->slotCount;
    globals->used -= globals->slots[globals->slotCount].size;
  }
}

}  // namespace lang
