// Levels: clearing the world, loading enciphered level files, the world attributes applied
// after every load, the editor's saving and its plain-text block files.

#include "levels/LevelLoader.h"

#include <cmath>
#include <cstdio>

#include "drawing/AimStream.h"
#include "drawing/GameRenderer.h"
#include "io/AtomicFileOutputStream.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "levels/GameFiles.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "world/PhysicsWorld.h"
#include "world/ScriptFields.h"

namespace {

// Clears the loading flag on every way out of a load, so one bad level cannot leave
// contacts ignored for the rest of the game.
class LoadingScope {
 public:
  // Sets the loading flag for as long as this scope lives; the destructor clears it even when the
  // load leaves by an exception.
  explicit LoadingScope(PhysicsWorld& world) : m_world(world) { m_world.setLoading(true); }
  ~LoadingScope() { m_world.setLoading(false); }
  // Not copyable, so exactly one destructor clears the flag that this constructor set.
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

 private:
  PhysicsWorld& m_world;
};

// The last path component of a level name, as its "filename" field must give it.
lang::String levelFileName(const lang::String& name) {
  // Appends ".lua", then keeps what follows the last '/'. For example, "levels/world1/level3"
  // becomes "levels/world1/level3.lua"; its last '/' is at index 13, so start is 14 and the result
  // is "level3.lua". A name without '/' is returned whole with ".lua" added.
  const lang::String file = name + ".lua";
  int start = 0;
  for (int i = 0; i < file.length(); ++i) {
    if (file.c_str()[i] == '/')
      start = i + 1;
  }
  return lang::String(file.c_str() + start);
}

// Editor files of the block definitions, read as plain text into the editor table.
const char* const kEditorBlockFiles[][2] = {
    {"/blocks_levelgoals.lua", "blocks_levelgoals"},
    {"/blocks_scoreobjects.lua", "blocks_scoreobjects"},
    {"/quibs.lua", "quibs"},
    {"/blocks_hazard.lua", "blocks_hazard"},
    {"/blocks_wood.lua", "blocks_wood"},
    {"/blocks_stone.lua", "blocks_stone"},
    {"/blocks_glass.lua", "blocks_glass"},
    {"/blocks_gameElements.lua", "blocks_gameElements"},
    {"/blocks_static.lua", "blocks_static"},
    {"/blocks_planets.lua", "blocks_planets"},
    {"/blocks_asteroids.lua", "blocks_asteroids"},
    {"/blocks_decorations.lua", "blocks_decorations"},
    {"/blocks_sensors.lua", "blocks_sensors"},
    {"/groups.lua", "groups"},
};

// Keys of the objects table that a saved level copies when present with this type.
enum class Kind { TABLE, STRING, NUMBER, BOOLEAN };
// One entry of kLevelKeys: a field name and the type it must have in the objects table to be
// copied into a saved level.
struct LevelKey {
  const char* name;
  Kind kind;
};
const LevelKey kLevelKeys[] = {
    {"trainCarts", Kind::TABLE},      {"theme", Kind::STRING},
    {"quibCameraData", Kind::TABLE},  {"castleCameraData", Kind::TABLE},
    {"focusCameraData", Kind::TABLE}, {"physicsToWorld", Kind::NUMBER},
    {"joints", Kind::TABLE},          {"compounds", Kind::TABLE},
    {"counts", Kind::TABLE},          {"doNotWaitForMovingObjects", Kind::BOOLEAN},
    {"themeSprites", Kind::TABLE},    {"gravityForceMultiplier", Kind::NUMBER},
};

// True when the field of the table holds a value of the given type. The final return is reached
// only for a value outside the enum.
bool hasKind(const lua::LuaTable& table, const char* key, Kind kind) {
  switch (kind) {
    case Kind::TABLE:
      return scriptfields::typeOf(table, key) == LUA_TTABLE;
    case Kind::STRING:
      return scriptfields::isString(table, key);
    case Kind::NUMBER:
      return scriptfields::isNumber(table, key);
    case Kind::BOOLEAN:
      return scriptfields::isBoolean(table, key);
  }
  return false;
}

// Copies the field with the accessor of its kind and checks nothing itself. copyIf checks the type
// first, while savedObject's sensor branches call this directly.
void copyKey(const lua::LuaTable& from, lua::LuaTable& to, const char* key, Kind kind) {
  switch (kind) {
    case Kind::TABLE:
      to.setTable(key, from.getTable(key));
      break;
    case Kind::STRING:
      to.setString(key, from.getString(key));
      break;
    case Kind::NUMBER:
      to.setNumber(key, from.getNumber(key));
      break;
    case Kind::BOOLEAN:
      to.setBoolean(key, from.getBoolean(key));
      break;
  }
}

void copyIf(const lua::LuaTable& from, lua::LuaTable& to, const char* key, Kind kind) {
  if (hasKind(from, key, kind))
    copyKey(from, to, key, kind);
}

// The key of the objects.world entry below the top of the stack. The level's world table
// is written in the nested form, where only a string key keeps its place: a number key
// would be renumbered or left out, so any other key refuses the save instead of dropping
// the object without a word.
lang::String objectKey(lua_State* lua, const char* function) {
  // Called during lua_next, so the key sits at -2 and the value at -1. Only a string key is read
  // as a string; a number key is read with lua_tonumber, which does not change the key in place
  // and so leaves the traversal intact.
  switch (lua_type(lua, -2)) {
    case LUA_TSTRING:
      return lua::LuaState::wholeString(lua, -2);
    case LUA_TNUMBER:
      lang::throwError(lua::LuaException(lang::Format(
          "{0}: objects.world holds an object under the number key {1}; a level names its "
          "objects by strings",
          function, double(lua_tonumber(lua, -2)))));
    default:
      lang::throwError(lua::LuaException(lang::Format(
          "{0}: objects.world holds an object under a key of type {1}; a level names its "
          "objects by strings",
          function, lua::LuaState::toString(lua::LuaState::Type(lua_type(lua, -2))))));
  }
}

}  // namespace

LevelLoader::LevelLoader(lua::LuaObject& game, PhysicsWorld& world, GameRenderer& renderer,
                         GameFiles& files)
    : m_game(game), m_world(world), m_renderer(renderer), m_files(files) {}

// Shared by both loads, after the world was cleared: drops the renderer's masked images, the
// world's objects, then the renderer's particles.
void LevelLoader::removeAllObjects() {
  m_renderer.clearMaskedImages();
  m_world.removeAllObjects();
  m_renderer.clearParticles();
}

bool LevelLoader::loadLevel(const lang::String& name, bool reloadBlocks) {
  // Refuses the load while the world is locked, before the loading flag or anything else is
  // touched.
  m_world.checkWorldUnlocked("loadLevel");
  LoadingScope loading(m_world);
  // Only a new name resets the starting camera value and is recorded. Loading the same level again
  // keeps the camera value.
  if (name != m_files.levelName()) {
    m_renderer.setStartingCameraValue(false);
    m_files.setLevelName(name);
  }
  // The world is emptied before the file is read, so a level that fails to load still leaves an
  // empty world behind.
  m_world.clearWorld();
  if (reloadBlocks)
    m_files.loadBlockData();
  removeAllObjects();

  lang::Debug::printf("Loading level from file...\n");
  bool loaded = false;
  bool multiplierFromLevel = false;
  try {
    // The path is resolved through dataFilePath with "loadLevel" naming the caller. The level's
    // text is then run into a fresh table, not into the game table.
    const lang::Array<char> text =
        m_files.readDataFile(m_files.dataFilePath(name + ".lua", "loadLevel"));
    lua::LuaTable level(m_game.state());
    m_files.runDataText(text, name + ".lua", &level);
    const lang::String expected = levelFileName(name);
    // The file must name itself: loading "levels/a/b" requires level.filename == "b.lua". A
    // missing or non-string field fails the same way and throws IOException into the catch below.
    if (!hasKind(level, "filename", Kind::STRING) || level.getString("filename") != expected) {
      lang::throwError(io::IOException(
          lang::Format("Level {0}: its filename field does not name {1}", name, expected)));
    }
    // Published only after the filename check passed, so a rejected file never becomes
    // "loadedObjects".
    m_game.setTable("loadedObjects", level);
    // A number multiplier from the level is applied now and flagged, so applyWorldAttributes is
    // told it came from the level.
    if (hasKind(level, "gravityForceMultiplier", Kind::NUMBER)) {
      m_world.setGravityForceMultiplier(level.getNumber("gravityForceMultiplier"));
      multiplierFromLevel = true;
    }
    loaded = true;
  } catch (lang::Exception& e) {
    // The scripts see the failure: no stale level stays behind as "loadedObjects".
    lang::Debug::printf("Unable to load level.\n");
    e.showExceptionDialog();
    m_game.remove("loadedObjects");
  }
  // Runs on success and on failure alike, so every load ends with the world attributes and the
  // aiming stream reset.
  applyWorldAttributes(multiplierFromLevel);
  // A callback that failed while the old objects went is reported once the load is done.
  m_world.raiseCallbackError();
  return loaded;
}

// The name is unused. The level comes from objects.previousLevel, which saveLevelForReload stores;
// the starting camera value is always reset, and "loadedObjects" is not touched.
void LevelLoader::loadPreviousLevel(const lang::String&) {
  m_world.checkWorldUnlocked("loadPreviousLevel");
  LoadingScope loading(m_world);
  m_renderer.setStartingCameraValue(false);
  m_world.clearWorld();
  removeAllObjects();

  bool multiplierFromLevel = false;
  const lua::LuaTable& objects = m_world.objectsTable();
  // Without a previousLevel table only the world attributes are applied, with the flag false.
  if (hasKind(objects, "previousLevel", Kind::TABLE)) {
    lua::LuaTable previous = objects.getTable("previousLevel");
    if (hasKind(previous, "gravityForceMultiplier", Kind::NUMBER)) {
      m_world.setGravityForceMultiplier(previous.getNumber("gravityForceMultiplier"));
      multiplierFromLevel = true;
    }
  }
  applyWorldAttributes(multiplierFromLevel);
  m_world.raiseCallbackError();
}

void LevelLoader::applyWorldAttributes(bool multiplierFromLevel) {
  // The world takes the attributes first, because the aim spawn time and speed read next come from
  // the world.
  m_world.applyWorldAttributes(m_files.worldAttributes(), multiplierFromLevel);
  AimStream* stream = m_renderer.getAimStream();
  stream->setSpawnInterval(m_world.aimSpawnTime());
  stream->setSpeed(m_world.aimSpeed());
  // Every load starts with the aiming stream off and not spawning.
  stream->disableStream();
  stream->setSpawningEnabled(false);
}

// Copies each key of kLevelKeys that has its listed type, then rebuilds "world" from
// objects.world. Objects defined as BLOCK_SENSOR_GRUNK_A or _B are left out. The world table is
// set even when empty.
lua::LuaTable LevelLoader::buildLevelTable(const char* function) {
  lua::LuaTable level(m_game.state());
  const lua::LuaTable& objectsTable = m_world.objectsTable();
  for (const LevelKey& key : kLevelKeys)
    copyIf(objectsTable, level, key.name, key.kind);

  lua::LuaTable world(m_game.state());
  if (hasKind(objectsTable, "world", Kind::TABLE)) {
    lua::LuaState* lua = m_game.state();
    lua_State* interpreter = lua->interpreter();
    // Walk the keys of objects.world; each table value becomes one saved object.
    lua::LuaStackRestore restore(interpreter);
    lua::LuaState::pushTable(interpreter, objectsTable.getTable("world"));
    // An absolute index, since the key and value pushes shift the relative positions.
    const int tableIndex = lua_gettop(interpreter);
    // A nil key starts lua_next at the first entry.
    lua_pushnil(interpreter);
    while (lua_next(interpreter, tableIndex) != 0) {
      // Entries whose value is not a table are skipped.
      if (lua_istable(interpreter, -1)) {
        // The key whole: cut at a zero byte, "box\0x" would be saved as "box", in place
        // of the object of that name or as a lookup of an object that is not there.
        const lang::String name = objectKey(interpreter, function);
        const lua::LuaTable entry = lua->toTable(-1);
        const lang::String definition = entry.getString("definition");
        if (definition != "BLOCK_SENSOR_GRUNK_A" && definition != "BLOCK_SENSOR_GRUNK_B")
          world.setTable(name, savedObject(entry));
      }
      // Pops the value and leaves the key on the stack for the next lua_next.
      lua_pop(interpreter, 1);
    }
  }
  level.setTable("world", world);
  return level;
}

lua::LuaTable LevelLoader::savedObject(const lua::LuaTable& entry) {
  lua::LuaTable object(m_game.state());
  // Angle, x and y are always written. A missing name or definition string becomes "", and a
  // "compound" type overrides the definition.
  object.setNumber("angle", entry.getNumber("angle"));
  object.setNumber("x", entry.getNumber("x"));
  object.setNumber("y", entry.getNumber("y"));
  object.setString("name", hasKind(entry, "name", Kind::STRING) ? entry.getString("name") : "");
  object.setString("definition",
                   hasKind(entry, "definition", Kind::STRING) ? entry.getString("definition") : "");
  if (hasKind(entry, "type", Kind::STRING) && entry.getString("type") == "compound")
    object.setString("definition", "compound");

  // A uniform scale excludes scaleX and scaleY, which are copied only when "scale" is not a
  // number.
  if (hasKind(entry, "scale", Kind::NUMBER)) {
    object.setNumber("scale", entry.getNumber("scale"));
  } else {
    copyIf(entry, object, "scaleX", Kind::NUMBER);
    copyIf(entry, object, "scaleY", Kind::NUMBER);
  }
  copyIf(entry, object, "themeTexture", Kind::STRING);
  copyIf(entry, object, "startNumber", Kind::NUMBER);
  copyIf(entry, object, "useEmotionSensor", Kind::BOOLEAN);

  if (hasKind(entry, "sensorType", Kind::STRING)) {
    const lang::String sensorType = entry.getString("sensorType");
    // A gravitation sensor with a number radius is saved as round. Otherwise it is saved as a box
    // with width, height and forceAngle.
    if (sensorType == "gravitation") {
      copyKey(entry, object, "gravitationMinForce", Kind::NUMBER);
      copyKey(entry, object, "gravitationMaxForce", Kind::NUMBER);
      if (hasKind(entry, "radius", Kind::NUMBER)) {
        object.setNumber("radius", entry.getNumber("radius"));
      } else {
        copyKey(entry, object, "width", Kind::NUMBER);
        copyKey(entry, object, "height", Kind::NUMBER);
        copyKey(entry, object, "forceAngle", Kind::NUMBER);
      }
    } else if (sensorType == "stream") {
      copyKey(entry, object, "radius", Kind::NUMBER);
      copyKey(entry, object, "force", Kind::NUMBER);
      copyKey(entry, object, "nodes", Kind::TABLE);
      copyKey(entry, object, "vertices", Kind::TABLE);
    } else if (sensorType == "killing") {
      copyKey(entry, object, "width", Kind::NUMBER);
      copyKey(entry, object, "height", Kind::NUMBER);
    }
  }

  // The explosion and starting-force numbers are saved only for an object whose canBeEdited is
  // true.
  if (hasKind(entry, "canBeEdited", Kind::BOOLEAN) && entry.getBoolean("canBeEdited")) {
    static const char* const kEditable[] = {"explosionRadius",       "explosionForce",
                                            "explosionDamageRadius", "explosionDamage",
                                            "startingForce",         "forceAngle"};
    for (const char* key : kEditable)
      copyIf(entry, object, key, Kind::NUMBER);
  }
  return object;
}

void LevelLoader::saveLevel(const lang::String& name) {
  // The table is built before the file is opened, so a key refused by objectKey throws before any
  // output stream exists.
  lua::LuaTable level = buildLevelTable("saveLevel");
  const lang::String path = m_files.dataFilePath(name + ".lua", "saveLevel");
  io::AtomicFileOutputStream out(path);
  try {
    level.write(&out, 0, false);
  } catch (const lua::LuaException& e) {
    // The old file stays: the stream replaces it only when closed.
    throw lua::LuaException(
        lang::Format("saveLevel: {0}.lua could not be saved: {1}", name, e.getMessage().format()));
  }
  // Reached only after a complete write, so only a fully written file replaces the old one.
  out.close();
}

// The name is unused. The level table goes to objects.previousLevel, which loadPreviousLevel
// reads.
void LevelLoader::saveLevelForReload(const lang::String&) {
  lua::LuaTable objects = m_world.objectsTable();
  objects.setTable("previousLevel", buildLevelTable("saveLevelForReload"));
}

void LevelLoader::loadBlocksForEditing() {
  // The loading flag stays set while all the block files are read.
  LoadingScope loading(m_world);
  m_game.setTable("blockEditorTable", m_files.editorTable());
  const lang::String scriptPath = m_game.getString("scriptPath");
  // Each file is read on its own, with the path going through dataFilePath. For example,
  // scriptPath "data" reads "data/blocks_wood.lua" into editorTable.blocks_wood.
  // loadLuaFileToObjectEditor reports its own failures, so one bad file does not stop the rest.
  for (const auto& file : kEditorBlockFiles)
    loadLuaFileToObjectEditor(scriptPath + file[0], file[1]);
}

void LevelLoader::loadLuaFileToObjectEditor(const lang::String& fileName,
                                            const lang::String& tableName) {
  try {
    io::FileInputStream in(m_files.dataFilePath(fileName, "loadLuaFileToObjectEditor"));
    // An empty table name reads the file straight into the editor table. Every entry of
    // kEditorBlockFiles names a table.
    if (tableName.length() == 0) {
      m_files.editorTable().read(&in);
    } else {
      lua::LuaTable table(m_game.state());
      table.read(&in);
      m_files.editorTable().setTable(tableName, table);
    }
  } catch (lang::Exception& e) {
    lang::Debug::printf("Unable to load lua file %s to object editor\n", fileName.c_str());
    e.showExceptionDialog();
  }
}

int LevelLoader::setGameParameters(lua::LuaState* lua) {
  lua_State* interpreter = lua->interpreter();
  const int top = lua_gettop(interpreter);
  // Only a table on top of the stack is read. With no arguments, or a non-table on top, nothing
  // changes.
  if (top == 0 || !lua_istable(interpreter, top))
    return 0;
  lua_getfield(interpreter, top, "deterministicPhysics");
  // A deterministicPhysics field that is not a boolean is ignored.
  if (lua_isboolean(interpreter, -1))
    m_world.setDeterministicPhysics(lua_toboolean(interpreter, -1) != 0);
  lua_pop(interpreter, 1);
  // The field is popped above, so the stack is as it was, and no results are returned to Lua.
  return 0;
}
