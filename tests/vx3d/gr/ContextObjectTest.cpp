/*
 * Checks the shader parameter name table and the reference and lock behaviour that resource
 * objects share. Name lookups are tested for exact, case-sensitive matches and for a round trip
 * through every parameter. Small subclasses (one with no lock overrides, one whose lock throws,
 * and image and texture kinds) show what the base classes supply by default. Each lock test opens
 * a Lock inside a block and checks the reference count while it is open and after it closes.
 */
#include "gr/ContextObject.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "gr/BaseTexture.h"
#include "gr/Image.h"
#include "gr/Shader.h"
#include "support/gr/RecordingContext.h"

namespace {

using gr::ContextObject;
using gr::Shader;

TEST(ShaderTest, ParameterNamesRoundTrip) {
  // Only exact upper-case names match; lower case, empty and null names all give NONE.
  EXPECT_EQ(Shader::toParamType("LIGHTC7"), Shader::LIGHTC7);
  EXPECT_EQ(int(Shader::toParamType("LIGHTC7")), 25);
  EXPECT_EQ(int(Shader::toParamType("WORLDTM")), 2);
  EXPECT_EQ(Shader::toParamType("worldtm"), Shader::NONE);
  EXPECT_EQ(Shader::toParamType("lightc7"), Shader::NONE);
  EXPECT_EQ(Shader::toParamType(""), Shader::NONE);
  EXPECT_EQ(Shader::toParamType(nullptr), Shader::NONE);
  // Each parameter turned into its name and back must give the same value, so the two directions
  // of the table stay in step.
  for (int i = 0; i < Shader::PARAM_COUNT; ++i) {
    EXPECT_EQ(Shader::toParamType(Shader::toString(Shader::ParamType(i))), i);
  }
  EXPECT_STREQ(Shader::toString(Shader::PROJTM), "PROJTM");
  // Value 26, one past LIGHTC7, is named NONE.
  EXPECT_STREQ(Shader::toString(Shader::ParamType(26)), "NONE");
}

// A resource that overrides nothing of the lock interface, and one whose lock throws.
class PlainObject : public ContextObject {};

// lock throws before anything is held, so a Lock built on this object must give back its reference
// without reaching unlock; unlocks counts any call that does reach it.
class FailingLock : public ContextObject {
 public:
  void lock(LockType) override { throw std::runtime_error("no lock"); }
  void unlock() override { ++unlocks; }
  int unlocks = 0;
};

TEST(ContextObjectTest, LockedDefaultsToReadWrite) {
  lang::Ptr<PlainObject> object = new PlainObject;
  // With no lock override, locked() reports LOCK_READWRITE, pinned here to the value 3.
  EXPECT_EQ(object->locked(), ContextObject::LOCK_READWRITE);
  EXPECT_EQ(int(object->locked()), 3);
}

TEST(ContextObjectTest, LockHoldsAReferenceForItsScope) {
  lang::Ptr<PlainObject> object = new PlainObject;
  {
    // While the Lock lives it holds one reference beside the local pointer, giving 2; leaving the
    // block drops the count back to 1.
    ContextObject::Lock lock(object, ContextObject::LOCK_WRITE);
    EXPECT_EQ(object->referenceCount(), 2);
  }
  EXPECT_EQ(object->referenceCount(), 1);
}

TEST(ContextObjectTest, FailedLockReleasesItsReference) {
  lang::Ptr<FailingLock> object = new FailingLock;
  // The constructor's lock call throws, so afterwards the count must be back to 1 and unlock never
  // called.
  EXPECT_THROW(ContextObject::Lock(object, ContextObject::LOCK_READ), std::runtime_error);
  EXPECT_EQ(object->referenceCount(), 1);
  EXPECT_EQ(object->unlocks, 0);
}

TEST(ContextObjectTest, ImageWithoutTextureOverrideHasNone) {
  // BareImage overrides only what Image needs in order to be built, so getTexture and locked come
  // from the base class.
  class BareImage : public gr::Image {
   public:
    void draw(gr::Context*, float, float, int, int, int, int, float, float) override {}
    void draw(gr::Context*, float, float, float, float, const math::float2*) override {}
    void blt(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
             const gr::SurfaceFormat&) override {}
    void clear() override {}
    int width() const override { return 0; }
    int height() const override { return 0; }
    gr::SurfaceFormat format() const override { return gr::SurfaceFormat(); }
    void getData(void**, int*) const override {}
  };
  lang::Ptr<BareImage> image = new BareImage;
  EXPECT_EQ(image->getTexture(), nullptr);
  EXPECT_EQ(image->locked(), ContextObject::LOCK_READWRITE);
}

// Resource classes that name their kind when they construct, the texture kinds through
// their common base.
class KindObject : public ContextObject {
 public:
  explicit KindObject(ClassId id) : ContextObject(id) {}
};

class KindTexture : public gr::BaseTexture {
 public:
  explicit KindTexture(ClassId id) : BaseTexture(id) {}
  int width() const override { return 1; }
  int height() const override { return 1; }
  gr::SurfaceFormat format() const override { return gr::SurfaceFormat(); }
};

// Each class id is built into a plain resource and into a texture; both must report the same lock
// state and reference count as a default-built object, and the texture must still take and release
// a reference under a Lock.
TEST(ContextObjectTest, KindConstructorsMakeTheObjectTheDefaultOneMakes) {
  const struct {
    ContextObject::ClassId id;
    int value;
  } kinds[] = {
      {ContextObject::CLASSID_PRIMITIVE, 0}, {ContextObject::CLASSID_SHADER, 1},
      {ContextObject::CLASSID_TEXTURE, 2},   {ContextObject::CLASSID_CUBETEXTURE, 3},
      {ContextObject::CLASSID_PALETTE, 4},   {ContextObject::CLASSID_IMAGE, 5},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.value);
    EXPECT_EQ(int(kind.id), kind.value);
    lang::Ptr<KindObject> object = new KindObject(kind.id);
    lang::Ptr<KindTexture> texture = new KindTexture(kind.id);
    lang::Ptr<PlainObject> plain = new PlainObject;
    EXPECT_EQ(object->locked(), plain->locked());
    EXPECT_EQ(texture->locked(), plain->locked());
    EXPECT_EQ(object->referenceCount(), plain->referenceCount());
    {
      ContextObject::Lock lock(texture, ContextObject::LOCK_WRITE);
      EXPECT_EQ(texture->referenceCount(), 2);
    }
    EXPECT_EQ(texture->referenceCount(), 1);
  }
}

}  // namespace
