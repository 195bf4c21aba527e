// The game's files: construction with the two keys, the confinement of script-given file
// names to their folders and the data folder.

#include "levels/GameFiles.h"

#include <utility>

#include "io/PathName.h"
#include "io/RootedPath.h"
#include "lang/Format.h"
#include "levels/FileCipher.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"

namespace {

// Throws a script error (LuaException), not an IOException, so the scripts' loaders raise it to
// the caller instead of catching it as a missing file.
void checkConfined(const lang::String& name, const char* function) {
  if (!io::isNameInsideRoot(name)) {
    throw lua::LuaException(lang::Format("{0}: the file name '{1}' is outside its folder",
                                         lang::String(function), io::shownPath(name)));
  }
}

}  // namespace

// Members start in declaration order, so both keys are read, and a malformed key setting throws,
// before either Lua table is made.
GameFiles::GameFiles(lua::LuaObject& game, PathLookup appPath)
    : m_game(game),
      m_appPath(std::move(appPath)),
      m_dataFileKey(cipher::configuredKey(cipher::DATA_FILE_KEY)),
      m_saveFileKey(cipher::configuredKey(cipher::SAVE_FILE_KEY)),
      m_blockTable(game.state()),
      m_editorTable(game.state()) {}

lua::LuaState* GameFiles::state() const {
  return m_game.state();
}

void GameFiles::setDataRoot(const lang::String& folder) {
  m_dataRoot = folder;
}

lang::String GameFiles::dataFilePath(const lang::String& name, const char* function) const {
  checkConfined(name, function);
  // An application lookup takes precedence, and the data root is then ignored.
  if (m_appPath) {
    return m_appPath(name);
  }
  // With no data root the name stays relative to the working folder; with root "data", "x.lua"
  // gives "data/x.lua" and the empty name "data/".
  if (m_dataRoot.length() == 0) {
    return name;
  }
  return m_dataRoot + "/" + name;
}

// Returns the caller's own string, so the reference lives only as long as that argument.
const lang::String& GameFiles::checkUserFileName(const lang::String& name, const char* function) {
  checkConfined(name, function);
  return name;
}

lua::LuaTable GameFiles::worldAttributes() const {
  return m_game.getTable("worldAttributes");
}
