#pragma once

// One touch (or trackpad finger) in screen pixels, after the context's orientation.

namespace framework {

struct TouchEvent {
  TouchEvent() : id(0), x(0), y(0) {}
  TouchEvent(int id_, int x_, int y_) : id(id_), x(x_), y(y_) {}

  int id;
  int x;
  int y;
};

}  // namespace framework
