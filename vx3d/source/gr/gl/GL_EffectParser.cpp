// The structure of effect files: techniques, passes, properties and directives, turned
// into the shader's techniques and compiled GLSL programs.

#include <cstring>

#include "gr/gl/GL_EffectParser.h"
#include "gr/gl/GL_Pass.h"
#include "gr/gl/GL_Shader.h"
#include "gr/gl/GL_Shader_Platform.h"
#include "gr/gl/GL_Technique.h"
#include "io/PathName.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "math/float4.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

// Must match the one-character tokens the tokenizer emits, because isName relies on this set to
// tell words from punctuation.
bool isOneCharacterToken(const lang::String& token) {
  return token == "#" || token == ";" || token == "=" || token == "{" || token == "}";
}

// Names, values and technique and pass names are words: never one of the one-character
// tokens (the tokenizer makes no other token that starts with a separator).
bool isName(const lang::String& token) {
  return token.length() > 0 && !isOneCharacterToken(token);
}

bool isDirectiveWord(const lang::String& word) {
  return word == "define" || word == "pragma" || word == "version" || word == "ifdef" ||
         word == "else" || word == "endif";
}

[[noreturn]] void fail(const lang::Format& message) {
  lang::throwError(GraphicsException(message));
}

// A single-pass state machine over the token array. m_cursor indexes the current token, each
// handler consumes what it recognises, and m_state says whether tokens belong to the top level, a
// technique body or a pass body; directives may come in any state.
class Parser {
 public:
  Parser(const lang::String& path, const lang::Array<lang::String>& tokens,
         const lang::Array<int>& lines, GL_Shader* shader)
      : m_path(path),
        m_folder(io::PathName(path).parent().toString()),
        m_tokens(tokens),
        m_lines(lines),
        m_shader(shader),
        m_cursor(0),
        m_state(TOP_LEVEL),
        m_technique(nullptr),
        m_pass(nullptr),
        m_vertexShader(0),
        m_pixelShader(0) {
    // The top-level scope is always present, so m_scopes.size() - 1 is valid even when no
    // technique is open.
    m_scopes.add(lang::Array<lang::String>());
  }

  void run() {
    // Every branch either advances m_cursor or throws, which is what ends this loop.
    while (m_cursor < m_tokens.size()) {
      const lang::String& token = m_tokens[m_cursor];
      if (token == "#") {
        directive();
      } else if (m_state == TOP_LEVEL) {
        topLevel(token);
      } else if (m_state == TECHNIQUE) {
        techniqueBody(token);
      } else {
        passBody(token);
      }
    }
    if (m_state != TOP_LEVEL) {
      fail(lang::Format("Unexpected EOF while parsing file"));
    }
  }

 private:
  enum State { TOP_LEVEL, TECHNIQUE, PASS };

  int line() const { return m_lines[m_cursor]; }
  // Handlers call has(n) before reading at(n), so the lookahead stays inside the token array.
  bool has(int ahead) const { return m_cursor + ahead < m_tokens.size(); }
  const lang::String& at(int ahead) const { return m_tokens[m_cursor + ahead]; }

  void directive() {
    if (!has(1)) {
      failDirectiveEOF();
    }
    // The word after '#': the tokenizer splits "#define" into "#" and "define".
    const lang::String& word = at(1);
    if (!isDirectiveWord(word)) {
      fail(lang::Format("Line {0}: Unsupported pre-prosessor directive {1}", double(line()), word));
    }
    // These three take exactly one following word as their value; the line is rebuilt as "#word
    // value" and stored in the innermost open scope.
    if (word == "define" || word == "pragma" || word == "version") {
      if (!has(2)) {
        failDirectiveEOF();
      }
      const lang::String& value = at(2);
      lang::String text("#");
      text += word;
      text.append(1, ' ');
      text += value;
      m_scopes[m_scopes.size() - 1].add(text);
      // A define of ENABLE_MOVEUV also gives the shader a TEX0_OFFSET vector, zero at the start.
      if (value == "ENABLE_MOVEUV") {
        m_shader->setVector("TEX0_OFFSET", math::float4(0, 0, 0, 0));
      }
      m_cursor += 3;
    } else if (word == "ifdef") {
      if (!has(2)) {
        failDirectiveEOF();
      }
      // When the name is defined, parsing simply continues into the block; the block's "# else"
      // later skips to the endif, and its "# endif" is consumed without action.
      const bool defined = isDefined(at(2));
      m_cursor += 3;
      if (!defined) {
        skip(true);
      }
    } else if (word == "else") {
      // An else met while parsing means the taken branch has ended, so everything up to the
      // matching endif is skipped.
      m_cursor += 2;
      skip(false);
    } else {
      m_cursor += 2;
    }
  }

  [[noreturn]] void failDirectiveEOF() const {
    fail(lang::Format("Line {0}: Unexpected EOF while parsing pre-prosessor directive",
                      double(line())));
  }

  // Whether a define or pragma of the open scopes names it: the collected lines are
  // compared from their ninth character on.
  bool isDefined(const lang::String& name) const {
    for (const lang::Array<lang::String>& scope : m_scopes) {
      for (const lang::String& text : scope) {
        // For "#define SKINNED", the text from offset 8 is "SKINNED". A "#version 120" line gives
        // " 120", which no token can equal because tokens hold no spaces.
        if (text.length() >= 8 && std::strcmp(text.c_str() + 8, name.c_str()) == 0) {
          return true;
        }
      }
    }
    return false;
  }

  // Skips a block not taken, counting the words of nested blocks wherever they stand;
  // stops past an "endif" (or, when stopAtElse, an "else") of this level.
  void skip(bool stopAtElse) {
    // depth counts nested ifdefs, and the '#' before each word is consumed here as an ordinary
    // token. Example: skipping "# ifdef B x # endif # endif y" reaches depth 1 at ifdef and 0 at
    // the first endif, then returns past the second endif with the cursor on y.
    int depth = 0;
    while (m_cursor < m_tokens.size()) {
      const lang::String& token = m_tokens[m_cursor++];
      if (depth <= 0 && (token == "endif" || (stopAtElse && token == "else"))) {
        return;
      }
      if (token == "ifdef") {
        ++depth;
      } else if (token == "endif") {
        --depth;
      }
    }
  }

  void topLevel(const lang::String& token) {
    if (token == "}") {
      fail(lang::Format("Line {0}: Unexpected '{1}' encountered", double(line()), token));
    }
    if (token == "technique") {
      // has(2) guarantees the name and the '{' that opening checks.
      if (!has(2)) {
        fail(lang::Format("Line {0}: Unexpected EOF while parsing 'technique'", double(line())));
      }
      opening("technique");
      // m_technique stays set until its '}', so passes can be appended to it.
      m_technique = new GL_Technique(at(1));
      m_shader->addTechnique(m_technique);
      // Directives inside the technique get their own scope, which reaches only this technique's
      // passes and is dropped at its '}'.
      m_scopes.add(lang::Array<lang::String>());
      m_state = TECHNIQUE;
      m_cursor += 3;
      return;
    }
    lang::String key;
    lang::String value;
    property("Line {0}: Unexpected EOF while parsing property", key, value);
    m_shader->addProperty(key, value);
  }

  void techniqueBody(const lang::String& token) {
    if (token == "}") {
      m_scopes.remove(m_scopes.size() - 1);
      m_technique = nullptr;
      m_state = TOP_LEVEL;
      ++m_cursor;
      return;
    }
    if (token != "pass") {
      fail(lang::Format("Line {0}: Unexpected token '{1}', expecting 'pass'", double(line()),
                        token));
    }
    if (!has(2)) {
      fail(lang::Format("Line {0}: Unexpected EOF while parsing 'pass'", double(line())));
    }
    opening("pass");
    m_pass = new GL_Pass(at(1));
    // The pass joins the technique before its body is parsed; m_pass keeps it for the body's
    // properties and shaders.
    m_technique->passes().add(lang::Ptr<GL_Pass>(m_pass));
    m_scopes.add(lang::Array<lang::String>());
    // Zero marks that the pass has not compiled a shader of that stage yet; the closing brace
    // checks this.
    m_vertexShader = 0;
    m_pixelShader = 0;
    m_state = PASS;
    m_cursor += 3;
  }

  // The NAME "{" after "technique" or "pass".
  void opening(const char* keyword) const {
    if (!isName(at(1))) {
      fail(lang::Format("Line {0}: Malformed or missing name '{1}' for '{2}'", double(line()),
                        at(1), keyword));
    }
    if (at(2) != "{") {
      fail(lang::Format("Line {0}: Expected '{1}' instead of: {2}", double(line()), "{", at(2)));
    }
  }

  void passBody(const lang::String& token) {
    if (token == "}") {
      if (!m_vertexShader) {
        fail(lang::Format("Line {0}: Pass missing vertex shader!", double(line())));
      }
      if (!m_pixelShader) {
        fail(lang::Format("Line {0}: Pass missing pixel shader!", double(line())));
      }
      GL_Shader_Platform* program = m_pass->program();
      // Links the two compiled shaders, then stores the program object in the pass's state so that
      // applying the state selects the program.
      program->createShaderProgram(m_vertexShader, m_pixelShader);
      m_pass->getState()->program = program->getProgramObject();
      m_scopes.remove(m_scopes.size() - 1);
      m_pass = nullptr;
      m_state = TECHNIQUE;
      ++m_cursor;
      return;
    }
    lang::String key;
    lang::String value;
    property("Line {0}: Unexpected EOF while parsing pass property", key, value);
    // Shader file keys are consumed here; every other key is handed to the pass's render state.
    if (key == "VertexShader" || key == "PixelShader") {
      shaderFile(key == "VertexShader", value);
    } else {
      m_pass->addProperty(key, value);
    }
  }

  // KEY "=" VALUE ";"; the cursor moves past it.
  void property(const char* eofMessage, lang::String& key, lang::String& value) {
    if (!has(3)) {
      fail(lang::Format(eofMessage, double(line())));
    }
    // isName rejects punctuation tokens, so "a = ;" fails on the value instead of reading ';' as
    // the value.
    if (!isName(at(0))) {
      fail(lang::Format("Line {0}: Malformed name '{1}' for property!", double(line()), at(0)));
    }
    if (at(1) != "=") {
      fail(lang::Format("Line {0}: Malformed property! Expecting '=' instead of {1}",
                        double(line()), at(1)));
    }
    if (!isName(at(2))) {
      fail(lang::Format("Line {0}: Malformed value '{1}' for property!", double(line()), at(2)));
    }
    if (at(3) != ";") {
      fail(lang::Format("Line {0}: Malformed property! Expecting ';' instead of {1}",
                        double(line()), at(3)));
    }
    key = at(0);
    value = at(2);
    m_cursor += 4;
  }

  // Loads a GLSL file of the shader folder behind the directive lines of the open
  // scopes, compiles it and gives it to the pass's program, which deletes it.
  void shaderFile(bool vertex, const lang::String& name) {
    // Throws before any file is read when the name leads outside the effect's folder.
    const lang::String file = GL_EffectParser::resolveInFolder(m_folder, name, m_path);
    lang::Array<lang::String> directives;
    // Outer scopes come first, each in file order. Example: a top-level "#version 120" and a
    // pass's "#define SKINNED" give a source that begins "#version 120\n#define SKINNED\n".
    for (const lang::Array<lang::String>& scope : m_scopes) {
      for (const lang::String& text : scope) {
        directives.add(text);
      }
    }
    lang::Array<char> source;
    GL_EffectParser::loadAndPreProcess(file, directives, source);
    GL_Shader_Platform* program = m_pass->program();
    if (vertex) {
      const GLuint compiled = GL_Shader_Platform::compileVertexShader(source, file);
      // A second VertexShader of the pass replaces the first.
      if (m_vertexShader) {
        glDeleteShader(m_vertexShader);
      }
      m_vertexShader = compiled;
      program->setVertexShader(compiled);
    } else {
      const GLuint compiled = GL_Shader_Platform::compilePixelShader(source, file);
      if (m_pixelShader) {
        glDeleteShader(m_pixelShader);
      }
      m_pixelShader = compiled;
      program->setPixelShader(compiled);
    }
  }

  // References to the caller's path, tokens and line numbers; parse keeps the Parser alive only
  // during its run, while these arguments still exist.
  const lang::String& m_path;
  const lang::String m_folder;
  const lang::Array<lang::String>& m_tokens;
  const lang::Array<int>& m_lines;
  GL_Shader* m_shader;
  int m_cursor;
  State m_state;
  GL_Technique* m_technique;
  GL_Pass* m_pass;
  GLuint m_vertexShader;
  GLuint m_pixelShader;
  // Directive lines: the top level, then one list per open technique and pass.
  lang::Array<lang::Array<lang::String> > m_scopes;
};

}  // namespace

// Loads the effect with no prefix lines but with includes expanded, tokenizes it, then parses it.
// Only parse errors get the file path added; load and include errors propagate as thrown.
void GL_EffectParser::readEffect(GL_Context* context, const lang::String& name,
                                 const lang::String& path, GL_Shader* shader) {
  lang::Array<char> text;
  loadAndPreProcess(path, lang::Array<lang::String>(), text);
  lang::Array<lang::String> tokens;
  lang::Array<int> lines;
  tokenize(text.data(), tokens, lines);
  try {
    parse(context, path, tokens, lines, shader);
  } catch (const lang::Exception& e) {
    // The half-built shader is reset before the error is reported, with the path in front of the
    // original message.
    shader->reset();
    lang::throwError(GraphicsException(
        lang::Format("Error in effect: {0}\n\n{1}", path, e.getMessage().format())));
  }
  shader->setName(name);
  shader->setFilePath(path);
}

void GL_EffectParser::parse(GL_Context*, const lang::String& path,
                            const lang::Array<lang::String>& tokens,
                            const lang::Array<int>& lineNumbers, GL_Shader* shader) {
  // A temporary Parser runs over the tokens; the context argument is not used.
  Parser(path, tokens, lineNumbers, shader).run();
}

}  // namespace gr
