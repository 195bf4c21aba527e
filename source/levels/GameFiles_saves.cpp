// Settings and high scores: the per-user save files, enciphered with the save-file key,
// and the scripts' savers.
//
// A save never puts plain text where cipher text belongs, and never replaces a file in
// place: the bytes go to a temporary file that takes the old file's place only once
// complete; the temporary files of saves the process was killed in are removed at the
// next start. A save file that exists but is not read whole (a changed key, a damaged
// file, text that does not parse or fails part way) is copied aside when it is loaded,
// so the first save cannot destroy what may still be recovered: to "<name>.bak", or,
// when that holds other bytes, to the first free "<name>.<n>.bak". A copy is written as a
// save is, under a temporary name, and given its name only whole and only where that is
// free: it never replaces another, and a copy killed on the way leaves no copy name
// taken. When none can be kept, the file itself is not replaced.

#include "levels/GameFiles.h"

#include <sys/stat.h>

#include <lua.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/AtomicFileOutputStream.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Format.h"
#include "lang/throwError.h"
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

// The full path of a checked per-user file name.
lang::String userPath(const lang::String& name) {
  if (io::AppDataOutputStream::m_rootPath.length() == 0) {
    lang::throwError(
        io::IOException(lang::Format("Per-user folder not set, cannot open \"{0}\"", name)));
  }
  return io::AppDataOutputStream::m_rootPath + "/" + name;
}

// Creates the per-user file name, owner-only, with the bytes; false when a file of that
// name exists, which is never replaced.
bool createUserFile(const lang::String& name, const cipher::Bytes& bytes) {
  io::AtomicFileOutputStream out(userPath(name), io::AtomicFileOutputStream::Rights::OWNER_ONLY,
                                 io::AtomicFileOutputStream::Placing::NEW_NAME_ONLY);
  out.write(bytes.data(), bytes.size());
  return out.closeUnlessTaken();
}

// True when the per-user file name is a file that holds exactly the bytes; false also
// when it cannot be read, or is no file (a folder keeps no copy).
bool sameBytes(const lang::String& name, const cipher::Bytes& bytes) {
  struct stat status;
  if (stat(userPath(name).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  try {
    io::AppDataInputStream in(name);
    const cipher::Bytes held = readAll(in);
    return held.size() == bytes.size() && std::equal(held.begin(), held.end(), bytes.begin());
  } catch (const lang::Exception&) {
    return false;
  }
}

// The name a save that may not be replaced is held under: folded, so that "./x" and
// "a/../x" name the same file as "x".
lang::String heldName(const lang::String& name) {
  try {
    return io::PathName(name).toString();
  } catch (const lang::Exception&) {
    // Too long to fold, and so too long to be saved.
    return name;
  }
}

void writeUserFile(const lang::String& name, const cipher::Bytes& bytes) {
  io::AppDataOutputStream out(name);
  out.write(bytes.data(), bytes.size());
  out.close();
}

}  // namespace

lua::LuaTable GameFiles::loadPersistentFile(const lang::String& name) {
  checkUserFileName(name, "loadPersistentFile");
  const int held = m_notReplaced.indexOf(heldName(name));
  if (held >= 0) {
    m_notReplaced.remove(held);
  }
  lua::LuaTable table(state());
  if (!userFileExists(name)) {
    // The file comes into being when it is first saved.
    m_messages.add("File Created:" + name);
    return table;
  }
  cipher::Bytes stored;
  cipher::Bytes plain;
  bool readable = false;
  try {
    io::AppDataInputStream in(name);
    stored = readAll(in);
    readable = cipher::decrypt(m_saveFileKey, stored, plain);
  } catch (const lang::Exception&) {
    // Its bytes cannot even be copied (it cannot be opened, or a read fails): only
    // keeping the file itself saves them.
    m_notReplaced.add(heldName(name));
    m_messages.add("File Unreadable:" + name + " (not replaced: it cannot be copied)");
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
      table = lua::LuaTable(state());
    } catch (const lang::Exception&) {
      // Text that does not parse, or fails part way: the table keeps what it assigned
      // before the error, and the file, which holds more, is set aside like any other
      // save that was not read whole.
    }
  }
  m_messages.add("File Unreadable:" + name + " (" + setAside(name, stored) + ")");
  return table;
}

lang::String GameFiles::setAside(const lang::String& name, const cipher::Bytes& stored) {
  try {
    for (int number = 0; number < kMostCopiesSetAside; ++number) {
      const lang::String copy = checkUserFileName(copyName(name, number), "loadPersistentFile");
      // A taken name is only compared: a copy is written only where it may be placed.
      if (userFileExists(copy) ? sameBytes(copy, stored)
                               : createUserFile(copy, stored) || sameBytes(copy, stored)) {
        return "kept as " + copy;
      }
    }
    m_notReplaced.add(heldName(name));
    return lang::Format("not replaced: every copy name from {0} to {1} is taken", copyName(name, 0),
                        copyName(name, kMostCopiesSetAside - 1))
        .format();
  } catch (const lang::Exception& e) {
    m_notReplaced.add(heldName(name));
    return lang::Format("not replaced: its copy failed: {0}", e.getMessage().format()).format();
  }
}

lang::String GameFiles::copyName(const lang::String& name, int number) {
  if (number == 0) {
    return name + ".bak";
  }
  return lang::Format("{0}.{1}.bak", name, number).format();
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
  if (m_notReplaced.indexOf(heldName(fileName)) >= 0) {
    throw lua::LuaException(
        lang::Format("savePersistentLuaFile: {0} could not be read whole and no copy of it "
                     "could be kept, so it is not replaced",
                     fileName));
  }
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
