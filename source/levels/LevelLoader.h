#pragma once

// Loading and saving levels: clearing the world and removing every object (with the
// masked images and the particles), running an enciphered level file into "loadedObjects",
// the world attributes every load applies to the world and the aiming stream, the editor's
// saving of the objects table as a level, and the plain-text block files the editor reads.
//
// It is given the game's script table (the Lua state its tables are made in, and the
// "loadedObjects", "blockEditorTable" and "scriptPath" entries), the physics world, the
// drawing and the game's files. The game object registers the script functions below on it.

#include "lang/String.h"
#include "lua/LuaTable.h"

namespace lua {
class LuaObject;
class LuaState;
}  // namespace lua

class GameFiles;
class GameRenderer;
class PhysicsWorld;

class LevelLoader {
 public:
  LevelLoader(lua::LuaObject& game, PhysicsWorld& world, GameRenderer& renderer, GameFiles& files);

  LevelLoader(const LevelLoader&) = delete;
  LevelLoader& operator=(const LevelLoader&) = delete;

  // --- Script functions
  void loadBlocksForEditing();
  // Returns false (and logs why) when the level file could not be loaded.
  bool loadLevel(const lang::String& name, bool reloadBlocks);
  void loadPreviousLevel(const lang::String& name);
  void saveLevel(const lang::String& name);
  void saveLevelForReload(const lang::String& name);
  int setGameParameters(lua::LuaState*);
  // Runs the plain (not enciphered) file of the data folder into a new table stored as
  // editorTable[tableName], or into the editor table itself when tableName is empty; a
  // file that cannot be read or run is reported on standard output, not thrown.
  void loadLuaFileToObjectEditor(const lang::String& fileName, const lang::String& tableName);

 private:
  // Every object goes, with the masked images and the particles; the level's world
  // attributes reach the world and the aiming stream.
  void removeAllObjects();
  void applyWorldAttributes(bool multiplierFromLevel);
  // The level table of the objects table; function names the script function in a
  // refusal.
  lua::LuaTable buildLevelTable(const char* function);
  lua::LuaTable savedObject(const lua::LuaTable& entry);

  lua::LuaObject& m_game;
  PhysicsWorld& m_world;
  GameRenderer& m_renderer;
  GameFiles& m_files;
};
