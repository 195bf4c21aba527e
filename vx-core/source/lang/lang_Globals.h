#pragma once

// The core library's process-wide record: the scratch arena from which
// lang::ByteTempBuffer takes short-lived blocks in stack order. It is made on first use
// and reached through lang::GlobalStorage::sm_instance. The arena has no lock: scratch
// buffers are taken only on the thread that runs game logic and drawing.

namespace lang {

class lang_Globals {
 public:
  static const int DEFAULT_ARENA_SIZE = 65536;
  static const int MAX_SLOTS = 32;

  // Drops any existing record and makes a new one with an arena of the given size. Only
  // while no scratch buffer is alive.
  static void init();
  static void init(int arenaSize);
  // Destroys the record and frees the arena. Only while no scratch buffer is alive.
  static void cleanup();
  // The record, made on first use.
  static lang_Globals* get();

  int bytesUsed() const { return used; }
  int capacity() const { return arenaCapacity; }
  int slotsUsed() const { return slotCount; }

 private:
  friend class ByteTempBuffer;

  // A taken block; a null address marks a block given back out of order.
  struct Slot {
    char* address;
    int size;
  };

  explicit lang_Globals(int arenaSize);
  ~lang_Globals();
  lang_Globals(const lang_Globals&) = delete;
  lang_Globals& operator=(const lang_Globals&) = delete;

  char* arena;
  int used;
  int arenaCapacity;
  Slot slots[MAX_SLOTS];
  int slotCount;
};

}  // namespace lang
