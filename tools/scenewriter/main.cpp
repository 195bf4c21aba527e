// vx-scenewriter: writes a scene file ('hgrf', newest version) from a text description.
//
//   vx-scenewriter <description.txt> <output file>
//
// One record per line, fields separated by blanks, '#' starts a comment line. Nodes are
// named, each name once; <parent> is the name of another node, or '-' for the scene.
// Records that belong to something go to the latest one of its kind.
//
//   version <170..193>                          (default 193; before 180 files have no
//                                                platform and load only on platform 0)
//   platform gl2|gl1|<n>                        (renderer the file is for, default gl2:
//                                                gl2 (7) is the OpenGL 2.0 back end, gl1 (6)
//                                                the fixed-function one; a file loads only
//                                                on the renderer it names)
//   fog <type> <start> <end> <r> <g> <b>
//   texture <file> [cube]                       (relative to the loader's texture folder)
//   material <name> <shader> [flags]            (gl2 reads the shader from <shader>.fx in
//                                                the shader folder; gl1 draws only with its
//                                                built-in shaders, which the usage text
//                                                lists)
//   param texture <name> <texture number>       (numbers count from 0 in file order)
//   param vector <name> <x> <y> <z> <w>
//   param float <name> <value>
//   primitive <material number> points|lines|linestrip|triangles|strip|fan
//   stream <data type> S_32|V2_32|V3_32|V4_32 <values...>   (e.g. DT_POSITION V3_32 0 0 0 ...)
//   indices <i> <i> ...                         (may repeat; appends)
//   obj <file.obj> <material number>            (a triangle-list primitive: positions,
//                                                normals and texture coordinates; where
//                                                the file gives no normal, the smooth normal
//                                                of the faces around the position)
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
// Primitives and meshes count in the order they appear. One primitive holds at most
// gr::Primitive::MAX_INDICES (65535) indices: a larger point, line or triangle list (an
// OBJ of more than 21845 triangles) becomes several primitives of the same material, each
// with its own vertices, and a mesh naming it draws them all. A node without an animation
// holds still at its transform once any node is animated, and a channel an animation
// leaves without keys holds the node's own position, rotation or scale. The description
// is checked against what the engine's loader refuses before anything is written, and the
// output replaces an earlier file only once it is completely written.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "gr/Primitive.h"
#include "io/AtomicFileOutputStream.h"
#include "lang/Throwable.h"
#include "tools/scenewriter/SceneWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: %s <description.txt> <output file>\n"
                 "  The records of the description are listed at the top of\n"
                 "  tools/scenewriter/main.cpp. Platforms: gl2 (%d, the default) is the\n"
                 "  OpenGL 2.0 back end, gl1 (%d) the fixed-function one, which draws only\n"
                 "  with the shaders %s.\n"
                 "  OBJ faces without normals get smooth normals; a primitive of more than\n"
                 "  %d indices (%d triangles) becomes several primitives of the same\n"
                 "  material.\n",
                 argv[0], scenewriter::PLATFORM_GL2, scenewriter::PLATFORM_GL1,
                 scenewriter::gl1Shaders().c_str(), gr::Primitive::MAX_INDICES,
                 gr::Primitive::MAX_INDICES / 3);
    return 2;
  }
  const std::string path = argv[1];
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  std::error_code error;
  std::ifstream in(path, std::ios::binary);
  // A folder opens as a stream that reads nothing, which would make an empty scene.
  if (!std::filesystem::is_regular_file(path, error) || !in) {
    std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  scenewriter::Bytes bytes;
  try {
    const scenewriter::Scene scene = scenewriter::readDescription(text.str(), folder);
    scenewriter::check(scene);
    bytes = scenewriter::write(scene);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  try {
    io::AtomicFileOutputStream out(argv[2]);
    // The stream counts bytes in an int.
    for (size_t done = 0; done < bytes.size();) {
      const size_t part = std::min(bytes.size() - done, size_t(1) << 30);
      out.write(bytes.data() + done, int(part));
      done += part;
    }
    out.close();
  } catch (const lang::Throwable& e) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[2],
                 e.getMessage().format().c_str());
    return 1;
  }
  return 0;
}
