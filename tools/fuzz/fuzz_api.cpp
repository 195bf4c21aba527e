// The script functions under hostile calls: random calls of every function of the game
// object and of the resource table "res", with arguments that scripts should never pass
// (nil, wrong types, NaN, infinities, -0, huge numbers, empty and 100,000-byte strings,
// names that exist and names that do not, cyclic and deep tables), interleaved with
// frames (the scripts' update, the physics steps and the drawing) and made from inside
// the engine's callbacks too (collisions, update, draw, the force step). On the demo game
// (data/, made by the main build) and on a bare world without scripts.
//
// The input is a script: a first line "-- world: demo" or "-- world: bare", then Lua
// statements, with lines "--frame" where a frame runs. Any other input is turned into
// such a script first: byte 0 picks the world, the rest the statements. Every call is
// made through pcall, so a script error is the engine saying no; a crash, a sanitizer
// report or a hang is a fault. With VX_FUZZ_API_SHOW set the script is printed before it
// runs: that is how a saved crash input becomes a short script in crashes/api/.
//
// Functions that reach outside the process (opening web addresses, playing videos,
// recording sound) and the one that prints every global are left out.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "GameWorld.h"

namespace {

const std::set<std::string> kLeftOut = {"openURL",         "playVideo",      "createAudioInput",
                                        "startAudioInput", "stopAudioInput", "printGlobals"};

const char* const kCallbacks[] = {"enterCollision",          "exitCollision", "blockCollision",
                                  "quibCollision",           "update",        "draw",
                                  "applyForcesAtPhysicsStep"};

const char* const kValues[] = {
    // nothing, truth values
    "nil", "true", "false",
    // numbers
    "0", "-0", "1", "-1", "0.5", "2", "7", "30", "100", "-250", "1e6", "-1e6", "1e38", "-1e38",
    "3.4e38", "1e-45", "1/0", "-1/0", "0/0", "2^31", "-2^31", "2^63", "16777217", "65535",
    // strings: empty, huge, odd bytes, and names the worlds know or do not
    "\"\"", "_G.string.rep(\"a\", 100000)", "_G.string.rep(\"\\255\", 999)", "\"a\\0b\"",
    "\"%s%n{0}{9}\"", "\"o1\"", "\"o2\"", "\"o3\"", "\"missing\"", "\"planet\"", "\"nearGlass\"",
    "\"towerWood\"", "\"QuibSimulation\"", "\"QUIB_RED\"", "\"WOOD_BOX\"", "\"GLASS_BOX\"",
    "\"PLANET_BIG\"", "\"Ground\"", "\"AIM_DOT\"", "\"TRAIL_DOT\"", "\"space\"", "\"dejavu22\"",
    "\"launch\"", "\"levels/level1\"", "\"levels/level2\"", "\"scripts/materials.lua\"",
    "\"images/demo.spr\"", "\"fonts/dejavu22.fnt\"", "\"audio/hit.wav\"", "\"../../etc/passwd\"",
    "\"/etc/passwd\"", "\"box\"", "\"circle\"", "\"revolute\"", "\"distance\"", "\"wood\"",
    "\"en_EN\"", "\"ALL\"", "\"TEXTS_BASIC\"", "\"settings.lua\"", "\"settings\"",
    // tables: plain, odd, cyclic, deep, and the world's own
    "{}", "{1, 2, 3}", "{x = 1, y = 2}", "{{x = 0, y = 0}, {x = 1, y = 0}, {x = 0, y = 1}}",
    "{0/0, 1/0, -1/0}", "{[1] = {}, [3] = \"x\", n = -1}",
    "(function() local t = {} t[1] = t t.t = t t.x = t return t end)()",
    "(function() local t = {} for i = 1, 300 do t = {t, x = t, [1] = t} end return t end)()",
    "{_G.string.rep(\"a\", 100000)}", "_G", "res", "blockTable", "loadedObjects", "objects",
    // functions
    "_G.print", "function() end", "function() _G.error(\"x\") end", "function(...) return ... end"};
const int kValueCount = int(sizeof(kValues) / sizeof(kValues[0]));

struct Api {
  std::vector<std::string> game;
  std::vector<std::string> res;
};

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    if (kLeftOut.count(word) == 0) {
      out.push_back(word);
    }
  }
  return out;
}

// The native functions of the game object and of "res", in name order, asked of a bare
// world once.
const Api& api() {
  static const Api names = [] {
    vxfuzz::GameRun run(vxfuzz::World::BARE);
    run.run(
        "local function natives(t)\n"
        "  local names = {}\n"
        "  for k, v in _G.pairs(t) do\n"
        "    if _G.type(k) == 'string' and _G.type(v) == 'function' and\n"
        "       not _G.pcall(_G.string.dump, v) then names[#names + 1] = k end\n"
        "  end\n"
        "  _G.table.sort(names)\n"
        "  return _G.table.concat(names, ' ')\n"
        "end\n"
        "apiGame = natives(_G.getfenv(1))\n"
        "apiRes = natives(res)\n",
        "names");
    Api found{words(run.game().getString("apiGame").c_str()),
              words(run.game().getString("apiRes").c_str())};
    if (found.game.size() < 100 || found.res.size() < 20) {
      std::fprintf(stderr, "fuzz_api: only %zu game and %zu res functions found\n",
                   found.game.size(), found.res.size());
      std::abort();
    }
    return found;
  }();
  return names;
}

std::string value(FuzzedDataProvider& in, bool inCallback) {
  const int pick = in.ConsumeIntegralInRange<int>(0, kValueCount + (inCallback ? 1 : -1));
  if (pick >= kValueCount) {
    return pick == kValueCount ? "a" : "b";
  }
  return kValues[pick];
}

// A compound body description as the level loader writes one: one to three children of
// the four kinds, small and close to the body, at a density from ordinary to the ends of
// the float range (denormal ones among them). Now and then one field is swapped for a
// hostile value.
std::string compoundDescription(FuzzedDataProvider& in, bool inCallback, const std::string& name,
                                const std::string& x, const std::string& y) {
  static const char* const kDensities[] = {"1",     "0.5",   "0",    "100",  "1e-45",
                                           "1e-40", "1e-38", "5e37", "1e38", "3.4e38"};
  static const char* const kShapes[] = {
      "type = 'box', width = 1, height = 2",
      "type = 'box', width = 0.01, height = 3",
      "type = 'circle', radius = 0.5",
      "type = 'circle', radius = 2",
      "type = 'line', vertices = {{0, 0}, {1, 0}, {1, 1}}",
      "type = 'polygon'",
  };
  static const char* const kOutlines[] = {
      "{{0, 0}, {10, 0}, {0, 10}}",
      "{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}",  // concave: several pieces
      "{{0, 0}, {2, 0}, {1, 0.01}}",                       // a sliver
      "{{0, 0}, {1, 0}, {2, 0}}",                          // no area
      "{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}",  // a pinch point
  };
  std::vector<std::string> fields = {
      "name = " + name, "x = " + x, "y = " + y,
      "angle = " + std::to_string(in.ConsumeIntegralInRange<int>(0, 6)),
      "material = {density = " + std::string(in.PickValueInArray(kDensities)) +
          ", friction = 0.5, restitution = 0.1}"};
  std::string children;
  const int count = in.ConsumeIntegralInRange<int>(1, 3);
  for (int i = 0; i < count; ++i) {
    const std::string shape = in.PickValueInArray(kShapes);
    children += "{x = " + std::to_string(in.ConsumeIntegralInRange<int>(-2, 2)) +
                ", y = " + std::to_string(in.ConsumeIntegralInRange<int>(-2, 2)) +
                ", angle = 0.5, definition = 'WOOD_BOX', blockData = {" + shape + ", sprite = ''}" +
                (shape == "type = 'polygon'"
                     ? ", worldVertices = " + std::string(in.PickValueInArray(kOutlines))
                     : "") +
                "}, ";
  }
  fields.push_back("children = {" + children + "}");
  if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
    std::string& field = fields[in.ConsumeIntegralInRange<size_t>(0, fields.size() - 1)];
    field = field.substr(0, field.find('=') + 2) + value(in, inCallback);
  }
  std::string table = "{";
  for (const std::string& field : fields) {
    table += field + ", ";
  }
  return table + "}";
}

// A well-formed call that builds up or changes the world, so that the hostile calls meet
// bodies that exist, touch and collide: bodies of one to three units close together,
// physics on, velocities towards each other; compound bodies among them. Now and then one
// argument is swapped for a hostile value, which reaches the checks behind the argument
// types.
std::string wellFormed(FuzzedDataProvider& in, bool inCallback) {
  const std::string name = "\"o" + std::to_string(in.ConsumeIntegralInRange<int>(1, 3)) + "\"";
  const std::string x = std::to_string(in.ConsumeIntegralInRange<int>(0, 6));
  const std::string y = std::to_string(in.ConsumeIntegralInRange<int>(0, 6));
  const std::string size = std::to_string(in.ConsumeIntegralInRange<int>(1, 3));
  const std::string flag = in.ConsumeBool() ? "true" : "false";
  std::vector<std::string> arguments;
  switch (in.ConsumeIntegralInRange<int>(0, 8)) {
    case 0:
      arguments = {"createBox", name,  "\"\"", x,      y,    size, size,
                   "1",         "0.5", "0.2",  "true", flag, "0"};
      break;
    case 1:
      arguments = {"createCircle", name, "\"\"", x, y, size, "1", "0.5", "0.2", "true", flag, "0"};
      break;
    case 2:
      arguments = {"setPhysicsEnabled", "true"};
      break;
    case 3:
      arguments = {"setVelocity", name, std::to_string(10 - 5 * (x[0] - '0')),
                   std::to_string(10 - 5 * (y[0] - '0'))};
      break;
    case 4:
      arguments = {"setSleeping", name, flag};
      break;
    case 5:
      arguments = {"setAsSensor", name, flag};
      break;
    case 6:
      arguments = {"setActive", name, flag};
      break;
    case 7:
      arguments = {"removeObject", name};
      break;
    default:
      arguments = {"createCompoundBodyFromTable", compoundDescription(in, inCallback, name, x, y)};
      break;
  }
  if (in.ConsumeIntegralInRange<int>(0, 2) == 0) {
    arguments[in.ConsumeIntegralInRange<size_t>(1, arguments.size() - 1)] = value(in, inCallback);
  }
  std::string line = "_G.pcall(" + arguments[0];
  for (size_t i = 1; i < arguments.size(); ++i) {
    line += ", " + arguments[i];
  }
  return line + ")";
}

std::string call(FuzzedDataProvider& in, bool inCallback) {
  if (in.ConsumeIntegralInRange<int>(0, 2) == 0) {
    return wellFormed(in, inCallback);
  }
  const Api& names = api();
  const bool ofRes = in.ConsumeIntegralInRange<int>(0, 4) == 0;
  const std::vector<std::string>& list = ofRes ? names.res : names.game;
  const std::string& name = list[in.ConsumeIntegralInRange<size_t>(0, list.size() - 1)];
  std::string line = "_G.pcall(" + (ofRes ? "res." + name : name);
  const int arguments = in.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < arguments; ++i) {
    line += ", " + value(in, inCallback);
  }
  return line + ")";
}

std::string generate(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data + 1, size - 1);
  std::string script = (data[0] & 1) ? "-- world: bare\n" : "-- world: demo\n";
  for (int statements = 0; statements < 60 && in.remaining_bytes() > 0; ++statements) {
    const int kind = in.ConsumeIntegralInRange<int>(0, 9);
    if (kind <= 5) {
      script += call(in, false) + "\n";
    } else if (kind <= 7) {
      script += "--frame\n";
    } else {
      // Calls from inside a callback, before the world's own handler runs.
      const char* callback = in.PickValueInArray(kCallbacks);
      script +=
          std::string("do local old = ") + callback + " " + callback + " = function(a, b, ...) ";
      const int calls = in.ConsumeIntegralInRange<int>(1, 3);
      for (int i = 0; i < calls; ++i) {
        script += call(in, true) + " ";
      }
      script += "if old then return old(a, b, ...) end end end\n";
    }
  }
  return script + "--frame\n";
}

void runScript(const std::string& script) {
  if (std::getenv("VX_FUZZ_API_SHOW")) {
    std::fprintf(stderr, "%s", script.c_str());
  }
  const bool bare = script.compare(0, 15, "-- world: bare\n") == 0;
  vxfuzz::expectEngineErrorsOnly([&] {
    vxfuzz::GameRun run(bare ? vxfuzz::World::BARE : vxfuzz::World::DEMO);
    size_t start = 0;
    while (start < script.size()) {
      size_t mark = script.find("\n--frame\n", start);
      const std::string chunk =
          script.substr(start, mark == std::string::npos ? std::string::npos : mark - start + 1);
      run.run(chunk, "api");
      if (mark == std::string::npos) {
        break;
      }
      run.frame();
      start = mark + 9;
    }
    run.frame();
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  api();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 2 && data[0] == '-' && data[1] == '-') {
    runScript(vxfuzz::text(data, size));
  } else if (size >= 2) {
    runScript(generate(data, size));
  }
  return 0;
}
