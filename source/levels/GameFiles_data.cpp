// The game's data files and tables: the enciphered Lua data files under the script
// folder (blocks, materials, damage factors, themes, textures, groups, world attributes,
// particle types), the general loaders the scripts use for any data or script file, and
// the hand-over of queued messages to the scripts' "onLoadLuaFileFail".

#include "levels/GameFiles.h"

#include <lua.h>

#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "levels/FileCipher.h"
#include "lua/LuaFunctor.h"
#include "lua/LuaObject.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTableSourceText.h"

namespace {

// The files loadBlockData reads, in order: the diagnostic line before it (none for one
// file), the file below the script folder, and where its table lands.
struct DataFile {
  const char* line;
  const char* file;
  const char* tableName;
  bool intoBlockTable;
  bool mergeBlocks;
};

const DataFile kDataFiles[] = {
    {"Loading materials...\n", "/materials.lua", "materials", true, false},
    {"Loading damageFactors...\n", "/damagefactors.lua", "damageFactors", true, false},
    {"Loading levelgoals...\n", "/blocks_levelgoals.lua", "blockTable", true, true},
    {"Loading scoreobjects...\n", "/blocks_scoreobjects.lua", "blockTable", true, true},
    {"Loading quibs...\n", "/quibs.lua", "blockTable", true, true},
    {"Loading hazard blocks...\n", "/blocks_hazard.lua", "blockTable", true, true},
    {"Loading wood blocks...\n", "/blocks_wood.lua", "blockTable", true, true},
    {"Loading Menu blocks...\n", "/blocks_menu.lua", "blockTable", true, true},
    {"Loading Comics blocks...\n", "/blocks_comic.lua", "blockTable", true, true},
    {"Loading Bonus levels blocks...\n", "/blocks_bonusLevels.lua", "blockTable", true, true},
    {"Loading Boss blocks...\n", "/blocks_bosses.lua", "blockTable", true, true},
    {"Loading steel blocks...\n", "/blocks_stone.lua", "blockTable", true, true},
    {"Loading glass blocks...\n", "/blocks_glass.lua", "blockTable", true, true},
    {"Loading misc blocks...\n", "/blocks_gameElements.lua", "blockTable", true, true},
    {"Loading static blocks...\n", "/blocks_static.lua", "blockTable", true, true},
    {"Loading static planet blocks...\n", "/blocks_planets.lua", "blockTable", true, true},
    {"Loading theme blocks...\n", "/blocks_themeObjects.lua", "blockTable", true, true},
    {"Loading decoration blocks...\n", "/blocks_asteroids.lua", "blockTable", true, true},
    {nullptr, "/blocks_decorations.lua", "blockTable", true, true},
    {"Loading sensor blocks...\n", "/blocks_sensors.lua", "blockTable", true, true},
    {"Loading items blocks...\n", "/blocks_items.lua", "blockTable", true, true},
    {"Loading themes...\n", "/themes.lua", "themes", true, false},
    {"Loading textures...\n", "/textures.lua", "textures", false, false},
    {"Loading groups...\n", "/groups.lua", "groups", true, false},
    {"Loading World Attributes...\n", "/worldAttributes.lua", "worldAttributes", false, false},
    {"Loading particles...\n", "/particles.lua", "particleTable", false, false},
};

}  // namespace

lang::Array<char> GameFiles::readDataFile(const lang::String& path) {
  io::FileInputStream file(path);
  io::ByteArrayInputStream whole(file);
  cipher::Bytes cipherText;
  cipherText.resize(whole.available(), 0);
  if (cipherText.size() > 0) {
    whole.read(cipherText.data(), cipherText.size());
  }
  cipher::Bytes plainText;
  if (!cipher::decrypt(dataFileKey(), cipherText, plainText)) {
    lang::throwError(
        io::IOException(lang::Format("{0} could not be deciphered with the data key", path)));
  }
  lang::Array<char> text;
  text.resize(plainText.size(), 0);
  for (int i = 0; i < plainText.size(); ++i) {
    text[i] = char(plainText[i]);
  }
  return text;
}

void GameFiles::runDataText(const lang::Array<char>& text, const lang::String& name,
                            lua::LuaTable* target) {
  io::ByteArrayInputStream in(text.data(), text.size());
  // Lua keeps at most 60 characters of a chunk's name in its messages: from the front of
  // a plain name, but from the end of one marked as a file name with "@", so that the
  // file's own name survives a long folder path. Levels and data tables come from files,
  // as saves do, and run within the same bounds (50 million instructions, 256 MB; a real
  // level or block file needs a small fraction): a broken or hostile one fails to load
  // instead of hanging or exhausting the game.
  state()->compile(&in, text.size(), lang::String("@") + name, target,
                   lua::LuaTableSourceText::kReadBounds);
}

void GameFiles::loadLuaFile(const lang::String& name, const lang::String& tableName,
                            bool intoBlockTable, bool mergeBlocks) {
  // A name that leaves the data folder is the script's mistake, not a missing file: it
  // raises a script error instead of being printed and passed over.
  const lang::String path = dataFilePath(name, "loadLuaFile");
  try {
    const lang::Array<char> text = readDataFile(path);
    if (tableName.length() == 0) {
      runDataText(text, name, &m_game);
      return;
    }
    lua::LuaTable table(state());
    runDataText(text, name, &table);
    if (!intoBlockTable) {
      m_game.setTable(tableName, table);
    } else if (mergeBlocks) {
      addToBlocksTable(table);
    } else {
      m_blockTable.setTable(tableName, table);
    }
  } catch (const lang::Exception& e) {
    lang::Debug::printf("Unable to load lua file %s\n", name.c_str());
    e.showExceptionDialog();
  }
}

int GameFiles::loadLuaFileToObject(lua::LuaState* luaState) {
  const lang::String fileName = luaState->toWholeString(1);
  lua::LuaTable target = luaState->toTable(2);
  const lang::String key = luaState->toWholeString(3);
  const lang::String path = dataFilePath(fileName, "loadLuaFileToObject");
  try {
    const lang::Array<char> text = readDataFile(path);
    if (key.length() == 0) {
      runDataText(text, fileName, &target);
      return 0;
    }
    // The object's table outlives the object: it keeps its "_G", "this" and "gamelua"
    // entries once stored in the target.
    lua::LuaObject object(state());
    object.setTable("gamelua", m_game);
    runDataText(text, fileName, &object);
    target.setTable(key, object);
  } catch (const lang::Exception& e) {
    lang::Debug::printf("Unable to load lua file %s to object\n", fileName.c_str());
    e.showExceptionDialog();
  }
  return 0;
}

void GameFiles::addToBlocksTable(const lua::LuaTable& fileTable) {
  lua::LuaTable blocks = m_blockTable.getTable("blocks");
  lua::LuaState* luaState = state();
  lua::LuaStackRestore restore(luaState);
  lua::LuaState::pushTable(luaState->interpreter(), fileTable);
  const int file = luaState->top();
  luaState->pushNil();
  while (luaState->next(file)) {
    if (luaState->type(-2) == lua::LuaState::TYPE_STRING && luaState->isTable(-1)) {
      const lang::String group = luaState->toWholeString(-2);
      const int entries = luaState->top();
      luaState->pushNil();
      while (luaState->next(entries)) {
        if (luaState->type(-2) == lua::LuaState::TYPE_NUMBER && luaState->isTable(-1)) {
          lua::LuaTable entry = luaState->toTable(-1);
          entry.setNumber("index", luaState->toNumber(-2));
          entry.setString("group", group);
          blocks.setTable(entry.getString("definition"), entry);
        }
        luaState->pop(1);
      }
    }
    luaState->pop(1);
  }
}

void GameFiles::loadBlockData() {
  lua::LuaTable blocks(state());
  lua::LuaTable ground(state());
  ground.setString("type", "box");
  ground.setString("material", "immovable");
  ground.setString("sprite", "");
  ground.setString("texture", "");
  ground.setString("theme", "");
  blocks.setTable("Ground", ground);
  m_game.setTable("blockTable", m_blockTable);
  m_blockTable.setTable("blocks", blocks);

  const lang::String scriptPath = m_game.getString("scriptPath");
  for (const DataFile& data : kDataFiles) {
    if (data.line) {
      lang::Debug::printf("%s", data.line);
    }
    loadLuaFile(scriptPath + data.file, data.tableName, data.intoBlockTable, data.mergeBlocks);
  }
}

bool GameFiles::checkForLuaFile(const lang::String& name) {
  const lang::String path = dataFilePath(name, "checkForLuaFile");
  try {
    io::FileInputStream file(path);
    return true;
  } catch (const lang::Exception&) {
    return false;
  }
}

void GameFiles::onLoadLuaFileFail(const lang::String& name) {
  // Without a script function of that name the table holds this very entry point, and
  // calling it would recurse until the stack overflows: the message is logged instead.
  if (m_forwardingLoadFailure || !scriptHandlesLoadFailures()) {
    lang::Debug::printf("onLoadLuaFileFail: %s\n", name.c_str());
    return;
  }
  m_forwardingLoadFailure = true;
  try {
    m_game.call("onLoadLuaFileFail", name);
  } catch (...) {
    m_forwardingLoadFailure = false;
    throw;
  }
  m_forwardingLoadFailure = false;
}

bool GameFiles::scriptHandlesLoadFailures() const {
  lua::LuaState* luaState = state();
  lua_State* lua = luaState->interpreter();
  lua::LuaStackRestore restore(luaState);
  m_game.pushMember("onLoadLuaFileFail");
  if (!luaState->isFunction(-1)) {
    return false;
  }
  if (!luaState->isCFunction(-1)) {
    return true;
  }
  // The engine's closure carries this object and the method in its three upvalues.
  const lua::LuaFunctor own(const_cast<GameFiles*>(this), &GameFiles::onLoadLuaFileFail);
  void* words[3] = {own.object, own.method[0], own.method[1]};
  for (int i = 0; i < 3; ++i) {
    if (!lua_getupvalue(lua, -1 - i, i + 1) || lua_touserdata(lua, -1) != words[i]) {
      return true;
    }
  }
  return false;
}
