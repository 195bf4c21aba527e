/*
 * Sets up and tears down the game fixture, and moves test files in and out of its folders. The
 * constructor makes the data and per-user folders inside the TempFolder, points both per-user
 * streams at the per-user folder and makes a Resources on the recording context; construct() then
 * makes the GameLua on the shared Lua state, context and resources. Writing and reading go through
 * one cipher, and a bool picks the save-file key for per-user files or the data-file key for data
 * files. The destructor deletes the game object before it clears the stream roots.
 */
#include "support/game/GameFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Throwable.h"
#include "levels/FileCipher.h"

namespace vxtest {

namespace {

// Makes every folder on the way to the file.
void makeParentFolders(const std::string& path) {
  // The search starts at index 1, so the leading slash of an absolute path makes no empty prefix.
  // Each prefix that ends at a slash is made in turn; the last part, the file name, never is. The
  // mkdir results are not checked, so folders that exist already are passed over.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
}

std::string readDecipheredFile(const std::string& path, bool saveKey) {
  const std::string bytes = readFile(path);
  // A file that readFile reports as "<missing>" is passed on as it is and never deciphered.
  if (bytes == "<missing>") {
    return bytes;
  }
  bool ok = false;
  // A failed decipher is reported through ok and turned into the "<undecipherable>" marker.
  const std::string plain = GameFixture::decipher(bytes, saveKey, &ok);
  return ok ? plain : "<undecipherable>";
}

// Each char goes in as unsigned char, so bytes above 0x7F keep their value and do not become
// negative.
cipher::Bytes toBytes(const std::string& text) {
  cipher::Bytes bytes;
  for (char c : text) {
    bytes.add((unsigned char)c);
  }
  return bytes;
}

// The save-file key is for per-user files and the data-file key is for data files.
cipher::Bytes key(bool saveKey) {
  return cipher::configuredKey(saveKey ? cipher::SAVE_FILE_KEY : cipher::DATA_FILE_KEY);
}

}  // namespace

// m_folder is declared first, so it already exists when the two folder paths are built from it.
GameFixture::GameFixture(Construct when)
    : m_dataFolder(m_folder / "data"),
      m_userFolder(m_folder / "user"),
      m_state(new lua::LuaState()),
      m_context(new RecordingContext(800, 600)) {
  makeDirectory(m_dataFolder);
  makeDirectory(m_userFolder);
  // The roots are set before the Resources and the game object exist, so any per-user file they
  // touch is in the fixture's folder.
  io::AppDataInputStream::setRootPath(m_userFolder.c_str());
  io::AppDataOutputStream::setRootPath(m_userFolder.c_str());
  m_resources = new game::Resources(m_context.ptr());
  m_resources->setPath(m_dataFolder.c_str());
  // With LATER, m_game stays null until the test calls construct().
  if (when == Construct::NOW) {
    construct();
  }
}

GameFixture::~GameFixture() {
  // The game object is deleted first, so whatever it saves still goes to the per-user folder
  // before the roots are cleared; the TempFolder is destroyed last because it is declared first.
  destroy();
  m_resources = nullptr;
  io::AppDataInputStream::setRootPath("");
  io::AppDataOutputStream::setRootPath("");
}

void GameFixture::construct() {
  // ASSERT_FALSE returns from this void method on failure, so a second call leaves the existing
  // game object in place.
  ASSERT_FALSE(m_game) << "the fixture's game object exists already";
  m_game = new GameLua(nullptr, m_resources.ptr(), m_state.get(), m_context.ptr());
  // The game object's file lookups are rooted at the fixture's data folder.
  m_game->files().setDataRoot(m_dataFolder.c_str());
}

void GameFixture::destroy() {
  // This releases the fixture's reference. Calling it again only assigns null a second time.
  m_game = nullptr;
}

void GameFixture::run(const std::string& code) {
  m_state->compile(code.data(), int(code.size()), "test", m_game.ptr());
}

std::string GameFixture::runError(const std::string& code) {
  try {
    run(code);
  } catch (const lang::Throwable& e) {
    // Only lang::Throwable is caught here; any other exception still propagates.
    return e.getMessage().format().c_str();
  }
  return "";
}

void GameFixture::runChecked(const std::string& code) {
  try {
    run(code);
  } catch (const lang::Throwable& e) {
    ADD_FAILURE() << code << ": " << e.getMessage().format().c_str();
    // The rethrow stops the test after the failure is recorded.
    throw;
  }
}

std::string GameFixture::putDataFile(const std::string& name, const std::string& text,
                                     bool encipher) {
  const std::string path = dataPath(name);
  makeParentFolders(path);
  writeFile(path, encipher ? GameFixture::encipher(text, false) : text);
  return path;
}

std::string GameFixture::putUserFile(const std::string& name, const std::string& text,
                                     bool encipher) {
  const std::string path = userPath(name);
  makeParentFolders(path);
  writeFile(path, encipher ? GameFixture::encipher(text, true) : text);
  return path;
}

std::string GameFixture::readDataFile(const std::string& path) {
  return readDecipheredFile(path, false);
}

std::string GameFixture::readUserFile(const std::string& path) {
  return readDecipheredFile(path, true);
}

std::string GameFixture::encipher(const std::string& plain, bool saveKey) {
  cipher::Bytes out;
  // A failed encryption fails the test, but the output is still returned.
  EXPECT_TRUE(cipher::encrypt(key(saveKey), toBytes(plain), out));
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
}

std::string GameFixture::decipher(const std::string& cipherText, bool saveKey, bool* ok) {
  cipher::Bytes out;
  const bool deciphered = cipher::decrypt(key(saveKey), toBytes(cipherText), out);
  if (ok) {
    *ok = deciphered;
  }
  // Failure gives an empty string. ok may be null when the caller does not need to know.
  return deciphered ? std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()))
                    : std::string();
}

}  // namespace vxtest
