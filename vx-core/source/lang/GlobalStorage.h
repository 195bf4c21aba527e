#pragma once

// The one process-wide record through which each library reaches its global state.
// Each library reads and writes its own entry; the others are opaque to it.

namespace lang {

class lang_Globals;

class GlobalStorage {
 public:
  constexpr GlobalStorage()
      : sceneGraph(nullptr), langGlobals(nullptr), reserved(nullptr), application(nullptr) {}

  // Nothing to release: each library cleans up its own entry.
  void release() {}

  // The scene graph's global record, made on demand by the scene graph.
  void* sceneGraph;
  // The core library's record, holding the scratch arena (see lang_Globals).
  lang_Globals* langGlobals;
  // Set by nothing.
  void* reserved;
  // The application object, stored by the application base class while it lives.
  void* application;

  static GlobalStorage sm_instance;
};

}  // namespace lang
