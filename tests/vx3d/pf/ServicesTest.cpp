// The platform services this platform answers with fixed values: locale, video player,
// device identifier, settings and local notifications.

#include <gtest/gtest.h>

#include <string>

#include "lang/Exception.h"
#include "pf/AppSettings.h"
#include "pf/DeviceID.h"
#include "pf/LocalNotifications.h"
#include "pf/LocalNotificationsListener.h"
#include "pf/Locale.h"
#include "pf/VideoPlayer.h"
#include "pf/VideoPlayerObserver.h"
#include "support/Failures.h"

namespace {

// getPreferedLanguages builds a fresh array on each call: changing and growing the first result
// leaves the second result and a later third call at the single entry "en_EN".
TEST(Locale, AnswersEnglishInANewArrayEachTime) {
  lang::Ptr<pf::Locale> locale = new pf::Locale();
  lang::Array<lang::String> first = locale->getPreferedLanguages();
  lang::Array<lang::String> second = locale->getPreferedLanguages();
  ASSERT_EQ(1, first.size());
  EXPECT_EQ(std::string("en_EN"), first[0].c_str());
  first[0] = "changed";
  first.add("more");
  ASSERT_EQ(1, second.size());
  EXPECT_EQ(std::string("en_EN"), second[0].c_str());
  EXPECT_EQ(std::string("en_EN"), locale->getPreferedLanguages()[0].c_str());
}

// Counts videoPlayEnded calls so the test can show the player never reports an end.
class CountingObserver : public pf::VideoPlayerObserver {
 public:
  void videoPlayEnded() override { ++ended; }
  int ended = 0;
};

TEST(VideoPlayer, PlaysNothingAndNeverCallsTheObserver) {
  lang::Ptr<pf::VideoPlayer> player = new pf::VideoPlayer();
  CountingObserver observer;
  EXPECT_FALSE(player->playFullscreen("intro.mp4", &observer));
  // An empty name with a null observer is refused too, with no observer to call.
  EXPECT_FALSE(player->playFullscreen("", nullptr));
  EXPECT_EQ(0, observer.ended);
}

// Two separate DeviceID objects give identical bytes, and the hash is those bytes as lowercase
// two-digit hexadecimal, 16 bytes giving 32 characters.
TEST(DeviceID, SixteenFixedBytesAndTheirHexadecimalHash) {
  pf::DeviceID first;
  pf::DeviceID second;
  const lang::Array<char> id = first.getDeviceID();
  ASSERT_EQ(pf::DeviceID::ID_SIZE, id.size());
  ASSERT_EQ(16, id.size());
  std::string hex;
  for (int i = 0; i < id.size(); ++i) {
    char digits[3];
    // Casting to unsigned char first stops bytes at 0x80 or above from sign-extending: a char of
    // -1 prints "ff", not "ffffffff".
    snprintf(digits, sizeof(digits), "%02x", unsigned(static_cast<unsigned char>(id[i])));
    hex += digits;
  }
  EXPECT_EQ(hex, first.getDeviceIDHash().c_str());
  EXPECT_EQ(32u, hex.size());
  const lang::Array<char> again = second.getDeviceID();
  ASSERT_EQ(id.size(), again.size());
  for (int i = 0; i < id.size(); ++i) {
    EXPECT_EQ(id[i], again[i]);
  }
}

TEST(AppSettings, HasNoKeysAndEveryGetterThrows) {
  pf::AppSettings settings;
  // The empty key is checked like any other, and no type test answers true for it.
  for (const char* key : {"", "music", "volume"}) {
    EXPECT_FALSE(settings.isBoolean(key));
    EXPECT_FALSE(settings.isNumber(key));
    EXPECT_FALSE(settings.isString(key));
  }
  // Each entry names the case, the call, the expected exception type and its exact message.
  vxtest::expectFailures({
      {"boolean", [&] { settings.getBoolean("music"); }, "Exception",
       "AppSettings::getBoolean not supported"},
      {"string", [&] { settings.getString("name"); }, "Exception",
       "AppSettings::getString not supported"},
      {"number", [&] { settings.getNumber("volume"); }, "Exception",
       "AppSettings::getNumber not supported"},
  });
}

class CountingListener : public pf::LocalNotificationsListener {
 public:
  void notificationReceived(const lang::String&) override { ++received; }
  int received = 0;
};

TEST(LocalNotifications, ScheduleNothingAndNeverArrive) {
  lang::Ptr<pf::LocalNotifications> notifications = new pf::LocalNotifications();
  CountingListener listener;
  notifications->addListener(&listener);
  EXPECT_FALSE(notifications->isAvailable());
  // A zero delay and an hour both fail, so nothing is scheduled whatever the delay.
  EXPECT_FALSE(notifications->addNotificationAfter("Come back", 0.0f, "id1"));
  EXPECT_FALSE(notifications->addNotificationAfter("Later", 3600.0f, "id2"));
  EXPECT_FALSE(notifications->removeNotification("id1"));
  notifications->removeAllNotifications();
  // Polling over several frames still delivers nothing to the listener.
  for (int frame = 0; frame < 3; ++frame) {
    notifications->checkForNotifications();
  }
  notifications->removeListener(&listener);
  // Removing a listener that is already gone must be harmless.
  notifications->removeListener(&listener);
  EXPECT_EQ(0, listener.received);
}

}  // namespace
