#pragma once

// Reads the engine's effect files (".fx"): techniques made of passes, each pass naming a
// GLSL vertex and pixel shader file and its render-state settings, with "#define",
// "#pragma" and "#version" lines that go in front of the GLSL sources. Effect and GLSL
// files may pull in other files of the shader folder with "#include". The parser keeps
// no state of its own; everything it builds ends up in the shader.

#include "lang/Array.h"
#include "lang/String.h"

namespace gr {

class GL_Context;
class GL_Shader;

class GL_EffectParser {
 public:
  // Reads the effect file at path into shader and names it. A failure while parsing
  // resets the shader and throws gr::GraphicsException "Error in effect: ...".
  static void readEffect(GL_Context* context, const lang::String& name, const lang::String& path,
                         GL_Shader* shader);

  // The file's bytes with lines put in front (each followed by a line feed) and every
  // include expanded; a NUL byte ends the text.
  static void loadAndPreProcess(const lang::String& path, const lang::Array<lang::String>& lines,
                                lang::Array<char>& text);

  // Appends the tokens of the NUL-terminated text and the line each begins on.
  static void tokenize(const char* text, lang::Array<lang::String>& tokens,
                       lang::Array<int>& lineNumbers);

  // Builds the shader's techniques, passes and programs from the tokens; path is the
  // effect file's path, beside which the GLSL files are looked up.
  static void parse(GL_Context* context, const lang::String& path,
                    const lang::Array<lang::String>& tokens, const lang::Array<int>& lineNumbers,
                    GL_Shader* shader);

  // Finds the first "#include" of text: name gets the quoted name, begin the '#' and end
  // the end of the directive's line. False when there is none; a directive without two
  // quotation marks on its line throws gr::GraphicsException naming file.
  static bool findIncludeFilename(const char* text, const lang::String& file, lang::String& name,
                                  const char*& begin, const char*& end);
  // The same for a text of no named file: a malformed directive names no file.
  static bool findIncludeFilename(const char* text, lang::String& name, const char*& begin,
                                  const char*& end) {
    return findIncludeFilename(text, lang::String(), name, begin, end);
  }

  // Expands every include of a loaded text, each resolved against the folder of path.
  static void parseIncludes(lang::Array<char>& text, const lang::String& path);

  // The file's bytes followed by a NUL byte.
  static void loadFileContent(const lang::String& path, lang::Array<char>& text);

  // The path of a file named by an effect or GLSL file, resolved against folder. Names
  // that would lead outside the folder are refused, so data files cannot make the engine
  // read files elsewhere on the machine.
  static lang::String resolveInFolder(const lang::String& folder, const lang::String& name,
                                      const lang::String& referrer);
};

}  // namespace gr
