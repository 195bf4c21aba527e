// vx-scenewriter: writes a scene file ('hgrf', newest version) from a text description.
//
//   vx-scenewriter <description.txt> <output file>
//
// One record per line, fields separated by blanks, '#' starts a comment line. Nodes are
// named; <parent> is the name of another node, or '-' for the scene. Records that
// belong to something go to the latest one of its kind.
//
//   version <170..193>                          (default 193)
//   platform <n>                                (renderer the file is for; default 7, gl2)
//   fog <type> <start> <end> <r> <g> <b>
//   texture <file> [cube]                       (relative to the loader's texture folder)
//   material <name> <shader file> [flags]
//   param texture <name> <texture number>       (numbers count from 0 in file order)
//   param vector <name> <x> <y> <z> <w>
//   param float <name> <value>
//   primitive <material number> points|lines|linestrip|triangles|strip|fan
//   stream <data type> S_32|V2_32|V3_32|V4_32 <values...>   (e.g. DT_POSITION V3_32 0 0 0 ...)
//   indices <i> <i> ...                         (may repeat; appends)
//   obj <file.obj> <material number>            (a triangle-list primitive: positions,
//                                                normals and texture coordinates)
//   mesh <name> <parent> <primitive number> ...
//   camera <name> <parent> <front> <back> <horizontal field of view in degrees>
//   light <name> <parent> directional|omni|spot <r> <g> <b>
//         [<attenuation start> <attenuation end> <inner cone> <outer cone in degrees>]
//   dummy <name> <parent> <min x y z> <max x y z>
//   lines <name> <parent>
//   line <x0> <y0> <z0> <x1> <y1> <z1>
//   path <first> <second>
//   node <name> <parent>
//   position <x> <y> <z>                        (of the latest node)
//   rotation <x> <y> <z> <w>                    (a unit quaternion)
//   scale <x> <y> <z>
//   id <n>
//   animation <node> repeat|oscillate|reset|stop <position rate> <rotation rate> <scale rate>
//   pkey <x> <y> <z>                            (keys of the latest animation, one per step)
//   rkey <x> <y> <z> <w>
//   skey <x> <y> <z>
//   property <node> <text to the end of the line>   (repeat for more lines)
//
// Primitives and meshes count in the order they appear. A node without an animation holds
// still at its transform once any node is animated. The description is checked against
// what the engine's loader refuses before anything is written.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/scenewriter/SceneWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <description.txt> <output file>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string path = argv[1];
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  try {
    const scenewriter::Scene scene = scenewriter::readDescription(text.str(), folder);
    scenewriter::check(scene);
    const scenewriter::Bytes bytes = scenewriter::write(scene);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
