// Effect files read into shaders: structure, properties, directive scopes, includes and
// every message of a refused file, each compiled and linked by real OpenGL.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr/gl/GL_Pass.h"
#include "gr/gl/GL_Shader.h"
#include "gr/gl/GL_Technique.h"
#include "lang/Ptr.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

using gr::GL_Shader;

// Minimal GLSL bodies; the parser's output is compared byte for byte against these strings, so any
// directive it adds shows up as a prefix in the compiled source.
const char* const kVertex = "void main() { gl_Position = vec4(0.0); }\n";
const char* const kPixel = "void main() { gl_FragColor = vec4(1.0); }\n";
// The two shader properties every pass needs. SetUp writes both files, and names in an effect
// resolve against the effect file's folder.
const char* const kPass = "VertexShader = v.vsh; PixelShader = p.fsh;";

// Each test gets a temporary folder holding v.vsh and p.fsh, writes its effect text there, and
// builds a GL_Shader straight from the file with the real OpenGL context.
class GL_EffectParserTest : public vxtest::GLContextTest {
 protected:
  // The base SetUp comes first because shader construction needs its context. The two files
  // written next are the ones kPass names, so every effect using kPass depends on them.
  void SetUp() override {
    GLContextTest::SetUp();
    m_folder.write("v.vsh", kVertex);
    m_folder.write("p.fsh", kPixel);
  }

  // Returns the full path of the written file; load and loadText pass it straight on as the effect
  // path.
  std::string write(const std::string& name, const std::string& text) {
    return m_folder.write(name, text);
  }

  // The constructor reads, parses, compiles and links at once, which is why failureOf can catch
  // parse failures from this call alone. The name "effect" is what
  // OneLineAndNoBlanksGiveTheSameEffect expects back from name().
  lang::Ptr<GL_Shader> load(const std::string& path) {
    return new GL_Shader(&context(), "effect", lang::String(path.c_str()), 0);
  }

  // Always overwrites the same e.fx, so wrapped() and the file path checks can name one fixed
  // path.
  lang::Ptr<GL_Shader> loadText(const std::string& text) { return load(write("e.fx", text)); }

  // What reading the effect text throws.
  vxtest::Thrown failureOf(const std::string& text) {
    // The file is written outside thrownBy, so only the construction is inside the watched call.
    const std::string path = write("e.fx", text);
    return vxtest::thrownBy([&] { load(path); });
  }

  // A refused effect's message starts with this prefix: the effect path, then a blank line before
  // the fault. Faults in the effect file's own includes come without it; see
  // FaultsOfTheEffectFileItselfPassOnUnwrapped.
  std::string wrapped(const std::string& message) {
    return "Error in effect: " + (m_folder / "e.fx") + "\n\n" + message;
  }

  // No bounds checks on either index; callers assert the technique and pass counts before using
  // it.
  static gr::GL_Pass* pass(GL_Shader* shader, int technique, int pass) {
    return shader->technique(technique)->passes()[pass];
  }

  // The source OpenGL compiled for the shader of that kind in the pass's program.
  static std::string compiledSource(gr::GL_Pass* pass, GLenum kind) {
    // Room for two handles, since a pass program links one vertex and one fragment shader; count
    // reports how many are actually attached.
    GLuint shaders[2] = {0, 0};
    GLsizei count = 0;
    glGetAttachedShaders(pass->program()->getProgramObject(), 2, &count, shaders);
    for (GLsizei i = 0; i < count; ++i) {
      GLint type = 0;
      glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
      if (GLenum(type) == kind) {
        GLint length = 0;
        glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
        // The buffer is zero-filled and one longer than the reported length, so text.data() stays
        // terminated even when a shader has no source and length is 0.
        std::vector<char> text(size_t(length) + 1, '\0');
        glGetShaderSource(shaders[i], length + 1, nullptr, text.data());
        return text.data();
      }
    }
    // A marker that no expected source equals, so a missing stage fails the comparison rather than
    // matching an empty string.
    return "<none>";
  }

  vxtest::TempFolder m_folder;
};

// The same effect spelled with blanks, with no blanks at all, and with tabs, CRLF and newlines
// between every token must give one identical technique and pass.
TEST_F(GL_EffectParserTest, OneLineAndNoBlanksGiveTheSameEffect) {
  const std::string texts[] = {
      "technique Default { pass P0 { VertexShader = v.vsh; PixelShader = p.fsh; } }",
      "technique Default{pass P0{VertexShader=v.vsh;PixelShader=p.fsh;}}",
      "technique\tDefault\r\n{\r\npass P0\n{\nVertexShader\n=\nv.vsh\n;PixelShader=p.fsh;}\n}\n",
  };
  for (const std::string& text : texts) {
    lang::Ptr<GL_Shader> shader = loadText(text);
    ASSERT_EQ(1, shader->techniqueCount()) << text;
    EXPECT_STREQ("Default", shader->technique(0)->name().c_str());
    ASSERT_EQ(1, shader->technique(0)->passes().size());
    gr::GL_Pass* p0 = pass(shader, 0, 0);
    EXPECT_STREQ("P0", p0->name().c_str());
    EXPECT_NE(0u, p0->program()->getProgramObject());
    // The pass's render state carries the same program object that was linked, so applying the
    // state binds this program.
    EXPECT_EQ(p0->program()->getProgramObject(), p0->getState()->program);
    EXPECT_EQ(kVertex, compiledSource(p0, GL_VERTEX_SHADER));
    EXPECT_EQ(kPixel, compiledSource(p0, GL_FRAGMENT_SHADER));
    EXPECT_TRUE(shader->enabled());
    EXPECT_STREQ("effect", shader->name().c_str());
    // filePath() reports the path handed to the constructor, unchanged.
    EXPECT_EQ(m_folder / "e.fx", shader->filePath().c_str());
  }
}

// Quotation marks are not stripped from a shader file name. Loading works only because a file
// literally named with the quotes exists.
TEST_F(GL_EffectParserTest, QuotationMarksBelongToTheFileName) {
  write("\"v.vsh\"", kVertex);
  lang::Ptr<GL_Shader> shader =
      loadText("technique T { pass P { VertexShader = \"v.vsh\"; PixelShader = p.fsh; } }");
  EXPECT_EQ(1, shader->techniqueCount());
}

// Empty and whitespace-only text both give an enabled shader whose begin() reports 0 passes, not a
// failure.
TEST_F(GL_EffectParserTest, AnEmptyFileGivesAnEnabledShaderWithoutTechniques) {
  for (const char* text : {"", " \n\r\n\t"}) {
    lang::Ptr<GL_Shader> shader = loadText(text);
    EXPECT_EQ(0, shader->techniqueCount());
    EXPECT_TRUE(shader->enabled());
    EXPECT_EQ(0, shader->begin());
  }
}

// Pass Q repeats only the shader properties, so its state shows that pass P's settings do not
// leak: blending off and depth test on by default.
TEST_F(GL_EffectParserTest, PassPropertiesSetTheRenderState) {
  lang::Ptr<GL_Shader> shader = loadText(
      "technique T { pass P { EnableBlending = TRUE; BlendEquation = FUNC_REVERSE_SUBTRACT;"
      " BlendFuncSrc = ONE; BlendFuncDst = ONE_MINUS_SRC_ALPHA; EnableDepthTest = FALSE;"
      " CullFace = FRONT; " +
      std::string(kPass) + " } pass Q { " + kPass + " } }");
  const gr::GL_State* state = pass(shader, 0, 0)->getState();
  EXPECT_TRUE(state->blendingEnabled);
  EXPECT_EQ(GL_FUNC_REVERSE_SUBTRACT, state->blendEquation);
  EXPECT_EQ(GL_ONE, state->blendSrc);
  EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, state->blendDst);
  EXPECT_FALSE(state->depthTestEnabled);
  EXPECT_EQ(GL_FRONT, state->cullFace);
  // The second pass keeps the defaults.
  EXPECT_FALSE(pass(shader, 0, 1)->getState()->blendingEnabled);
  EXPECT_TRUE(pass(shader, 0, 1)->getState()->depthTestEnabled);
}

// Worked values: 128 keeps its low byte as a signed char, 128 - 256 = -128. 200 gives 200 - 256 =
// -56, and -129 wraps to 127. "12abc" keeps its leading digits, 12, and "abc" gives 0. The later
// of two assignments wins. Key and sort names match in any case.
TEST_F(GL_EffectParserTest, PriorityKeepsItsLowEightBitsAndSortAnyCase) {
  const struct {
    const char* text;
    int priority;
    gr::Shader::SortType sort;
  } cases[] = {
      {"priority = 127;", 127, gr::Shader::SORT_NONE},
      {"priority = 128;", -128, gr::Shader::SORT_NONE},
      {"PRIORITY = 200;", -56, gr::Shader::SORT_NONE},
      {"priority = -128;", -128, gr::Shader::SORT_NONE},
      {"priority = -129;", 127, gr::Shader::SORT_NONE},
      {"priority = 12abc;", 12, gr::Shader::SORT_NONE},
      {"priority = abc;", 0, gr::Shader::SORT_NONE},
      {"priority = 3; priority = 4;", 4, gr::Shader::SORT_NONE},
      {"SoRt = BackToFront;", 0, gr::Shader::SORT_BACKTOFRONT},
      {"sort = fronttoback;", 0, gr::Shader::SORT_FRONTTOBACK},
      {"sort = INSIDEOUT;", 0, gr::Shader::SORT_INSIDEOUT},
      {"sort = outsideIn;", 0, gr::Shader::SORT_OUTSIDEIN},
      {"sort = outsidein; sort = none;", 0, gr::Shader::SORT_NONE},
  };
  for (const auto& c : cases) {
    lang::Ptr<GL_Shader> shader = loadText(c.text);
    EXPECT_EQ(c.priority, shader->priority()) << c.text;
    EXPECT_EQ(c.sort, shader->sort()) << c.text;
  }
}

TEST_F(GL_EffectParserTest, IfdefSeesDefinesAndPragmasOfOpenScopesOnly) {
  const std::string blended =
      "#ifdef FOG EnableBlending = TRUE; #else EnableBlending = FALSE; #endif ";
  const struct {
    const char* label;
    std::string text;
    bool blending;
  } cases[] = {
      {"define at the top level", "#define FOG technique T { pass P { " + blended + kPass + " } }",
       true},
      {"pragma at the top level", "#pragma FOG technique T { pass P { " + blended + kPass + " } }",
       true},
      {"define in the technique", "technique T { #define FOG pass P { " + blended + kPass + " } }",
       true},
      {"define in an earlier technique",
       "technique A { #define FOG } technique T { pass P { " + blended + kPass + " } }", false},
      {"define in an earlier pass",
       "technique T { pass O { #define FOG " + std::string(kPass) + " } pass P { " + blended +
           kPass + " } }",
       false},
      {"version is no define",
       "#version 120 technique T { pass P { #ifdef 120 EnableBlending = TRUE; #endif " +
           std::string(kPass) + " } }",
       false},
      {"nothing defined", "technique T { pass P { " + blended + kPass + " } }", false},
      {"nested blocks skipped to the outer else",
       "technique T { pass P { #ifdef A #ifdef B EnableCulling = nonsense; #endif"
       " EnableCulling = nonsense; #else EnableBlending = TRUE; #endif " +
           std::string(kPass) + " } }",
       true},
      {"taken block skips its else",
       "#define A technique T { pass P { #ifdef A EnableBlending = TRUE; #else"
       " #ifdef B #endif EnableBlending = nonsense; #endif " +
           std::string(kPass) + " } }",
       true},
      {"else and endif without ifdef",
       "technique T { pass P { #endif EnableBlending = TRUE; " + std::string(kPass) + " } }", true},
  };
  // Each case is first loaded through failureOf, so a throw shows its message instead of aborting;
  // then it is loaded again for inspection.
  for (const auto& c : cases) {
    const vxtest::Thrown thrown = failureOf(c.text);
    ASSERT_EQ("none", thrown.kind) << c.label << ": " << thrown.message;
    lang::Ptr<GL_Shader> shader = loadText(c.text);
    // The only text containing "technique A" has two techniques; all others have one.
    ASSERT_EQ(c.text.find("technique A") == std::string::npos ? 1 : 2, shader->techniqueCount())
        << c.label;
    GL_Shader* s = shader;
    const int last = s->techniqueCount() - 1;
    const int passes = s->technique(last)->passes().size();
    // The pass tested is always the last pass of the last technique, the one holding the #ifdef.
    EXPECT_EQ(c.blending, pass(s, last, passes - 1)->getState()->blendingEnabled) << c.label;
  }
}

// Directives seen before VertexShader lead both stages in file order, #version first. LATE,
// defined between the two shader properties, appears only before the pixel shader's source.
TEST_F(GL_EffectParserTest, DirectivesBeforeAShaderPropertyLeadItsSource) {
  lang::Ptr<GL_Shader> shader = loadText(
      "#version 120\ntechnique T {\n#define SCOPE_T\npass P {\n#pragma LOW\n"
      "VertexShader = v.vsh;\n#define LATE\nPixelShader = p.fsh;\n}\n}\n");
  gr::GL_Pass* p = pass(shader, 0, 0);
  EXPECT_EQ(std::string("#version 120\n#define SCOPE_T\n#pragma LOW\n") + kVertex,
            compiledSource(p, GL_VERTEX_SHADER));
  EXPECT_EQ(std::string("#version 120\n#define SCOPE_T\n#pragma LOW\n#define LATE\n") + kPixel,
            compiledSource(p, GL_FRAGMENT_SHADER));
}

// sub/inner.glsl includes common.glsl, and that name must resolve beside the effect's own files.
// Resolving it to sub/common.glsl would pull in "this is not GLSL" and the compile would fail.
TEST_F(GL_EffectParserTest, GlslIncludesResolveBesideTheFirstFile) {
  vxtest::makeDirectory(m_folder / "sub");
  write("common.glsl", "float common() { return 1.0; }\n");
  write("v2.vsh", "#include \"common.glsl\"\nvoid main() { gl_Position = vec4(common()); }\n");
  write("p2.fsh", "#include \"common.glsl\"\nvoid main() { gl_FragColor = vec4(common()); }\n");
  write("v3.vsh", "#include \"sub/inner.glsl\"\nvoid main() { gl_Position = vec4(inner()); }\n");
  write("sub/inner.glsl", "#include \"common.glsl\"\nfloat inner() { return common(); }\n");
  write("sub/common.glsl", "this is not GLSL\n");
  lang::Ptr<GL_Shader> shared =
      loadText("technique T { pass P { VertexShader = v2.vsh; PixelShader = p2.fsh; } }");
  EXPECT_EQ(1, shared->techniqueCount());
  lang::Ptr<GL_Shader> nested =
      loadText("technique T { pass P { VertexShader = v3.vsh; PixelShader = p.fsh; } }");
  EXPECT_EQ(1, nested->techniqueCount());
  // A shader file in a subfolder of the effect's folder is inside it.
  write("sub/v.vsh", kVertex);
  EXPECT_EQ(1, loadText("technique T { pass P { VertexShader = sub/v.vsh; PixelShader = p.fsh; } }")
                   ->techniqueCount());
}

// The included text holds the pass's shader properties, so pass P is complete only if the include
// is expanded before tokens are read.
TEST_F(GL_EffectParserTest, EffectFileIncludesAreExpandedBeforeTokens) {
  write("pass.inc", kPass);
  lang::Ptr<GL_Shader> shader = loadText("technique T { pass P {\n#include \"pass.inc\"\n} }");
  EXPECT_EQ(1, shader->techniqueCount());
}

// bad.vsh and bad.fsh fail to compile. inc.vsh includes common.glsl twice, which is reported as a
// cyclic dependency. prefixOnly marks messages followed by text from the system or the OpenGL
// compile log, which the test does not fix.
TEST_F(GL_EffectParserTest, RefusedEffectsNameTheFileAndTheFault) {
  write("bad.vsh", "void main() { this is not GLSL }\n");
  write("bad.fsh", "void main() { gl_FragColor = nonsense; }\n");
  write("inc.vsh", "#include \"common.glsl\"\n#include \"common.glsl\"\n");
  write("common.glsl", "\n");
  // The folder-escape case names the effect file, while open and compile failures name the shader
  // file's own path.
  const std::string fx = m_folder / "e.fx";
  const std::string pass = std::string("technique T { pass P { ") + kPass;
  const struct {
    const char* label;
    std::string text;
    std::string message;
    bool prefixOnly;
  } cases[] = {
      {"end of file inside a pass", pass, "Unexpected EOF while parsing file", false},
      {"end of file inside a technique", "technique T {", "Unexpected EOF while parsing file",
       false},
      {"closing brace at the top level", "}", "Line 1: Unexpected '}' encountered", false},
      {"technique at the end", "technique", "Line 1: Unexpected EOF while parsing 'technique'",
       false},
      {"technique name at the end", "technique T",
       "Line 1: Unexpected EOF while parsing 'technique'", false},
      {"technique without a name", "technique ; {",
       "Line 1: Malformed or missing name ';' for 'technique'", false},
      {"technique without a brace", "technique T x", "Line 1: Expected '{' instead of: x", false},
      {"pass at the end", "technique T { pass", "Line 1: Unexpected EOF while parsing 'pass'",
       false},
      {"pass without a name", "technique T { pass = {",
       "Line 1: Malformed or missing name '=' for 'pass'", false},
      {"pass without a brace", "technique T { pass P P2", "Line 1: Expected '{' instead of: P2",
       false},
      {"word in a technique", "technique T { foo }",
       "Line 1: Unexpected token 'foo', expecting 'pass'", false},
      {"property at the end", "priority = 1", "Line 1: Unexpected EOF while parsing property",
       false},
      {"property without a name", "= = 1 ;", "Line 1: Malformed name '=' for property!", false},
      {"property without =", "priority 1 ; x",
       "Line 1: Malformed property! Expecting '=' instead of 1", false},
      {"property without a value", "priority = ; ;", "Line 1: Malformed value ';' for property!",
       false},
      {"property without ;", "priority = 1 2",
       "Line 1: Malformed property! Expecting ';' instead of 2", false},
      {"unknown effect property", "Colour = red;", "Unknown property for shader: Colour", false},
      {"unknown sort mode", "sort = Sideways;", "Unknown sort mode Sideways", false},
      {"pass property at the end", "technique T { pass P { EnableBlending = TRUE",
       "Line 1: Unexpected EOF while parsing pass property", false},
      {"pass without vertex shader", "technique T { pass P { PixelShader = p.fsh;\n}",
       "Line 2: Pass missing vertex shader!", false},
      {"pass without pixel shader", "technique T { pass P { VertexShader = v.vsh; }",
       "Line 1: Pass missing pixel shader!", false},
      {"render state value in lower case", "technique T { pass P { EnableBlending = true; } }",
       "Unsupported value \"true\"", false},
      {"render state key in lower case", "technique T { pass P { enableBlending = TRUE; } }",
       "Unsupported key \"enableBlending\"", false},
      {"destination-only blend name as source",
       "technique T { pass P { BlendFuncDst = DST_COLOR; } }", "Unsupported value \"DST_COLOR\"",
       false},
      {"directive sign at the end", "#",
       "Line 1: Unexpected EOF while parsing pre-prosessor directive", false},
      {"define without a value", "\n#define",
       "Line 2: Unexpected EOF while parsing pre-prosessor directive", false},
      {"ifdef as the last two tokens", "technique T { pass P {\n#ifdef",
       "Line 2: Unexpected EOF while parsing pre-prosessor directive", false},
      {"include with a blank", "# include \"x.glsl\"",
       "Line 1: Unsupported pre-prosessor directive include", false},
      {"unknown directive", "#undef X", "Line 1: Unsupported pre-prosessor directive undef", false},
      {"define with two words", "#define A B", "Line 1: Unexpected EOF while parsing property",
       false},
      {"error on line 4 after ';', '{', '}' and an empty line",
       "priority = 1;\ntechnique T {\npass P { " + std::string(kPass) + " }\n\nfoo }",
       "Line 5: Unexpected token 'foo', expecting 'pass'", false},
      {"error on line 4 after empty lines", "technique T {\n\n\nfoo }",
       "Line 4: Unexpected token 'foo', expecting 'pass'", false},
      {"carriage returns count no lines", "technique T {\r\n\r\n\r\nfoo }",
       "Line 4: Unexpected token 'foo', expecting 'pass'", false},
      {"missing shader file",
       "technique T { pass P { VertexShader = none.vsh; PixelShader = p.fsh; } }",
       "Failed to open " + (m_folder / "none.vsh"), true},
      {"shader file outside the folder",
       "technique T { pass P { VertexShader = ../v.vsh; PixelShader = p.fsh; } }",
       "File " + fx + ": \"../v.vsh\" is not a file of the shader folder", false},
      {"absolute shader file name",
       "technique T { pass P { VertexShader = /etc/hostname; PixelShader = p.fsh; } }",
       "Failed to open " + (m_folder / "etc/hostname"), true},
      {"vertex shader that does not compile",
       "technique T { pass P { VertexShader = bad.vsh; PixelShader = p.fsh; } }",
       "Failed to compile vertex shader: " + (m_folder / "bad.vsh") + "\n\n", true},
      {"pixel shader that does not compile",
       "technique T { pass P { VertexShader = v.vsh; PixelShader = bad.fsh; } }",
       "Failed to compile fragment shader: " + (m_folder / "bad.fsh") + "\n\n", true},
      {"same include twice in one shader file",
       "technique T { pass P { VertexShader = inc.vsh; PixelShader = p.fsh; } }",
       "File " + (m_folder / "inc.vsh") +
           " contains cyclic dependencies (common.glsl) which are not supported!",
       false},
  };
  for (const auto& c : cases) {
    const vxtest::Thrown thrown = failureOf(c.text);
    EXPECT_EQ("GraphicsException", thrown.kind) << c.label;
    const std::string expected = wrapped(c.message);
    if (c.prefixOnly) {
      EXPECT_EQ(expected, thrown.message.substr(0, expected.size())) << c.label;
    } else {
      EXPECT_EQ(expected, thrown.message) << c.label;
    }
  }
}

// Malformed, self-including or escaping #include lines in the effect file throw their own message
// with no "Error in effect" prefix. A missing effect file throws IOException instead.
TEST_F(GL_EffectParserTest, FaultsOfTheEffectFileItselfPassOnUnwrapped) {
  const std::string angle = write("angle.fx", "#include <pass.inc>\n\"later\"");
  const std::string self = write("self.fx", "#include \"self.fx\"");
  const std::string up = write("up.fx", "#include \"../outside.inc\"");
  const vxtest::FailureCase cases[] = {
      {"angle brackets", [&] { load(angle); }, "GraphicsException",
       "File " + angle + ": Malformed #include!"},
      {"includes itself", [&] { load(self); }, "GraphicsException",
       "File " + self + " contains cyclic dependencies (self.fx) which are not supported!"},
      {"include outside the folder", [&] { load(up); }, "GraphicsException",
       "File " + up + ": \"../outside.inc\" is not a file of the shader folder"},
  };
  vxtest::expectFailures(cases);
  EXPECT_EQ("IOException", vxtest::thrownBy([&] { load(m_folder / "none.fx"); }).kind);
}

TEST_F(GL_EffectParserTest, AFailedReadLeavesTheShaderResetAndAReloadRefillsIt) {
  const std::string path = write("e.fx", std::string("technique T { pass P { ") + kPass + " } }");
  lang::Ptr<GL_Shader> shader = load(path);
  shader->setFloat("ALPHA_FACTOR", 0.25f);
  write("e.fx", std::string("technique T { pass P { ") + kPass + " } technique U { x }");
  EXPECT_EQ("GraphicsException", vxtest::thrownBy([&] { shader->reload(&context()); }).kind);
  EXPECT_FALSE(shader->enabled());
  EXPECT_EQ(0, shader->techniqueCount());
  EXPECT_EQ(0, shader->begin());
  write("e.fx", std::string("technique T { pass P { ") + kPass + " } }");
  shader->reload(&context());
  EXPECT_TRUE(shader->enabled());
  EXPECT_EQ(1, shader->techniqueCount());
  EXPECT_FLOAT_EQ(0.25f, shader->getFloat("ALPHA_FACTOR"));
}

}  // namespace
