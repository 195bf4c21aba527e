#pragma once

// Notifications scheduled by the game to appear later. This platform has none: nothing
// is scheduled, every request answers false, and no notification ever arrives.

#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class LocalNotificationsImpl;
class LocalNotificationsListener;

class LocalNotifications : public lang::Object {
 public:
  LocalNotifications();
  ~LocalNotifications() override;

  LocalNotifications(const LocalNotifications&) = delete;
  LocalNotifications& operator=(const LocalNotifications&) = delete;

  bool isAvailable();
  // Schedules the text after the delay in seconds, under the id.
  bool addNotificationAfter(const lang::String& text, float seconds, const lang::String& id);
  bool removeNotification(const lang::String& id);
  void removeAllNotifications();
  // Listeners are not owned.
  void addListener(LocalNotificationsListener* listener);
  void removeListener(LocalNotificationsListener* listener);
  // Delivers arrived notifications to the listeners; the game polls it every frame.
  void checkForNotifications();

 private:
  lang::Ptr<LocalNotificationsImpl> m_impl;
};

}  // namespace pf
