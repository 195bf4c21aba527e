// The view functions ask the application for its zoom: the game object keeps the latest
// request of each kind until the application takes them.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "drawing/GameRenderer.h"
#include "scripting/AppRequests.h"
#include "scripting/GameLua.h"
#include "support/game/GameFixture.h"

namespace vxtest {

namespace {

std::string describe(const AppRequests& requests) {
  std::string text;
  const auto add = [&text](const char* name, const std::optional<float>& value) {
    if (value) {
      text += std::string(text.empty() ? "" : " ") + name + "=" + std::to_string(*value);
    }
  };
  add("zoom", requests.zoom);
  add("maxZoom", requests.maxZoom);
  add("mouseWheelZoom", requests.mouseWheelZoom);
  if (requests.smoothZooming) {
    text += std::string(text.empty() ? "" : " ") +
            "smooth=" + (*requests.smoothZooming ? "true" : "false");
  }
  if (requests.wheelSimulation) {
    text += std::string(text.empty() ? "" : " ") +
            "wheelSimulation=" + (*requests.wheelSimulation ? "true" : "false");
  }
  return text;
}

}  // namespace

TEST(Zoom, ViewFunctionsRequestTheApplicationsZoom) {
  struct Case {
    const char* code;
    const char* requests;
  };
  const Case cases[] = {
      {"", ""},
      {"setWorldScale(0.5)", "zoom=0.500000"},
      {"resetMouseWheelScale(2.5)", "mouseWheelZoom=2.500000"},
      {"setMaxWorldScale(3)", "maxZoom=3.000000"},
      {"enableSmoothZooming(false)", "smooth=false"},
      {"setIsMultitouchMouseWheelSimulationEnabled(false)", "wheelSimulation=false"},
      // The latest request of each kind is the one kept.
      {"setWorldScale(0.5) resetMouseWheelScale(2) setWorldScale(0.75)",
       "zoom=0.750000 mouseWheelZoom=2.000000"},
  };
  for (const Case& c : cases) {
    GameFixture fixture;
    fixture.runChecked(c.code);
    EXPECT_EQ(c.requests, describe(fixture.game().takeAppRequests())) << c.code;
    // Taking them clears them.
    EXPECT_EQ("", describe(fixture.game().takeAppRequests())) << c.code;
  }
}

TEST(Zoom, SetWorldScaleAlsoSetsTheViewsScale) {
  GameFixture fixture;
  fixture.run("setWorldScale(0.5)");
  EXPECT_EQ(0.5f, fixture.game().renderer().getWorldScale());
}

}  // namespace vxtest
