#pragma once

// Full-screen video. This platform has no video player: nothing plays, false is answered
// and the observer is never called, so callers treat false as "no video was played".

#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class VideoPlayerImpl;
class VideoPlayerObserver;

class VideoPlayer : public lang::Object {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // True when the video started; the observer (not owned) hears when it ends.
  bool playFullscreen(const lang::String& fileName, VideoPlayerObserver* observer);

 private:
  lang::Ptr<VideoPlayerImpl> m_impl;
};

}  // namespace pf
