#pragma once

// A game object on a real Lua state, for the game-world tests: a GameLua with a
// RecordingContext (800 x 600), a game::Resources, and a data folder and a per-user
// folder inside one TempFolder. The per-user streams' root is set to the per-user folder
// for the fixture's lifetime (and cleared after), and the game object finds its data
// files in the data folder; there is no application object.
//
//   vxtest::GameFixture fixture;
//   fixture.run("x = getGravityForceMultiplier()");
//   EXPECT_EQ(4, fixture.game().getNumber("x"));
//   fixture.putDataFile("levels/one.lua", "a = 1");            // enciphered, data-file key
//   fixture.putUserFile("settings.lua", "volume = 3", false);  // plain text
//
// Tests of construction itself make the fixture with Construct::LATER, put their files
// in place and then call construct(). destroy() deletes the game object early (it
// saves); the destructor does it otherwise.

#include <memory>
#include <string>

#include "game/Resources.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "scripting/GameLua.h"
#include "support/TempFolder.h"
#include "support/gr/RecordingContext.h"

namespace vxtest {

class GameFixture {
 public:
  enum class Construct { NOW, LATER };

  explicit GameFixture(Construct when = Construct::NOW);
  ~GameFixture();

  GameFixture(const GameFixture&) = delete;
  GameFixture& operator=(const GameFixture&) = delete;

  void construct();
  // Deletes the game object (which saves settings and high scores); safe to repeat.
  void destroy();

  lua::LuaState& lua() { return *m_state; }
  // Only between construct() and destroy().
  GameLua& game() { return *m_game; }
  bool hasGame() const { return m_game != nullptr; }
  RecordingContext& context() { return *m_context; }
  game::Resources& resources() { return *m_resources; }

  // Runs Lua code with the game object's table as its environment (as the main game
  // script runs; the interpreter's globals are reachable as _G, e.g. _G.type). A script
  // error throws lua::LuaException (or the engine exception a native function raised).
  void run(const std::string& code);
  // The same, but returns the error's message, or "" when the code ran.
  std::string runError(const std::string& code);
  // The same, but an error is also a failure of the running test, with its message.
  void runChecked(const std::string& code);

  const std::string& dataFolder() const { return m_dataFolder; }
  const std::string& userFolder() const { return m_userFolder; }
  std::string dataPath(const std::string& name) const { return m_dataFolder + "/" + name; }
  std::string userPath(const std::string& name) const { return m_userFolder + "/" + name; }

  // Writes a file below the data folder (making its folders), enciphered with the
  // data-file key unless encipher is false; returns its path.
  std::string putDataFile(const std::string& name, const std::string& text, bool encipher = true);
  // The same in the per-user folder, with the save-file key.
  std::string putUserFile(const std::string& name, const std::string& text, bool encipher = true);

  // The plain text of an enciphered file in a folder of the fixture (or any path);
  // "<undecipherable>" when it does not decipher, "<missing>" when it is absent.
  static std::string readDataFile(const std::string& path);
  static std::string readUserFile(const std::string& path);

  // The keys the game object uses (the configured keys, built-in by default).
  static std::string encipher(const std::string& plain, bool saveKey);
  static std::string decipher(const std::string& cipherText, bool saveKey, bool* ok = nullptr);

 private:
  TempFolder m_folder;
  std::string m_dataFolder;
  std::string m_userFolder;
  std::unique_ptr<lua::LuaState> m_state;
  lang::Ptr<RecordingContext> m_context;
  lang::Ptr<game::Resources> m_resources;
  lang::Ptr<GameLua> m_game;
};

}  // namespace vxtest
