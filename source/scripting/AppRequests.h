#pragma once

// What the scripts ask of the application that runs the game: the zoom the view is set to
// ("setWorldScale"), the largest zoom the mouse wheel may reach ("setMaxWorldScale"), a
// new mouse-wheel zoom ("resetMouseWheelScale"), smooth zooming ("enableSmoothZooming")
// and the multitouch wheel simulation. The game keeps the latest request of each kind;
// the application takes them after each call into the game and applies them to its own
// zoom state.

#include <optional>

struct AppRequests {
  std::optional<float> zoom;
  std::optional<float> maxZoom;
  std::optional<float> mouseWheelZoom;
  std::optional<bool> smoothZooming;
  std::optional<bool> wheelSimulation;
};
