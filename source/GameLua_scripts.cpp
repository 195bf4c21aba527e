// Scripts, messages and platform services: the script functions, until they are built.

#include "GameLua.h"

// Every function in this file throws through notAvailable, which builds a LuaException whose
// message names the function. None of them reads its arguments or changes state.
void GameLua::requestExit() {
  notAvailable("requestExit");
}

void GameLua::print(const lang::String&) {
  notAvailable("print");
}

void GameLua::requestLatestVersionNumber() {
  notAvailable("requestLatestVersionNumber");
}

void GameLua::checkForUpdates() {
  notAvailable("checkForUpdates");
}

void GameLua::callVersionUpdater() {
  notAvailable("callVersionUpdater");
}

void GameLua::captureMouse(bool) {
  notAvailable("captureMouse");
}

// notAvailable always throws, so this bool function never reaches a return; the same holds for
// every value-returning function below.
bool GameLua::isMouseCaptured() {
  notAvailable("isMouseCaptured");
}

void GameLua::setFullScreenMode(bool) {
  notAvailable("setFullScreenMode");
}

void GameLua::setResolution(float, float) {
  notAvailable("setResolution");
}

bool GameLua::isInFullScreenMode() {
  notAvailable("isInFullScreenMode");
}

// No clipboard text is read; the throw comes first.
lang::String GameLua::getClipboardText() {
  notAvailable("getClipboardText");
}

void GameLua::setIsMultitouchMouseWheelSimulationEnabled(bool) {
  notAvailable("setIsMultitouchMouseWheelSimulationEnabled");
}

bool GameLua::doesMouseClickSetsTouchCount() {
  notAvailable("doesMouseClickSetsTouchCount");
}

void GameLua::enableSmoothZooming(bool) {
  notAvailable("enableSmoothZooming");
}

lang::String GameLua::getDeviceID() {
  notAvailable("getDeviceID");
}

// The message says GetDate, capitalised unlike the method.
int GameLua::getDate() {
  notAvailable("GetDate");
}

void GameLua::resetTimer() {
  notAvailable("resetTimer");
}

// The event name is not used; the call fails like the others.
void GameLua::logFlurryTimerEvent(const lang::String&) {
  notAvailable("logFlurryTimerEvent");
}

// The string argument is not used, and no thread is started.
void GameLua::startPollOrmoURLThread(const lang::String&) {
  notAvailable("startPollOrmoURLThread");
}

// No bool is returned; the throw is the only outcome for the notification functions.
bool GameLua::addNotificationAfter(const lang::String&, float, const lang::String&) {
  notAvailable("addNotificationAfter");
}

bool GameLua::removeNotification(const lang::String&) {
  notAvailable("removeNotification");
}

void GameLua::removeAllNotifications() {
  notAvailable("removeAllNotifications");
}

void GameLua::setNotificationCallback(const lang::String&) {
  notAvailable("setNotificationCallback");
}

// No directory is created or checked here, and the name argument is not read.
void GameLua::createDirectory(const lang::String&) {
  notAvailable("createDirectory");
}

bool GameLua::checkDirectory(const lang::String&) {
  notAvailable("checkDirectory");
}

// The given message is not used: the exception thrown says throwException is not available, not
// the script's text.
void GameLua::throwException(const lang::String&) {
  notAvailable("throwException");
}

void GameLua::goToTaskSwitcherLua() {
  notAvailable("goToTaskSwitcherLua");
}

void GameLua::setGameOn(bool) {
  notAvailable("setGameOn");
}

// The platform score and achievement functions from here on fail the same way, so no score, stat
// or achievement is sent.
void GameLua::initGameCenter() {
  notAvailable("initGameCenter");
}

void GameLua::getLeaderboardScoresForPlayers() {
  notAvailable("getLeaderboardScoresForPlayers");
}

void GameLua::getLeaderboardScoresForRange(const lang::String&, float, float) {
  notAvailable("getLeaderboardScoresForRange");
}

void GameLua::showLeaderboards() {
  notAvailable("showLeaderboards");
}

void GameLua::showAchievements() {
  notAvailable("showAchievements");
}

void GameLua::postHighscore(const lang::String&, float) {
  notAvailable("postHighscore");
}

void GameLua::unlockAchievement(const lang::String&, const lang::String&) {
  notAvailable("unlockAchievement");
}

void GameLua::setStat(const lang::String&, int) {
  notAvailable("setStat");
}

void GameLua::setStatFloat(const lang::String&, float) {
  notAvailable("setStatFloat");
}

// The advertisement functions below throw before any request or display, so repeated calls have no
// lasting effect.
void GameLua::showBannerAd() {
  notAvailable("showBannerAd");
}

void GameLua::hideBannerAd() {
  notAvailable("hideBannerAd");
}

void GameLua::requestBannerAd() {
  notAvailable("requestBannerAd");
}

void GameLua::showInterstitialAd() {
  notAvailable("showInterstitialAd");
}

void GameLua::requestInterstitialAd() {
  notAvailable("requestInterstitialAd");
}

void GameLua::requestAndShowInterstitialAd() {
  notAvailable("requestAndShowInterstitialAd");
}

void GameLua::stopAds() {
  notAvailable("stopAds");
}

void GameLua::showExpandableAd() {
  notAvailable("showExpandableAd");
}

void GameLua::requestExpandableAd() {
  notAvailable("requestExpandableAd");
}

void GameLua::logFlurryEvent(const lang::String&) {
  notAvailable("logFlurryEvent");
}

void GameLua::logFlurryEventWithParam(const lang::String&, const lang::String&,
                                      const lang::String&) {
  notAvailable("logFlurryEventWithParam");
}

void GameLua::logFlurryEventWithParams(const lang::String&, const lang::String&) {
  notAvailable("logFlurryEventWithParams");
}

// Enabling and disabling ads keeps no flag; each call only throws.
void GameLua::enableiAds() {
  notAvailable("enableiAds");
}

void GameLua::disableiAds() {
  notAvailable("disableiAds");
}

void GameLua::requestInterstitial() {
  notAvailable("requestInterstitial");
}

void GameLua::showInterstitial() {
  notAvailable("showInterstitial");
}

void GameLua::playVideo(const lang::String&) {
  notAvailable("playVideo");
}

void GameLua::printGlobals() {
  notAvailable("printGlobals");
}

// No bitwise result is computed; the float operands are ignored, and the throw takes the place of
// the return value.
float GameLua::performBitwiseAnd(float, float) {
  notAvailable("performBitwiseAnd");
}

float GameLua::performBitwiseOr(float, float) {
  notAvailable("performBitwiseOr");
}

// The two counts are ignored; the last function in the file throws like the rest.
void GameLua::setChannelCountLimit(int, int) {
  notAvailable("setChannelCountLimit");
}
