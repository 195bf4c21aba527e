#pragma once

// Told when a full-screen video has finished.

namespace pf {

class VideoPlayerObserver {
 public:
  virtual void videoPlayEnded() = 0;

 protected:
  ~VideoPlayerObserver() {}
};

}  // namespace pf
