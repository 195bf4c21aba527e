// A renderer built directly: it reads the themes from the block table, the particle
// types from the script table and the objects from the world it is given, and nothing
// else of the game object.

#include <string>
#include <vector>

#include "DrawingSupport.h"
#include "drawing/GameRenderer.h"
#include "drawing/Particles.h"

namespace vxtest {

namespace {

class RendererTest : public DrawingTest {
 protected:
  RendererTest() {
    // The game object's own tables hold other values under the same names.
    run("blockTable_ = {themes = {own = {skyColor = {r = 10, g = 20, b = 30},"
        " groundColor = {}, bgLayers = {}, fgLayers = {}}}}"
        " scripts_ = {particleTable = {particles = {still = {sprites = {'puff'},"
        " lifeTime = 100, minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1,"
        " maxScaleEnd = 1}}}}"
        " particleTable = {particles = {still = {sprites = {'other'}, lifeTime = 100,"
        " minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1}}}");
    blocks = game().getTable("blockTable_");
    scripts = game().getTable("scripts_");
  }

  lua::LuaTable blocks;
  lua::LuaTable scripts;
};

}  // namespace

TEST_F(RendererTest, ReadsTheTablesAndTheWorldItIsGiven) {
  GameRenderer built(&context(), &fixture.resources(), scripts, blocks, game().world());
  EXPECT_EQ(-1, built.getBGColor()) << "nothing drawn yet";
  built.setTheme("own");
  built.drawBackground();
  EXPECT_EQ(0x0A141E, built.getBGColor());

  makeObject("a", "block", 1, 10, 10);
  built.getParticles()->addParticles("still", 1, 100, 50, 0, 0, 0);
  context().clearRecords();
  built.drawGame();
  EXPECT_EQ((std::vector<std::string>{"block", "puff"}), drawnSprites(context()));
  EXPECT_EQ(0, renderer().getParticles()->particles().size()) << "the game's own is untouched";
}

}  // namespace vxtest
