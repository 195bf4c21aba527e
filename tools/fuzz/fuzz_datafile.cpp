// The game's enciphered data files on arbitrary text: a level or one of the data tables
// of the demo game replaced by the input, then the whole game started on it (its
// start-up loads every data table and the first level and builds the level's world) and
// run for a few frames. The first byte picks the file: level 1, or one of the data tables
// (materials, blocks, themes, textures, groups, world attributes, particles, the star
// limits, the load list). The harness enciphers the text with the data-file key, so the
// fuzzer works on the plain text; with bit 7 of the first byte set the input is taken as
// the file's bytes as they stand, so the deciphering itself meets bad data too.

#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::string path =
      vxfuzz::worldRoot(vxfuzz::World::DEMO) + "/data/" + kFiles[(data[0] & 0x7F) % kFileCount];
  const std::string original = vxfuzz::readWhole(path);
  const std::string text = vxfuzz::text(data + 1, size - 1);
  vxfuzz::writeFile(path, (data[0] & 0x80) ? text : vxfuzz::encipher(text));
  vxfuzz::expectEngineErrorsOnly([&] {
    vxfuzz::GameRun run(vxfuzz::World::DEMO);
    for (int i = 0; i < 4; ++i) {
      run.frame();
    }
    // The level again, as the game's restart loads it.
    run.run("_G.pcall(startLevel, 1)", "restart");
    run.frame();
  });
  vxfuzz::writeFile(path, original);
  return 0;
}
