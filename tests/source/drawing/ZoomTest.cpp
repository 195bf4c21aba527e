// The view functions write the game application's zoom state: a game application started
// on a recording context from a data folder of three small scripts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/GameApp.h"
#include "drawing/GameRenderer.h"
#include "framework/OSInterface.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lua/LuaState.h"
#include "scripting/GameLua.h"
#include "support/TempFolder.h"
#include "support/game/FakeOS.h"
#include "support/game/GameFixture.h"
#include "support/gr/RecordingContext.h"

namespace vxtest {

namespace {

class ZoomTest : public ::testing::Test {
 protected:
  ZoomTest() : m_os(m_folder.path()), m_context(new RecordingContext(800, 600)) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    makeDirectory(m_folder / "data");
    makeDirectory(m_folder / "data/scripts");
    makeDirectory(m_folder / "user");
    io::AppDataInputStream::setRootPath((m_folder / "user").c_str());
    io::AppDataOutputStream::setRootPath((m_folder / "user").c_str());
    putScript("starLimits.lua", "limit = 3");
    putScript("loadlist.lua", "");
    putScript("gamelogic.lua",
              "function updateValues() end\n"
              "function createStartUpAssets() end\n"
              "function gameResumed() end\n"
              "function gamePaused() end\n"
              "function update(dt) end\n"
              "function draw() end\n");
    framework::App::Configuration config;
    framework::configure(config, m_os);
    m_app = static_cast<GameApp*>(framework::init(&m_os, m_context.ptr()));
  }
  ~ZoomTest() override {
    delete m_app;
    io::AppDataInputStream::setRootPath("");
    io::AppDataOutputStream::setRootPath("");
  }

  void putScript(const std::string& name, const std::string& text) {
    writeFile(m_folder / ("data/scripts/" + name), GameFixture::encipher(text, false));
  }
  void run(const std::string& code) {
    m_app->getLuaState()->compile(code.data(), int(code.size()), "test", m_app->getGameLua());
  }

  TempFolder m_folder;
  FakeOS m_os;
  lang::Ptr<RecordingContext> m_context;
  GameApp* m_app = nullptr;
};

}  // namespace

TEST_F(ZoomTest, ViewFunctionsSetTheApplicationsZoom) {
  ASSERT_NE(nullptr, m_app);
  run("setWorldScale(0.5)");
  EXPECT_EQ(0.5f, m_app->getGameLua()->renderer().getWorldScale());
  EXPECT_EQ(0.5f, m_app->zoom());
  EXPECT_EQ(0.5f, m_app->previousZoom());
  run("resetMouseWheelScale(2.5)");
  EXPECT_EQ(2.5f, m_app->mouseWheelZoom());
  EXPECT_EQ(2.5f, m_app->previousMouseWheelZoom());
  EXPECT_EQ(0.5f, m_app->zoom());
  run("setMaxWorldScale(3)");
  EXPECT_EQ(3.0f, m_app->maxZoom());
}

}  // namespace vxtest
