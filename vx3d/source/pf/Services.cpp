// The public classes of the services this platform does not have; each forwards to its
// placeholder implementation or answers directly.

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "pf/AppSettings.h"
#include "pf/DeviceID.h"
#include "pf/LocalNotifications.h"
#include "pf/Locale.h"
#include "pf/VideoPlayer.h"
#include "pf/linux/PlaceholderImpls.h"

namespace pf {

// Each service here keeps its implementation behind m_impl, and its methods forward to it unless
// they answer directly.
Locale::Locale() : m_impl(new LocaleImpl()) {}

Locale::~Locale() {}

lang::Array<lang::String> Locale::getPreferedLanguages() {
  return m_impl->getPreferedLanguages();
}

VideoPlayer::VideoPlayer() : m_impl(new VideoPlayerImpl()) {}

VideoPlayer::~VideoPlayer() {}

// VideoPlayerImpl answers false without touching the observer, so no end-of-video call follows.
bool VideoPlayer::playFullscreen(const lang::String& fileName, VideoPlayerObserver* observer) {
  return m_impl->playFullscreen(fileName, observer);
}

DeviceID::DeviceID() : m_impl(new DeviceIDImpl()) {}

DeviceID::~DeviceID() {}

lang::Array<char> DeviceID::getDeviceID() {
  return m_impl->getDeviceID();
}

lang::String DeviceID::getDeviceIDHash() {
  // Answered as a constant rather than computed from getDeviceID's bytes, so the two stay in step
  // only by hand.
  return lang::String("767833642d6c696e75782d6465766963");
}

AppSettings::AppSettings() : m_impl(new AppSettingsImpl()) {}

AppSettings::~AppSettings() {}

// All three type checks ask the same has(), which answers false for every key, so callers that
// check a type before getting it never reach the getters' throws.
bool AppSettings::isBoolean(const lang::String& key) const {
  return m_impl->has(key);
}

bool AppSettings::isNumber(const lang::String& key) const {
  return m_impl->has(key);
}

bool AppSettings::isString(const lang::String& key) const {
  return m_impl->has(key);
}

bool AppSettings::getBoolean(const lang::String&) const {
  // Throws for any key; no value is ever returned.
  lang::throwError(lang::Exception(lang::Format("AppSettings::getBoolean not supported")));
}

lang::String AppSettings::getString(const lang::String&) const {
  lang::throwError(lang::Exception(lang::Format("AppSettings::getString not supported")));
}

double AppSettings::getNumber(const lang::String&) const {
  lang::throwError(lang::Exception(lang::Format("AppSettings::getNumber not supported")));
}

LocalNotifications::LocalNotifications() : m_impl(new LocalNotificationsImpl()) {}

LocalNotifications::~LocalNotifications() {}

// LocalNotificationsImpl answers false, and the add and remove requests below also answer false.
bool LocalNotifications::isAvailable() {
  return m_impl->isAvailable();
}

bool LocalNotifications::addNotificationAfter(const lang::String& text, float seconds,
                                              const lang::String& id) {
  return m_impl->addNotificationAfter(text, seconds, id);
}

bool LocalNotifications::removeNotification(const lang::String& id) {
  return m_impl->removeNotification(id);
}

void LocalNotifications::removeAllNotifications() {
  m_impl->removeAllNotifications();
}

// The listener is not stored, so removeListener and checkForNotifications have no one to tell.
void LocalNotifications::addListener(LocalNotificationsListener* listener) {
  m_impl->addListener(listener);
}

void LocalNotifications::removeListener(LocalNotificationsListener* listener) {
  m_impl->removeListener(listener);
}

// Does nothing here: nothing was scheduled to arrive.
void LocalNotifications::checkForNotifications() {
  m_impl->checkForNotifications();
}

}  // namespace pf
