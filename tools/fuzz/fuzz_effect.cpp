// The text side of effect files: gr::GL_EffectParser::loadAndPreProcess (the file with
// directive lines put in front and every "#include" expanded) and tokenize, on files of
// arbitrary bytes. The input holds up to four files separated by lines "%%": the effect
// file "main.fx", then "a.glsl", "b.glsl" and "sub/c.glsl" beside it, so includes can name
// files that exist, that are missing, that include each other in a cycle, or that lie
// outside the folder. The first byte picks how many directive lines go in front. The
// passes' GLSL compilation needs an OpenGL context and is not fed here.

#include <string>

#include "FuzzSupport.h"
#include "gr/gl/GL_EffectParser.h"

namespace {

const char* const kFiles[] = {"main.fx", "a.glsl", "b.glsl", "sub/c.glsl"};
std::string g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = vxfuzz::privateFolder() + "/shaders";
  mkdir(g_folder.c_str(), 0755);
  mkdir((g_folder + "/sub").c_str(), 0755);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::string input = vxfuzz::text(data + 1, size - 1);
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string path = g_folder + "/" + kFiles[i];
    if (start == std::string::npos) {
      std::remove(path.c_str());
      continue;
    }
    const size_t mark = input.find("\n%%\n", start);
    vxfuzz::writeFile(path, input.substr(start, mark == std::string::npos ? mark : mark - start));
    start = mark == std::string::npos ? mark : mark + 4;
  }
  lang::Array<lang::String> lines;
  for (int i = 0; i < data[0] % 4; ++i) {
    lines.add(i == 0 ? "#version 120" : i == 1 ? "#define VX_FUZZ 1" : "#pragma debug(on)");
  }
  vxfuzz::expectEngineErrorsOnly([&] {
    lang::Array<char> text;
    gr::GL_EffectParser::loadAndPreProcess((g_folder + "/main.fx").c_str(), lines, text);
    lang::Array<lang::String> tokens;
    lang::Array<int> lineNumbers;
    gr::GL_EffectParser::tokenize(text.data(), tokens, lineNumbers);
    if (tokens.size() != lineNumbers.size()) {
      __builtin_trap();
    }
  });
  return 0;
}
