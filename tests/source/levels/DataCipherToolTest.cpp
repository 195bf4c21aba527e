/*
 * Runs the data-cipher tool through the shell and checks its output files against the openssl
 * command, the game fixture's readers and the level loader. The tool's path comes from
 * VX_DATACIPHER. Each test works in its own temporary folder. runTool builds the command line,
 * drops the tool's error output and turns the shell's wait status into an exit code. The cases
 * cover enciphering and deciphering with either built-in key, stamping levels with their file
 * name, refusing bad arguments and inputs, and taking keys from environment settings.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "levels/FileCipher.h"
#include "support/TempFolder.h"
#include "support/game/GameFixture.h"

namespace {

using vxtest::GameFixture;

// Writes each byte as two lower-case hex digits, high nibble first, so 0x3a becomes "3a". This is
// the form openssl's -K option takes.
std::string hex(const cipher::Bytes& b) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : b) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The exit status of the tool; settings are "NAME=value " prefixes for the shell.
int runTool(const std::string& arguments, const std::string& settings = "") {
  // Placing the settings before the tool's path makes the shell set them for this one command
  // only.
  const std::string command =
      settings + std::string(VX_DATACIPHER) + " " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  // A tool killed by a signal gives -1, which matches none of the statuses these tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test gets a fresh temporary folder; path names a file inside it without creating that file.
class DataCipherTool : public ::testing::Test {
 protected:
  std::string path(const std::string& name) { return folder / name; }
  vxtest::TempFolder folder;
};

TEST_F(DataCipherTool, EnciphersAsTheOpensslCommandDoesWithEitherKey) {
  const std::string plain = "blocks = { box = { density = 1 } }\n";
  const std::string in = folder.write("plain.lua", plain);
  struct Case {
    const char* option;
    cipher::KeyRole role;
  } cases[] = {{"", cipher::DATA_FILE_KEY}, {"--save-key", cipher::SAVE_FILE_KEY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    ASSERT_EQ(0, runTool(std::string("encipher ") + c.option + " " + in + " " + path("tool")));
    // The IV is 32 zero hex digits, that is 16 zero bytes. Equal output bytes show the tool uses
    // the same cipher, padding and IV as openssl.
    const std::string ssl = "openssl enc -aes-256-cbc -K " + hex(cipher::builtInKey(c.role)) +
                            " -iv " + std::string(32, '0') + " -in " + in + " -out " + path("ssl");
    ASSERT_EQ(0, std::system(ssl.c_str()));
    EXPECT_EQ(vxtest::readFile(path("ssl")), vxtest::readFile(path("tool")));
    // Reading the file back with the fixture's reader for the matching role shows the game can
    // read what the tool wrote.
    EXPECT_EQ(plain, c.role == cipher::SAVE_FILE_KEY ? GameFixture::readUserFile(path("tool"))
                                                     : GameFixture::readDataFile(path("tool")));

    // Deciphering with the same option must give back the original text exactly.
    ASSERT_EQ(
        0, runTool(std::string("decipher ") + c.option + " " + path("tool") + " " + path("back")));
    EXPECT_EQ(plain, vxtest::readFile(path("back")));
  }
}

// A stamp replaces the field's assignment on a line of its own, so a level deciphered and
// stamped again keeps one; any other use of the name is the level's own and stays.
TEST_F(DataCipherTool, StampsALevelWithItsOwnFileName) {
  // The output goes to levels/level3.lua, and the expected stamps name level3.lua, the output's
  // own file name.
  vxtest::makeDirectory(path("levels"));
  struct Case {
    const char* label;
    std::string text;
    std::string stamped;
  } cases[] = {
      {"unstamped", "objects = {}", "objects = {}\nfilename = \"level3.lua\"\n"},
      {"stamped for another name", "objects = {}\nfilename = \"old.lua\"\n",
       "objects = {}\nfilename = \"level3.lua\"\n"},
      {"assigned in the middle, quoted and spaced otherwise",
       "a = 1\r\nfilename='x\\'y';\r\nb = 2\n", "a = 1\r\nb = 2\nfilename = \"level3.lua\"\n"},
      {"every assignment of its own line", "filename = \"a\"\nfilename\t=\t\"b\"  \n",
       "filename = \"level3.lua\"\n"},
      {"other uses stay",
       "filenames = \"a\"\n  filename = \"b\"\nfilename = \"c\" .. d\nt = { filename = \"e\" }\n",
       "filenames = \"a\"\n  filename = \"b\"\nfilename = \"c\" .. d\nt = { filename = \"e\" }\n"
       "filename = \"level3.lua\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string in = folder.write("edited.lua", c.text);
    ASSERT_EQ(0, runTool("encipher --stamp-level " + in + " " + path("levels/level3.lua")));
    // The stamped file is read back with the data key, so stamping also enciphers with the data
    // key.
    EXPECT_EQ(c.stamped, GameFixture::readDataFile(path("levels/level3.lua")));
  }
}

// The README's round trip: decipher a stamped level, encipher it with a stamp again, and the
// file is the same, byte for byte.
TEST_F(DataCipherTool, ADecipheredLevelStampedAgainIsTheSameFile) {
  vxtest::makeDirectory(path("levels"));
  const std::string level = path("levels/level1.lua");
  const std::string in = folder.write("edited.lua", "theme = \"space\"\nworld = {}\n");
  // This first stamped file is the reference. The two rounds check that stamping again adds no
  // second stamp line and changes no byte.
  ASSERT_EQ(0, runTool("encipher --stamp-level " + in + " " + level));
  const std::string first = vxtest::readFile(level);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(0, runTool("decipher " + level + " " + path("plain.lua")));
    ASSERT_EQ(0, runTool("encipher --stamp-level " + path("plain.lua") + " " + level));
    EXPECT_EQ(first, vxtest::readFile(level)) << "round " << round;
  }
}

// What the tool makes, the game loads: a level it stamped passes the level loader's
// file-name check, and the same text unstamped does not.
TEST_F(DataCipherTool, TheGameLoadsALevelItStamped) {
  GameFixture fixture;
  vxtest::makeDirectory(fixture.dataPath("levels"));
  const std::string in = folder.write("edited.lua", "objects = { count = 3 }\n");
  // Both levels hold the same text; only one.lua carries a stamp.
  ASSERT_EQ(0, runTool("encipher --stamp-level " + in + " " + fixture.dataPath("levels/one.lua")));
  ASSERT_EQ(0, runTool("encipher " + in + " " + fixture.dataPath("levels/two.lua")));
  // An empty result means the script ran without error. two is false only if loadLevel failed and
  // left loadedObjects nil, so the unstamped level loaded nothing.
  ASSERT_EQ("", fixture.runError(
                    "worldAttributes = {} deadBlocks = {}"
                    " one = loadLevel('levels/one', false) and loadedObjects.objects.count == 3"
                    " two = loadLevel('levels/two', false) or loadedObjects ~= nil"));
  EXPECT_TRUE(fixture.game().getBoolean("one"));
  EXPECT_FALSE(fixture.game().getBoolean("two"));
}

TEST_F(DataCipherTool, RefusesWhatItCannotDo) {
  const std::string in = folder.write("plain.lua", "a = 1\n");
  // A real enciphered file, for the cases that need something to decipher.
  ASSERT_EQ(0, runTool("encipher " + in + " " + path("data")));
  // Status 1 covers input the tool cannot read, decipher or write. Status 2 covers misuse: an
  // option on the wrong command, an unknown option or command, or a missing output path.
  struct Case {
    std::string arguments;
    int status;
  } cases[] = {
      {"decipher --save-key " + path("data") + " " + path("out"), 1},  // the other key
      {"decipher " + in + " " + path("out"), 1},                       // plain text
      {"encipher " + path("missing") + " " + path("out"), 1},
      {"encipher " + in + " " + path("no/such/folder/out"), 1},
      {"decipher --stamp-level " + path("data") + " " + path("out"), 2},
      {"encipher --other " + in + " " + path("out"), 2},
      {"transcode " + in + " " + path("out"), 2},
      {"encipher " + in, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(c.status, runTool(c.arguments));
  }
  // No case, refused or not, left an output file behind.
  EXPECT_FALSE(vxtest::exists(path("out")));
}

TEST_F(DataCipherTool, UsesTheKeySettingsAndRefusesAMalformedOne) {
  const std::string in = folder.write("plain.lua", "a = 1\n");
  // 64 hex digits give a 32-byte key, here 0xcc in every byte.
  const std::string key(64, 'c');
  // The setting replaces the built-in data key for this run only.
  ASSERT_EQ(0, runTool("encipher " + in + " " + path("custom"), "VX_DATA_FILE_KEY=" + key + " "));
  const std::string ssl = "openssl enc -aes-256-cbc -K " + key + " -iv " + std::string(32, '0') +
                          " -in " + in + " -out " + path("ssl");
  ASSERT_EQ(0, std::system(ssl.c_str()));
  EXPECT_EQ(vxtest::readFile(path("ssl")), vxtest::readFile(path("custom")));

  // Dropping one digit leaves 63, which is refused with status 1 and no output.
  EXPECT_EQ(1, runTool("encipher " + in + " " + path("refused"),
                       "VX_DATA_FILE_KEY=" + key.substr(1) + " "));
  EXPECT_FALSE(vxtest::exists(path("refused")));
}

}  // namespace
