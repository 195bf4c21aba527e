#pragma once

// An OS interface for tests of the game application and its drawing: a data folder, and
// full screen and mouse capture as the test or the game sets them (the mouse releases
// counted). Everything else does nothing.

#include <string>

#include "framework/OSInterface.h"

namespace vxtest {

class FakeOS : public framework::OSInterface {
 public:
  explicit FakeOS(const std::string& dataRoot = std::string()) : m_root(dataRoot) {}

  void loadShaders(const lang::String&, bool) override {}
  lang::String getDefaultDataPath() override { return m_root.c_str(); }
  void setResolution(int, int) override {}
  void setOrientation(gr::Context::OrientationType) override {}
  void allowSleep(bool) override {}
  bool isSilentProfile() override { return false; }
  void startUpdate() override {}
  void stopUpdate() override {}
  void setFullscreen(bool on) override { fullscreen = on; }
  bool isFullscreen() const override { return fullscreen; }
  bool captureMouse(bool on) override {
    captured = on;
    releases += on ? 0 : 1;
    return true;
  }
  bool isMouseCaptured() const override { return captured; }
  bool setMousePosition(int, int) override { return true; }
  void setCursor(const lang::String&) override {}

  bool fullscreen = false;
  bool captured = false;
  int releases = 0;

 private:
  std::string m_root;
};

}  // namespace vxtest
