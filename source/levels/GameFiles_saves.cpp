// Settings and high scores: the per-user save files, enciphered with the save-file key,
// and the scripts' savers.
//
// A save never puts plain text where cipher text belongs, and never replaces a file in
// place: the bytes go to a temporary file that takes the old file's place only once
// complete; the temporary files of saves the process was killed in are removed at the
// next start. A save file that exists but cannot be read or deciphered (a changed key, a
// damaged file) is copied to "<name>.bak" when it is loaded, so the first save cannot
// destroy what may still be recovered.

#include "levels/GameFiles.h"

#include <sys/stat.h>

#include <lua.h>

#include <cstdio>
#include <memory>

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/AtomicFileOutputStream.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "levels/FileCipher.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"

namespace {

bool userFileExists(const lang::String& name) {
  struct stat status;
  const lang::String path = io::AppDataInputStream::m_rootPath + "/" + name;
  return io::AppDataInputStream::m_rootPath.length() > 0 && stat(path.c_str(), &status) == 0;
}

// Every byte the stream has.
cipher::Bytes readAll(io::InputStream& in) {
  cipher::Bytes bytes;
  char piece[4096];
  for (int count; (count = in.read(piece, int(sizeof piece))) > 0;) {
    for (int i = 0; i < count; ++i) {
      bytes.add((unsigned char)piece[i]);
    }
  }
  return bytes;
}

void writeUserFile(const lang::String& name, const cipher::Bytes& bytes) {
  io::AppDataOutputStream out(name);
  out.write(bytes.data(), bytes.size());
  out.close();
}

}  // namespace

lua::LuaTable GameFiles::loadPersistentFile(const lang::String& name) {
  lua::LuaTable table(state());
  if (!userFileExists(name)) {
    // The file comes into being when it is first saved.
    m_messages.add("File Created:" + name);
    return table;
  }
  cipher::Bytes stored;
  cipher::Bytes plain;
  bool opened = false;
  bool readable = false;
  try {
    io::AppDataInputStream in(name);
    opened = true;
    stored = readAll(in);
    readable = cipher::decrypt(m_saveFileKey, stored, plain);
  } catch (const lang::Exception&) {
  }
  if (!readable && !opened) {
    m_messages.add("File Unreadable:" + name);
    return table;
  }
  if (readable) {
    try {
      io::ByteArrayInputStream in(plain.data(), plain.size());
      table.read(&in);
      return table;
    } catch (const lua::LuaBoundsException&) {
      // Text beyond the read bounds is no save we wrote: unreadable, like a damaged file,
      // and nothing of it is kept in the table.
      readable = false;
    } catch (const lang::Exception&) {
      // A save that fails part way keeps what it assigned before the error.
      return table;
    }
  }
  try {
    writeUserFile(name + ".bak", stored);
    m_messages.add("File Unreadable:" + name + " (kept as " + name + ".bak)");
  } catch (const lang::Exception&) {
    m_messages.add("File Unreadable:" + name + " (no copy could be kept)");
  }
  return lua::LuaTable(state());
}

lua::LuaTable GameFiles::saveLuaFile(const lang::String& fileName, const lang::String& tableName,
                                     bool persistent) {
  if (persistent) {
    return savePersistentLuaFile(fileName, tableName);
  }
  const lang::String path = dataFilePath(fileName, "saveLuaFile");
  if (!m_game.isTable(tableName)) {
    return lua::LuaTable();
  }
  lua::LuaTable leftOut;
  const cipher::Bytes text = saveText(m_game.getTable(tableName), leftOut, fileName, "saveLuaFile");
  io::AtomicFileOutputStream out(path);
  out.write(text.data(), text.size());
  out.close();
  return leftOut;
}

lua::LuaTable GameFiles::savePersistentLuaFile(const lang::String& fileName,
                                               const lang::String& tableName) {
  checkUserFileName(fileName, "savePersistentLuaFile");
  lua::LuaTable leftOut;
  const cipher::Bytes text =
      saveText(m_game.getTable(tableName), leftOut, fileName, "savePersistentLuaFile");
  cipher::Bytes enciphered;
  if (!cipher::encrypt(m_saveFileKey, text, enciphered)) {
    // Writing the plain text instead would make a save the next start cannot read; the
    // old file stays.
    throw lua::LuaException(
        lang::Format("savePersistentLuaFile: {0} could not be enciphered; the previous file "
                     "is kept",
                     fileName));
  }
  writeUserFile(fileName, enciphered);
  return leftOut;
}

cipher::Bytes GameFiles::saveText(lua::LuaTable table, lua::LuaTable& leftOut,
                                  const lang::String& fileName, const char* function) {
  cipher::Bytes text;
  try {
    io::ByteArrayOutputStream buffer(&text);
    table.write(&buffer, 0, false);
    return text;
  } catch (const lua::LuaException&) {
    // One entry the text cannot hold must not cost all the others.
  }
  leftOut = lua::LuaTable(state());
  lua::LuaTable kept = writableEntries(table, leftOut);
  text.clear();
  try {
    io::ByteArrayOutputStream buffer(&text);
    kept.write(&buffer, 0, false);
  } catch (const lua::LuaException& e) {
    throw lua::LuaException(lang::Format("{0}: {1} could not be saved: {2}", function, fileName,
                                         e.getMessage().format()));
  }
  return text;
}

lua::LuaTable GameFiles::writableEntries(const lua::LuaTable& table, lua::LuaTable& leftOut) {
  lua::LuaState* luaState = state();
  lua_State* lua = luaState->interpreter();
  lua::LuaStackRestore restore(luaState);
  lua::LuaTable kept(luaState);
  lua::LuaState::pushTable(lua, &table);
  const int source = lua_gettop(lua);
  lua::LuaState::pushTable(lua, &kept);
  const int target = lua_gettop(lua);
  lua::LuaState::pushTable(lua, &leftOut);
  const int refused = lua_gettop(lua);
  lua_pushnil(lua);
  while (lua_next(lua, source)) {
    // The entry alone, written as the whole table would write it.
    lua_newtable(lua);
    lua_pushvalue(lua, -3);
    lua_pushvalue(lua, -3);
    lua_rawset(lua, -3);
    bool writable = true;
    try {
      lua::LuaTable single = luaState->toTable(-1);
      cipher::Bytes scratch;
      io::ByteArrayOutputStream buffer(&scratch);
      single.write(&buffer, 0, false);
    } catch (const lua::LuaException&) {
      writable = false;
    }
    lua_pop(lua, 1);
    lua_pushvalue(lua, -2);
    if (writable) {
      lua_pushvalue(lua, -2);
      lua_rawset(lua, target);
    } else {
      lua_rawseti(lua, refused, int(lua_objlen(lua, refused)) + 1);
    }
    lua_pop(lua, 1);
  }
  return kept;
}

void GameFiles::storePersistentData() {}

void GameFiles::removeUnfinishedSaves() {
  io::AtomicFileOutputStream::removeLeftovers(io::AppDataOutputStream::m_rootPath);
  // saveLevel and the plain saveLuaFile write below the data folder.
  io::AtomicFileOutputStream::removeLeftovers(dataFilePath(lang::String(), "start-up"));
}

lang::String GameFiles::describeKeys(const lua::LuaTable& keys) {
  lua::LuaState* luaState = keys.state();
  lua_State* lua = luaState->interpreter();
  lua::LuaStackRestore restore(luaState);
  lua::LuaState::pushTable(lua, &keys);
  lang::String text;
  const int count = keys.size();
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(lua, -1, i);
    if (i > 1) {
      text = text + ", ";
    }
    const int type = lua_type(lua, -1);
    if (type == LUA_TSTRING) {
      text = text + "'" + lang::String(lua_tostring(lua, -1)) + "'";
    } else if (type == LUA_TNUMBER) {
      char number[32];
      std::snprintf(number, sizeof number, "%g", double(lua_tonumber(lua, -1)));
      text = text + number;
    } else {
      text = text + lua_typename(lua, type);
    }
    lua_pop(lua, 1);
  }
  return text;
}
