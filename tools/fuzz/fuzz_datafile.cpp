// The game's enciphered data files on arbitrary text: a level or one of the data tables
// of the demo game replaced by the input, then the whole game started on it (its
// start-up loads every data table and the first level and builds the level's world) and
// run for a few frames. The first byte picks the file: level 1, or one of the data tables
// (materials, blocks, themes, textures, groups, world attributes, particles, the star
// limits, the load list). The harness enciphers the text with the data-file key, so the
// fuzzer works on the plain text; with bit 7 of the first byte set the input is taken as
// the file's bytes as they stand, so the deciphering itself meets bad data too.
//
// A first byte of 0x7F (or 0xFF) picks the extreme values instead: the demo's own files,
// with pairs of bytes after it each setting one number the game reads to one extreme
// value (DataFileNumbers.h). The game then also spawns particles, decorates a block and
// predicts a shot, so those numbers meet the code that uses them.

#include <map>
#include <string>
#include <vector>

#include "DataFileNumbers.h"
#include "FuzzSupport.h"
#include "GameWorld.h"

namespace {

const char* const kFiles[] = {
    "levels/level1.lua",         "scripts/materials.lua",      "scripts/damagefactors.lua",
    "scripts/blocks_wood.lua",   "scripts/blocks_planets.lua", "scripts/blocks_stone.lua",
    "scripts/blocks_glass.lua",  "scripts/quibs.lua",          "scripts/themes.lua",
    "scripts/textures.lua",      "scripts/groups.lua",         "scripts/worldAttributes.lua",
    "scripts/particles.lua",     "scripts/starLimits.lua",     "scripts/loadlist.lua",
    "scripts/blocks_sensors.lua"};
const int kFileCount = int(sizeof(kFiles) / sizeof(kFiles[0]));
const int kExtremeMode = 0x7F;
// More pairs than this add little: most numbers run away alone.
const size_t kMostPairs = 16;

// Reaches the code the numbers size: the particles, a block's decorations, the aiming
// prediction and its stream.
const char* const kUseTheNumbers =
    "_G.pcall(_G.particles.addParticles, 'impact', 12, 300, 300, 10, 10, 0)\n"
    "_G.pcall(_G.particles.addParticles, 'debris', 16, 300, 300, 30, 30, 0)\n"
    "_G.pcall(setDecorationObjects, 'nearWood')\n"
    "_G.pcall(setVelocity, 'QuibSimulation', 10, -5)\n"
    "_G.pcall(ClearSimulationTrajectory)\n"
    "_G.pcall(updateQuibTrajectoryTable)\n"
    "_G.pcall(populateAimingAid)\n"
    "_G.pcall(enableAimingAid, true)\n";

std::string withValue(const char* statement, const char* value) {
  std::string text(statement);
  const size_t at = text.find("%s");
  return text.replace(at, 2, value);
}

void runGame(const std::string& startedCode) {
  vxfuzz::GameRun run(vxfuzz::World::DEMO);
  for (int i = 0; i < 2; ++i) {
    run.frame();
  }
  if (!startedCode.empty()) {
    run.run(startedCode, "numbers");
  }
  for (int i = 0; i < 2; ++i) {
    run.frame();
  }
  // The level again, as the game's restart loads it.
  run.run("_G.pcall(startLevel, 1)", "restart");
  run.frame();
}

// The demo's files with the chosen numbers appended; the statements without a file run
// once the game has started.
void runExtremes(const uint8_t* data, size_t size) {
  const std::string root = vxfuzz::worldRoot(vxfuzz::World::DEMO) + "/data/";
  std::map<std::string, std::string> appended;
  std::string startedCode;
  for (size_t i = 0; i + 1 < size && i / 2 < kMostPairs; i += 2) {
    const vxfuzz::DataNumber& number = vxfuzz::kDataNumbers[data[i] % vxfuzz::kDataNumberCount];
    const std::string line = withValue(
        number.statement, vxfuzz::kExtremeValues[data[i + 1] % vxfuzz::kExtremeValueCount]);
    if (number.file) {
      appended[number.file] += line + "\n";
    } else {
      // Each on its own, so one that fails (a level without the object) stops no other.
      startedCode += "_G.pcall(function() " + line + " end)\n";
    }
  }
  startedCode += kUseTheNumbers;
  std::vector<std::pair<std::string, std::string>> originals;
  for (const auto& entry : appended) {
    const std::string path = root + entry.first;
    originals.push_back({path, vxfuzz::readWhole(path)});
    const std::string plain =
        vxfuzz::readWhole(std::string(VX_FUZZ_ROOT) + "/data/source/" + entry.first);
    vxfuzz::writeFile(path, vxfuzz::encipher(plain + "\n" + entry.second));
  }
  vxfuzz::expectEngineErrorsOnly([&] { runGame(startedCode); });
  for (const auto& original : originals) {
    vxfuzz::writeFile(original.first, original.second);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) {
    return 0;
  }
  if ((data[0] & 0x7F) == kExtremeMode) {
    runExtremes(data + 1, size - 1);
    return 0;
  }
  const std::string path =
      vxfuzz::worldRoot(vxfuzz::World::DEMO) + "/data/" + kFiles[(data[0] & 0x7F) % kFileCount];
  const std::string original = vxfuzz::readWhole(path);
  const std::string text = vxfuzz::text(data + 1, size - 1);
  vxfuzz::writeFile(path, (data[0] & 0x80) ? text : vxfuzz::encipher(text));
  vxfuzz::expectEngineErrorsOnly([&] { runGame(std::string()); });
  vxfuzz::writeFile(path, original);
  return 0;
}
