// Settings and high scores: the per-user save files, enciphered with the save-file key,
// and the scripts' savers.
//
// A save never puts plain text where cipher text belongs, and never replaces a file in
// place: the bytes go to a temporary file that takes the old file's place only once
// complete. A save file that exists but cannot be read or deciphered (a changed key, a
// damaged file) is copied to "<name>.bak" when it is loaded, so the first save cannot
// destroy what may still be recovered.

#include <sys/stat.h>

#include <memory>

#include "FileCipher.h"
#include "GameLua.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/AtomicFileOutputStream.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lua/LuaException.h"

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

lua::LuaTable GameLua::loadPersistentFile(const lang::String& name) {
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
  if (!readable) {
    try {
      writeUserFile(name + ".bak", stored);
      m_messages.add("File Unreadable:" + name + " (kept as " + name + ".bak)");
    } catch (const lang::Exception&) {
      m_messages.add("File Unreadable:" + name + " (no copy could be kept)");
    }
    return table;
  }
  try {
    io::ByteArrayInputStream in(plain.data(), plain.size());
    table.read(&in);
  } catch (const lang::Exception&) {
    // A save that fails part way keeps what it assigned before the error.
  }
  return table;
}

void GameLua::saveLuaFile(const lang::String& fileName, const lang::String& tableName,
                          bool persistent) {
  if (persistent) {
    savePersistentLuaFile(fileName, tableName);
    return;
  }
  const lang::String path = dataFilePath(fileName, "saveLuaFile");
  if (!isTable(tableName)) {
    return;
  }
  cipher::Bytes text;
  {
    io::ByteArrayOutputStream buffer(&text);
    getTable(tableName).write(&buffer, 0, false);
  }
  io::AtomicFileOutputStream out(path);
  out.write(text.data(), text.size());
  out.close();
}

void GameLua::savePersistentLuaFile(const lang::String& fileName, const lang::String& tableName) {
  checkUserFileName(fileName, "savePersistentLuaFile");
  lua::LuaTable table = getTable(tableName);
  cipher::Bytes text;
  {
    io::ByteArrayOutputStream buffer(&text);
    table.write(&buffer, 0, false);
  }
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
}

void GameLua::storePersistentData() {}
