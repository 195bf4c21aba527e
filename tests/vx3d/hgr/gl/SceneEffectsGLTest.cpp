// The scene library's effect files in the demo data compile and link on Mesa with the
// priorities and techniques the scene drawing relies on.

#include <gtest/gtest.h>

#include <string>

#include "gr/Shader.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "support/Failures.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

class SceneEffectsGLTest : public vxtest::GLContextTest {
 protected:
  // Builds the path by joining the demo data's shader folder and the effect name with a slash,
  // then loads the effect through the context.
  lang::Ptr<gr::Shader> shader(const char* name) {
    const std::string path = vxtest::demoShaderFolder() + "/" + name;
    return context().createShader(lang::String(path.c_str()), 0);
  }
};

TEST_F(SceneEffectsGLTest, EveryEffectCompilesWithItsPriorityAndTechniques) {
  // One effect to check: the priority it must report, and whether it must also have a GLOW
  // technique beside Default.
  struct Case {
    const char* name;
    int priority;
    bool glow;
  };
  const Case cases[] = {
      {"mesh-lit", 0, true},  {"mesh-lit-alpha", 1, true}, {"pp-add", 0, false},
      {"pp-trail", 0, false}, {"pp-mula", 0, false},       {"pp-blurh", 0, false},
      {"pp-blurv", 0, false}, {"lines-alpha", 0, false},   {"console", 0, false},
      {"particle", 1, false},
  };
  for (const Case& c : cases) {
    // Every failure in this iteration is labelled with the effect's name.
    SCOPED_TRACE(c.name);
    lang::Ptr<gr::Shader> effect;
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { effect = shader(c.name); });
    // ASSERT ends the test at the first effect that fails to load, before effect is used below.
    ASSERT_EQ("", thrown.message);
    EXPECT_EQ(c.priority, effect->priority());
    EXPECT_TRUE(effect->hasTechnique("Default"));
    EXPECT_EQ(c.glow, effect->hasTechnique("GLOW"));
    // Every effect must report 1 from begin, and end closes it before the next one loads.
    EXPECT_EQ(1, effect->begin());
    effect->end();
  }
}

}  // namespace
