// The scene resource manager over the real OpenGL 2.0 context (under Xvfb): textures load
// from real files through the base-name fallback, stay cached while held and are dropped
// and loaded again by releaseUnusedTextures, with the bytes the back end's format uses.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gr/Texture.h"
#include "hgr/DefaultResourceManager.h"
#include "support/TempFolder.h"
#include "support/TgaFile.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

// A width x height TGA file of distinct opaque 32-bit pixels, pixel i 0xFF000000 | i.
std::vector<uint8_t> tgaFile(int width, int height) {
  return vxtest::tgaFile(width, height, [](int i) { return 0xFF000000u | uint32_t(i); });
}

class ResourceManagerGLTest : public vxtest::GLContextTest {
 protected:
  void SetUp() override {
    GLContextTest::SetUp();
    vxtest::makeDirectory(folder / "tex");
    manager = new hgr::DefaultResourceManager(m_context.ptr());
  }
  void TearDown() override {
    manager = nullptr;
    GLContextTest::TearDown();
  }

  vxtest::TempFolder folder;
  lang::Ptr<hgr::DefaultResourceManager> manager;
};

TEST_F(ResourceManagerGLTest, LoadsThroughTheBaseNameAndReleasesWhatNobodyHolds) {
  folder.write("tex/wall.tga", tgaFile(16, 8));
  folder.write("tex/floor.tga", tgaFile(8, 8));
  folder.write("list.txt", "wall.tga\r\nfloor.tga");
  manager->getTextureResources(io::PathName((folder / "tex").c_str()),
                               (folder / "list.txt").c_str());

  lang::Ptr<gr::Texture> wall = manager->getTexture("scene/maps/wall.tga");
  gr::Texture* floor = manager->getTexture("floor");
  ASSERT_NE(nullptr, wall.ptr());
  ASSERT_NE(nullptr, floor);
  EXPECT_EQ(16, wall->width());
  EXPECT_EQ(8, wall->height());
  EXPECT_EQ(wall.ptr(), manager->getTexture("wall"));
  const int bytesPerPixel = floor->format().bitsPerPixel() / 8;
  EXPECT_GT(bytesPerPixel, 0);
  EXPECT_EQ(bytesPerPixel, wall->format().bitsPerPixel() / 8);
  const int floorBytes = 8 * 8 * bytesPerPixel;

  // Only the floor is held by the cache alone.
  EXPECT_EQ(floorBytes, manager->releaseUnusedTextures());
  EXPECT_EQ(0, manager->releaseUnusedTextures());
  EXPECT_EQ(wall.ptr(), manager->getTexture("wall"));
  gr::Texture* again = manager->getTexture("floor");
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(8, again->width());
  wall = nullptr;
  EXPECT_EQ((16 * 8 + 8 * 8) * bytesPerPixel, manager->releaseUnusedTextures());
}

}  // namespace
