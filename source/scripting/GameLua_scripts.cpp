// Scripts, messages and platform services: compiling the main game script, the message
// queue, activation, the play timer, the window and input settings the scripts may
// change, small utilities, and the entry points of services this platform does not have
// (leaderboards, advertising, analytics), which stay empty so the scripts work without
// them.

#include <cinttypes>
#include <cstdio>

#include "audio/AudioOutput.h"
#include "framework/App.h"
#include "framework/OSInterface.h"
#include "game/Resources.h"
#include "io/FileInputStream.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Saturate.h"
#include "lang/System.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "net/UrlPoll.h"
#include "pf/LocalNotifications.h"
#include "pf/VideoPlayer.h"
#include "scripting/GameLua.h"
#include "world/ScriptFields.h"

namespace {

// At most this many clips play at once on mixer tracks 1 to 5.
const int kClipCountLimits[] = {4, 6, 3, 5, 5};

// A null app gives null, and each caller below checks the result and does nothing without an OS
// interface.
framework::OSInterface* osInterfaceOf(framework::App* app) {
  return app ? app->getOSInterface() : nullptr;
}

}  // namespace

void GameLua::requireScriptFunction(const char* name) const {
  scriptfields::requireFunction(*this, name);
}

int GameLua::hoursSinceEpoch(int64_t millis) {
  // Integer division truncates: 7,200,000 ms gives 2 hours, and 7,199,999 gives 1.
  return int(millis / 1000 / 3600);
}

int64_t GameLua::roundedSeconds(int64_t millis) {
  // Adding 500 rounds to the nearest second for non-negative values: 1,499 ms gives 1 and 1,500
  // gives 2.
  return (millis + 500) / 1000;
}

int64_t GameLua::timerElapsedMillis() const {
  // Wall time since resetTimer minus the closed pauses: start at 10,000, pause from 15,000 to
  // 18,000, read at 20,000, and the result is 7,000. A pause still open is not subtracted.
  return lang::System::currentTimeMillis() - m_timerStart - m_pausedTotal;
}

// --- The main script and the messages ---

void GameLua::compile(const lang::String& path) {
  // m_scriptCompiled is set only when the script and its updateValues call both finish; a thrown
  // exception shows a dialog and leaves it false, which keeps activate from calling the scripts.
  try {
    m_files.runDataText(m_files.readDataFile(path), path, this);
    callScript("updateValues");
    m_scriptCompiled = true;
  } catch (const lang::Exception& e) {
    e.showExceptionDialog();
  }
}

void GameLua::createAssets() {
  callScript("createStartUpAssets");
  // The limits are set after the scripts' start-up assets, and only when resources and an audio
  // output exist.
  audio::AudioOutput* output = m_resources ? m_resources->getAudioOutput() : nullptr;
  if (!output) {
    return;
  }
  // Track n takes kClipCountLimits[n - 1], so track 3 gets 3 clips.
  for (int track = 1; track <= 5; ++track) {
    output->setClipCountLimit(track, kClipCountLimits[track - 1]);
  }
}

void GameLua::activate(bool active) {
  if (!m_scriptCompiled) {
    return;
  }
  callScript(active ? "gameResumed" : "gamePaused");
}

void GameLua::setChannelCountLimit(int track, int limit) {
  audio::AudioOutput* output = m_resources ? m_resources->getAudioOutput() : nullptr;
  // Without an audio output the limit is dropped, not kept for later.
  if (output) {
    output->setClipCountLimit(track, limit);
  }
}

// --- The play timer ---

void GameLua::resetTimer() {
  lang::Debug::printf("resetTimer called\n");
  // Restarts the timer and clears any open or closed pause.
  m_timerStart = lang::System::currentTimeMillis();
  m_pauseStart = 0;
  m_pausedTotal = 0;
}

void GameLua::startTimerPause() {
  lang::Debug::printf("startTimerPause called\n");
  // A zero start marks no open pause, so a second call keeps the first pause's start.
  if (m_pauseStart == 0) {
    m_pauseStart = lang::System::currentTimeMillis();
  }
}

void GameLua::stopTimerPause() {
  lang::Debug::printf("stopTimerPause called\n");
  // Only an open pause is added to the total; a stop without a start changes nothing.
  if (m_pauseStart > 0) {
    m_pausedTotal += lang::System::currentTimeMillis() - m_pauseStart;
    m_pauseStart = 0;
  }
}

void GameLua::logFlurryTimerEvent(const lang::String& name) {
  const int64_t elapsed = timerElapsedMillis();
  char seconds[32];
  // The rounded seconds are printed as text beside the exact milliseconds.
  std::snprintf(seconds, sizeof(seconds), "%i", int(roundedSeconds(elapsed)));
  // No analytics service on this platform: the event ends in the debug channel.
  lang::Debug::printf("logFlurryTimerEvent: %s, %ss, (%" PRId64 "ms)\n", name.c_str(), seconds,
                      elapsed);
}

// --- Local notifications and video (this platform's services schedule and play nothing) ---

bool GameLua::addNotificationAfter(const lang::String& name, float seconds,
                                   const lang::String& text) {
  // False when there is no notification service, as the short-circuit skips the call.
  return m_localNotifications && m_localNotifications->addNotificationAfter(name, seconds, text);
}

bool GameLua::removeNotification(const lang::String& name) {
  return m_localNotifications && m_localNotifications->removeNotification(name);
}

void GameLua::removeAllNotifications() {
  if (m_localNotifications) {
    m_localNotifications->removeAllNotifications();
  }
}

void GameLua::setNotificationCallback(const lang::String& name) {
  m_notificationCallback = name;
}

void GameLua::notificationReceived(const lang::String& text) {
  // An empty callback name means no script function is called.
  if (m_notificationCallback.length() > 0) {
    callScript(m_notificationCallback.c_str(), text);
  }
}

void GameLua::playVideo(const lang::String& name) {
  const lang::String path = m_files.dataFilePath(name, "playVideo");
  // The path is looked up among the data files by name; when no player exists or playback does not
  // start, the frame loop keeps running.
  if (m_videoPlayer && m_videoPlayer->playFullscreen(path, this)) {
    // The frame loop rests while the video plays; videoPlayEnded restarts it.
    if (framework::OSInterface* os = osInterfaceOf(m_app)) {
      os->stopUpdate();
    }
  }
}

void GameLua::videoPlayEnded() {
  if (framework::OSInterface* os = osInterfaceOf(m_app)) {
    os->startUpdate();
  }
}

// --- Window and input settings ---

void GameLua::requestExit() {
  if (m_app) {
    m_app->quit(0);
  }
}

void GameLua::captureMouse(bool on) {
  if (framework::OSInterface* os = osInterfaceOf(m_app)) {
    os->captureMouse(on);
  }
}

bool GameLua::isMouseCaptured() {
  framework::OSInterface* os = osInterfaceOf(m_app);
  return os && os->isMouseCaptured();
}

void GameLua::setFullScreenMode(bool on) {
  if (framework::OSInterface* os = osInterfaceOf(m_app)) {
    os->setFullscreen(on);
  }
}

bool GameLua::isInFullScreenMode() {
  framework::OSInterface* os = osInterfaceOf(m_app);
  return os && os->isFullscreen();
}

void GameLua::setResolution(float width, float height) {
  if (framework::OSInterface* os = osInterfaceOf(m_app)) {
    os->setResolution(lang::saturatedInt(width), lang::saturatedInt(height));
  }
}

void GameLua::setGameOn(bool on) {
  if (framework::OSInterface* os = osInterfaceOf(m_app)) {
    // allowSleep gets the opposite flag: sleep is allowed only while the game is off.
    os->allowSleep(!on);
  }
}

void GameLua::enableSmoothZooming(bool on) {
  // Like the zoom requests, this waits in m_appRequests until takeAppRequests hands it over.
  m_appRequests.smoothZooming = on;
}

void GameLua::setIsMultitouchMouseWheelSimulationEnabled(bool on) {
  m_appRequests.wheelSimulation = on;
}

bool GameLua::doesMouseClickSetsTouchCount() {
  return false;
}

lang::String GameLua::getClipboardText() {
  return lang::String();
}

void GameLua::goToTaskSwitcherLua() {}

// --- Utilities ---

void GameLua::print(const lang::String& text) {
  lang::Debug::printf("%s", text.c_str());
}

int GameLua::getDate() {
  return hoursSinceEpoch(lang::System::currentTimeMillis());
}

lang::String GameLua::getDeviceID() {
  return lang::String();
}

void GameLua::throwException(const lang::String&) {
  lang::throwError(lang::Exception());
}

float GameLua::performBitwiseAnd(float a, float b) {
  // Both floats become ints, are combined bit by bit and turned back: 6 and 3 give 2.
  return float(lang::saturatedInt(a) & lang::saturatedInt(b));
}

float GameLua::performBitwiseOr(float a, float b) {
  // 6 and 3 give 7.
  return float(lang::saturatedInt(a) | lang::saturatedInt(b));
}

void GameLua::printGlobals() {
  lua::LuaState* luaState = state();
  // The restore object puts the stack back as it was when the function returns, whatever the loop
  // left on it.
  lua::LuaStackRestore restore(luaState);
  pushValue();
  // The table's absolute index stays valid while keys and values are pushed above it.
  const int table = luaState->top();
  luaState->pushNil();
  // next pops the key and pushes the next key and value, so popping only the value leaves the key
  // for the following step; functions are skipped and only string or number keys are printed.
  while (luaState->next(table)) {
    if (!luaState->isFunction(-1)) {
      if (luaState->type(-2) == lua::LuaState::TYPE_STRING) {
        lang::Debug::printf("Name: %s\n", luaState->toString(-2));
      } else if (luaState->type(-2) == lua::LuaState::TYPE_NUMBER) {
        lang::Debug::printf("Number: %f\n", double(luaState->toNumber(-2)));
      }
    }
    luaState->pop(1);
  }
}

void GameLua::createDirectory(const lang::String&) {}

bool GameLua::checkDirectory(const lang::String&) {
  return false;
}

// --- Version checks and the URL poll: never started on this platform ---

void GameLua::startPollOrmoURLThread(const lang::String&) {}

void GameLua::requestLatestVersionNumber() {}

void GameLua::checkForUpdates() {}

void GameLua::callVersionUpdater() {}

void GameLua::checkForOrmoURLProc() {
  // The previous state is passed in and the returned one kept, so each call carries on from the
  // last.
  m_urlPollState = net::pollUrl(m_urlPollAddress, m_urlPollState);
}

// --- Leaderboards, achievements, advertising and analytics: no such services here ---

void GameLua::initGameCenter() {}

void GameLua::getLeaderboardScoresForPlayers() {}

void GameLua::getLeaderboardScoresForRange(const lang::String&, float, float) {}

void GameLua::showLeaderboards() {}

void GameLua::showAchievements() {}

void GameLua::postHighscore(const lang::String&, float) {}

void GameLua::unlockAchievement(const lang::String&, const lang::String&) {}

void GameLua::setStat(const lang::String& name, int value) {
  lang::Debug::printf("Setting stat %s %i\n", name.c_str(), value);
}

void GameLua::setStatFloat(const lang::String& name, float value) {
  // The float is printed as an int after saturatedInt, since the format takes %i.
  lang::Debug::printf("Setting stat %s %i\n", name.c_str(), lang::saturatedInt(value));
}

void GameLua::showBannerAd() {}

void GameLua::hideBannerAd() {}

void GameLua::requestBannerAd() {
  lang::Debug::printf("GameLua::requestBannerAd()");
}

void GameLua::showInterstitialAd() {}

void GameLua::requestInterstitialAd() {}

void GameLua::requestAndShowInterstitialAd() {}

void GameLua::stopAds() {}

void GameLua::showExpandableAd() {}

void GameLua::requestExpandableAd() {}

void GameLua::logFlurryEvent(const lang::String&) {}

void GameLua::logFlurryEventWithParam(const lang::String&, const lang::String&,
                                      const lang::String&) {}

void GameLua::logFlurryEventWithParams(const lang::String&, const lang::String&) {}

void GameLua::enableiAds() {}

void GameLua::disableiAds() {}

void GameLua::requestInterstitial() {}

void GameLua::showInterstitial() {}

void GameLua::setAndroidAdScalingDensity(float density) {
  lang::Debug::printf("GameLua::setAndroidAdScalingDensity() %f \n", double(density));
  // The density is also stored as a script global for the scripts to read.
  setNumber("g_AndroidAdScalingDensity", density);
}

void GameLua::onBannerAdRequestCompleted(bool) {
  // The same line as the request's own.
  lang::Debug::printf("GameLua::requestBannerAd()");
}

void GameLua::onExpandableAdReady() {
  // Each ad event becomes a call to the script function of the listed name; a failed expandable
  // request calls onExpandableAdShowRequestFailed.
  callScript("onExpandableAdReady");
}

void GameLua::onExpandableAdRequestFailed() {
  callScript("onExpandableAdShowRequestFailed");
}

void GameLua::onExpandableAdWillExpand() {
  callScript("onExpandableAdWillExpand");
}

void GameLua::onExpandableAdWasHidden() {
  callScript("onExpandableAdWasHidden");
}

void GameLua::onInterstitialAdIsDisplayed() {
  callScript("onInterstitialAdIsDisplayed");
}

void GameLua::onInterstitialAdWasHidden() {
  callScript("onInterstitialAdWasHidden");
}
