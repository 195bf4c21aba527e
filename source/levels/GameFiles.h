#pragma once

// The game's files: the data folder and the confinement of the file names scripts give,
// the two keys and the reading and deciphering of the shipped data files, the data tables
// they fill (the block table, the editor's block table, the world attributes), the
// per-user saves (settings, high scores and the other persistent tables) and the queue of
// messages about them that the scripts receive through "onLoadLuaFileFail".
//
// It is given the game's script table, in whose Lua state it makes its tables, which the
// data files run in or publish to and the savers read from, and, when the game runs in an
// application, the application's lookup of data file paths. The game object registers the
// script functions below on it.

#include <functional>

#include "lang/Array.h"
#include "lang/String.h"
#include "lua/LuaTable.h"

namespace lua {
class LuaObject;
class LuaState;
}  // namespace lua

class GameFiles {
 public:
  // The full path of a data file name (framework::App::path).
  using PathLookup = std::function<lang::String(const lang::String&)>;

  // Reads the configured keys: a malformed key setting throws io::IOException here, before
  // any file is read with it. Without a path lookup data files are found below the data
  // root (setDataRoot).
  GameFiles(lua::LuaObject& game, PathLookup appPath);

  GameFiles(const GameFiles&) = delete;
  GameFiles& operator=(const GameFiles&) = delete;

  // --- Paths and keys
  // The data folder when there is no application (tools, tests).
  void setDataRoot(const lang::String& folder);
  // The full path of a data file named by a script or a data file; the empty name names
  // the data folder itself. A name that is absolute, holds a NUL byte or a ':' or climbs
  // out of the data folder raises the script error
  // "<function>: the file name '<name>' is outside its folder" (a NUL byte shown as \0).
  lang::String dataFilePath(const lang::String& name, const char* function) const;
  // The same check for a name in the per-user folder; returns the name for the per-user
  // streams, which resolve it against that folder.
  static const lang::String& checkUserFileName(const lang::String& name, const char* function);
  const lang::Array<unsigned char>& dataFileKey() const { return m_dataFileKey; }
  const lang::Array<unsigned char>& saveFileKey() const { return m_saveFileKey; }

  // --- Data files (GameFiles_data.cpp)
  // The deciphered text of a data file; a file that does not decipher with the data key
  // throws io::IOException naming it.
  lang::Array<char> readDataFile(const lang::String& path);
  // Runs deciphered text with target as its environment; name is the file's, for the
  // script's error messages.
  void runDataText(const lang::Array<char>& text, const lang::String& name, lua::LuaTable* target);
  // Script functions.
  void loadBlockData();
  bool checkForLuaFile(const lang::String& name);
  void onLoadLuaFileFail(const lang::String& message);
  int loadLuaFileToObject(lua::LuaState* state);
  void loadLuaFile(const lang::String& name, const lang::String& tableName, bool intoBlockTable,
                   bool mergeBlocks);
  // Adds the groups of one block file to blockTable.blocks.
  void addToBlocksTable(const lua::LuaTable& fileTable);
  // The block table the data files fill: blocks, themes, damage factors...
  const lua::LuaTable& blockTable() const { return m_blockTable; }
  // The table the editor's plain-text block files are read into.
  lua::LuaTable& editorTable() { return m_editorTable; }
  // The world attributes the last data load published ("worldAttributes").
  lua::LuaTable worldAttributes() const;
  // The level last loaded by name.
  const lang::String& levelName() const { return m_levelName; }
  void setLevelName(const lang::String& name) { m_levelName = name; }

  // --- Saves (GameFiles_saves.cpp)
  // A save file's table. The name is checked as the savers check it. A missing file gives an
  // empty table and queues "File Created:<name>". A file that is not read whole is set aside
  // and queues "File Unreadable:<name> (<what became of it>)": its bytes are copied to a free
  // copy name (copyName) unless a copy with the same bytes is there, so the next save cannot
  // destroy them ("kept as <copy>"); when no copy can be kept (every name taken, the file
  // cannot be read, the copy fails), the savers refuse to replace the file until a later load
  // reads it whole or keeps a copy. The table is empty when the file does not decipher or its
  // text does not parse or goes beyond the read bounds; text that fails part way keeps what it
  // assigned before the error.
  lua::LuaTable loadPersistentFile(const lang::String& name);
  // How many copies of one save can be set aside, and the name of copy number (from 0):
  // "<name>.bak", then "<name>.1.bak", "<name>.2.bak"...
  static constexpr int kMostCopiesSetAside = 100;
  static lang::String copyName(const lang::String& name, int number);
  // Both savers, the plain one under the data folder and the enciphered one in the
  // per-user folder (which refuses a file that could not be read whole and kept at
  // load), write every entry of the table that can be written and return nil,
  // or, when some could not (a top-level key that is not a Lua name, a value without a
  // text form that reads back), a list of those entries' keys; the rest is saved.
  lua::LuaTable saveLuaFile(const lang::String& fileName, const lang::String& tableName,
                            bool persistent);
  lua::LuaTable savePersistentLuaFile(const lang::String& fileName, const lang::String& tableName);
  void storePersistentData();
  // Start-up: removes the temporary files that saves interrupted before they completed
  // (the process was killed) left in the per-user folder, the data folder or any folder
  // below them; nothing else there is touched.
  void removeUnfinishedSaves();
  // A new table with the entries of table that can be written as save text on their own;
  // the keys of the others are appended to the list leftOut.
  lua::LuaTable writableEntries(const lua::LuaTable& table, lua::LuaTable& leftOut);
  // The keys of a list as a message shows them: strings quoted, numbers as numbers, other
  // keys by their type.
  static lang::String describeKeys(const lua::LuaTable& keys);

  // --- Messages for the scripts
  const lang::Array<lang::String>& messages() const { return m_messages; }
  void queueErrorMessage(const lang::String& text) { m_messages.add(text); }
  // Start-up empties the queue once its messages went to "onLoadLuaFileFail".
  void clearMessages() { m_messages.clear(); }

 private:
  // The save text of table, with every entry that can be written; the keys of the others
  // go to leftOut, made a new list then (it stays nil when nothing is left out). Should
  // the text fail as a whole, the error names the function and the file.
  lang::Array<unsigned char> saveText(lua::LuaTable table, lua::LuaTable& leftOut,
                                      const lang::String& fileName, const char* function);
  // Keeps the bytes of a save that was not read whole beside it, and says where for the
  // message: "kept as <copy>", or, when none can be kept, "not replaced: <why>".
  lang::String setAside(const lang::String& name, const lang::Array<unsigned char>& stored);
  lua::LuaState* state() const;
  // True when "onLoadLuaFileFail" of the game's table is a function other than this
  // object's own.
  bool scriptHandlesLoadFailures() const;

  lua::LuaObject& m_game;
  PathLookup m_appPath;
  lang::String m_dataRoot;
  lang::Array<unsigned char> m_dataFileKey;
  lang::Array<unsigned char> m_saveFileKey;
  lua::LuaTable m_blockTable;
  lua::LuaTable m_editorTable;
  lang::String m_levelName;
  lang::Array<lang::String> m_messages;
  // Saves that were not read whole and of which no copy could be kept: never replaced.
  lang::Array<lang::String> m_notReplaced;
  // Set while onLoadLuaFileFail hands a message to the scripts.
  bool m_forwardingLoadFailure = false;
};
