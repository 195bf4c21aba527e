#pragma once

// The services this platform does not have: each implementation keeps the fixed answers
// the public classes document, so the game runs unchanged without them.

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class VideoPlayerObserver;
class LocalNotificationsListener;

class LocaleImpl : public lang::Object {
 public:
  lang::Array<lang::String> getPreferedLanguages();
};

class VideoPlayerImpl : public lang::Object {
 public:
  bool playFullscreen(const lang::String&, VideoPlayerObserver*) { return false; }
};

class DeviceIDImpl : public lang::Object {
 public:
  lang::Array<char> getDeviceID();
};

class AppSettingsImpl : public lang::Object {
 public:
  bool has(const lang::String&) const { return false; }
};

class LocalNotificationsImpl : public lang::Object {
 public:
  bool isAvailable() { return false; }
  bool addNotificationAfter(const lang::String&, float, const lang::String&) { return false; }
  bool removeNotification(const lang::String&) { return false; }
  void removeAllNotifications() {}
  void addListener(LocalNotificationsListener*) {}
  void removeListener(LocalNotificationsListener*) {}
  void checkForNotifications() {}
};

}  // namespace pf
