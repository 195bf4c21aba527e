/*
 * Checks that a newly built game object already gives the scripts all its tables, a zoom cooling
 * time of -1 and an 800 by 600 screen, folding every check into one Lua boolean read back as "ok".
 */
#include <gtest/gtest.h>

#include "support/game/GameFixture.h"

namespace {

using vxtest::GameFixture;

TEST(GameObject, PublishesItsTablesAtConstruction) {
  GameFixture fixture;
  ASSERT_EQ("", fixture.runError(
                    "ok = _G.type(objects) == 'table' and _G.type(cursor) == 'table'"
                    " and _G.type(keyPressed) == 'table' and _G.type(keyReleased) == 'table'"
                    " and _G.type(keyHold) == 'table' and _G.type(multitouchSweep) == 'table'"
                    " and _G.type(clippedText) == 'table' and _G.type(settings) == 'table'"
                    " and _G.type(highscores) == 'table' and multitouchZoom.zoomCoolingTime == -1"
                    " and screenWidth == 800 and screenHeight == 600"));
  EXPECT_TRUE(fixture.game().getBoolean("ok"));
}

}  // namespace
