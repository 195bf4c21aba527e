#pragma once

// Told when a scheduled local notification arrives (polled by checkForNotifications).

#include "lang/String.h"

namespace pf {

class LocalNotificationsListener {
 public:
  virtual ~LocalNotificationsListener() {}
  virtual void notificationReceived(const lang::String& id) = 0;
};

}  // namespace pf
