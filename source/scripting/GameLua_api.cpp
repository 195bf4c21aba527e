// The script functions of the game object, registered in one pass and in a fixed order:
// a later registration of the same name would replace an earlier one.

#include "scripting/GameLua.h"

#include "drawing/GameRenderer.h"
#include "lua/LuaRawMethodDispatcher.h"
#include "pf/DeviceID.h"

template <class Part, class Method>
void GameLua::registerTyped(const char* name, Part* object, Method method) {
  lua::LuaFunctor functor(object, method);
  registerClosure(name, &functor, &lua::LuaRawMethodDispatcher<Part, Method>::dispatch);
  m_apiEntries.add(ApiEntry{name, false});
}

template <class Part>
void GameLua::registerRaw(const char* name, Part* object, int (Part::*method)(lua::LuaState*)) {
  registerLuaMethod(name, object, method);
  m_apiEntries.add(ApiEntry{name, true});
}

void GameLua::registerApi() {
  registerTyped("requestExit", &GameLua::requestExit);
  registerTyped("print", &GameLua::print);
  registerTyped("setBGColor", m_renderer.get(), &GameRenderer::setBGColor);
  registerTyped("requestLatestVersionNumber", &GameLua::requestLatestVersionNumber);
  registerTyped("checkForUpdates", &GameLua::checkForUpdates);
  registerTyped("callVersionUpdater", &GameLua::callVersionUpdater);
  registerTyped("captureMouse", &GameLua::captureMouse);
  registerTyped("isMouseCaptured", &GameLua::isMouseCaptured);
  registerTyped("setFullScreenMode", &GameLua::setFullScreenMode);
  registerTyped("setResolution", &GameLua::setResolution);
  registerTyped("isInFullScreenMode", &GameLua::isInFullScreenMode);
  registerTyped("getClipboardText", &GameLua::getClipboardText);
  registerTyped("setIsMultitouchMouseWheelSimulationEnabled",
                &GameLua::setIsMultitouchMouseWheelSimulationEnabled);
  registerTyped("doesMouseClickSetsTouchCount", &GameLua::doesMouseClickSetsTouchCount);
  registerTyped("enableSmoothZooming", &GameLua::enableSmoothZooming);
  registerTyped("getDeviceID", &GameLua::getDeviceID);
  setString("uniqueDeviceId", lang::Ptr<pf::DeviceID>(new pf::DeviceID())->getDeviceIDHash());
  registerTyped("setGravityForceMultiplier", &GameLua::setGravityForceMultiplier);
  registerTyped("getGravityForceMultiplier", &GameLua::getGravityForceMultiplier);
  registerTyped("ClearSimulationTrajectory", &GameLua::ClearSimulationTrajectory);
  registerTyped("setSensorMinimumAndMaximumForces", &GameLua::setSensorMinimumAndMaximumForces);
  registerTyped("setSensorGravityMask", &GameLua::setSensorGravityMask);
  registerTyped("setObjectGravityCategory", &GameLua::setObjectGravityCategory);
  registerTyped("GetDate", &GameLua::getDate);
  registerRaw("drawUITextNative", m_renderer.get(), &GameRenderer::drawUIText);
  registerTyped("resetTimer", &GameLua::resetTimer);
  registerTyped("logFlurryTimerEvent", &GameLua::logFlurryTimerEvent);
  registerTyped("clearShapesArray", &GameLua::clearShapesArray);
  registerTyped("addBoxToCompoundList", &GameLua::addBoxToCompoundListLua);
  registerTyped("addPolygonToCompoundList", &GameLua::addPolygonToCompoundListLua);
  registerTyped("addLineToCompoundList", &GameLua::addLineToCompoundListLua);
  registerTyped("addCircleToCompoundList", &GameLua::addCircleToCompoundListLua);
  registerTyped("setCompoundShapeLinearDamping", &GameLua::setCompoundShapeLinearDamping);
  registerTyped("setCompoundShapeParameter", &GameLua::setCompoundShapeParameter);
  registerTyped("finalizeCompoundObject", &GameLua::createCompoundObject);
  registerTyped("startPollOrmoURLThread", &GameLua::startPollOrmoURLThread);
  registerTyped("updateQuibTrajectoryTable", &GameLua::updateQuibTrajectoryTable);
  registerTyped("populateAimingAid", &GameLua::populateAimingAid);
  registerTyped("setSelectedQuibDuringSimulation", &GameLua::setSelectedQuibDuringSimulation);
  registerRaw("renderGravityVisualsNative", m_renderer.get(), &GameRenderer::renderGravityVisuals);
  registerRaw("createCompoundBodyFromTable", &GameLua::createCompoundBodyFromTable);
  registerTyped("addNotificationAfter", &GameLua::addNotificationAfter);
  registerTyped("removeNotification", &GameLua::removeNotification);
  registerTyped("removeAllNotifications", &GameLua::removeAllNotifications);
  registerTyped("setNotificationCallback", &GameLua::setNotificationCallback);
  registerTyped("enableAimingAid", m_renderer.get(), &GameRenderer::enableAimingAid);
  registerTyped("renderMaskedImageNative", m_renderer.get(), &GameRenderer::renderMaskedImage);
  registerTyped("createBox", &GameLua::createBoxLua);
  registerTyped("createCircle", &GameLua::createCircleLua);
  registerTyped("createPolygon", &GameLua::createPolygonLua);
  registerTyped("createLineShape", &GameLua::createLineShapeLua);
  registerRaw("createJoint", &GameLua::createJointLua);
  registerRaw("createJoints", &GameLua::createJoints);
  registerTyped("createThemeSprite", m_renderer.get(), &GameRenderer::createThemeSprite);
  registerTyped("removeThemeSprite", m_renderer.get(), &GameRenderer::removeThemeSprite);
  registerTyped("modifyThemeSprite", m_renderer.get(), &GameRenderer::modifyThemeSprite);
  registerTyped("rotateThemeSprites", m_renderer.get(), &GameRenderer::rotateThemeSprites);
  registerTyped("setThemeSprite", m_renderer.get(), &GameRenderer::setThemeSprite);
  registerTyped("destroyJoint", &GameLua::destroyJointLua);
  registerRaw("setJointParameters", &GameLua::setJointParameters);
  registerTyped("clearVertices", &GameLua::clearVertices);
  registerTyped("addVertex", &GameLua::addVertex);
  registerTyped("applyImpulse", &GameLua::applyImpulse);
  registerTyped("applyForceNative", &GameLua::applyForce);
  registerTyped("setPosition", &GameLua::setPosition);
  registerTyped("setRotation", &GameLua::setRotation);
  registerTyped("setSpriteRotation", &GameLua::setSpriteRotation);
  registerTyped("setDecorationObjects", &GameLua::setDecorationObjects);
  registerTyped("setPivotOffset", &GameLua::setPivotOffset);
  registerTyped("setScale", &GameLua::setScale);
  registerTyped("setVelocity", &GameLua::setVelocity);
  registerTyped("setAngularVelocity", &GameLua::setAngularVelocity);
  registerTyped("getAngularVelocity", &GameLua::getAngularVelocity);
  registerTyped("getVelocity", &GameLua::getVelocity);
  registerRaw("getLinearVelocity", &GameLua::getLinearVelocity);
  registerTyped("setLinearDamping", &GameLua::setLinearDampingForBody);
  registerTyped("setAsSensor", &GameLua::setAsSensor);
  registerTyped("multiplyVelocity", &GameLua::multiplyVelocity);
  registerTyped("setPhysicsSimulationScale", &GameLua::setPhysicsSimulationScale);
  registerTyped("setPhysicsEnabled", &GameLua::setPhysicsEnabled);
  registerTyped("isPhysicsEnabled", &GameLua::isPhysicsEnabled);
  registerTyped("setTopLeft", m_renderer.get(), &GameRenderer::setTopLeft);
  registerTyped("setMaxWorldScale", &GameLua::setMaxWorldScale);
  registerTyped("removeObject", &GameLua::removeObject);
  registerTyped("setEditing", m_renderer.get(), &GameRenderer::setEditing);
  registerTyped("setWorldScale", &GameLua::setWorldScale);
  registerTyped("resetMouseWheelScale", &GameLua::resetMouseWheelScale);
  registerTyped("drawSelectedTexturizedObject", m_renderer.get(),
                &GameRenderer::drawSelectedTexturizedObject);
  registerTyped("drawRect", m_renderer.get(), &GameRenderer::drawRect);
  registerTyped("drawTexturedRect", m_renderer.get(), &GameRenderer::drawTexturedRect);
  registerTyped("removeJointsFromObject", &GameLua::removeJointsFromObject);
  registerTyped("setRevoluteJointSpeed", &GameLua::setRevoluteJointSpeed);
  registerTyped("removeBreakableJointsFromObject", &GameLua::removeBreakableJointsFromObject);
  registerTyped("linkSensor", &GameLua::LinkSensor);
  registerRaw("setRenderState", m_renderer.get(), &GameRenderer::setRenderState);
  registerTyped("loadBlocksForEditing", &GameLua::loadBlocksForEditing);
  registerTyped("loadLevel", &GameLua::loadLevel);
  registerTyped("loadBlockData", &m_files, &GameFiles::loadBlockData);
  registerTyped("loadPreviousLevel", &GameLua::loadPreviousLevel);
  registerTyped("saveLevel", &GameLua::saveLevel);
  registerTyped("saveLevelForReload", &GameLua::saveLevelForReload);
  registerTyped("saveLuaFile", &m_files, &GameFiles::saveLuaFile);
  registerTyped("savePersistentLuaFile", &m_files, &GameFiles::savePersistentLuaFile);
  registerTyped("storePersistentData", &m_files, &GameFiles::storePersistentData);
  registerTyped("getAimingTime", &GameLua::getAimingTime);
  registerTyped("clearAimingAid", &GameLua::clearAimingAid);
  registerTyped("createDirectory", &GameLua::createDirectory);
  registerTyped("checkDirectory", &GameLua::checkDirectory);
  registerTyped("drawGameNative", m_renderer.get(), &GameRenderer::drawGame);
  registerTyped("drawBackgroundNative", m_renderer.get(), &GameRenderer::drawBackground);
  registerTyped("drawLayer", m_renderer.get(), &GameRenderer::drawLayer);
  registerTyped("drawParticlesNative", m_renderer.get(), &GameRenderer::drawParticles);
  registerTyped("drawMenuParticlesNative", m_renderer.get(), &GameRenderer::drawMenuParticles);
  registerTyped("updateMenuParticlesNative", m_renderer.get(), &GameRenderer::updateMenuParticles);
  registerTyped("setMenuParticlesScale", m_renderer.get(), &GameRenderer::setMenuParticlesScale);
  registerTyped("clearParticlesNative", m_renderer.get(), &GameRenderer::clearParticles);
  registerTyped("enableInGameParticlesNative", m_renderer.get(),
                &GameRenderer::enableInGameParticles);
  registerTyped("setSprite", &GameLua::setSprite);
  registerTyped("setVisible", &GameLua::setVisible);
  registerTyped("setMaterial", &GameLua::setMaterial);
  registerTyped("setTexture", &GameLua::setTexture);
  registerTyped("setTheme", m_renderer.get(), &GameRenderer::setTheme);
  registerTyped("setSleeping", &GameLua::setSleeping);
  registerTyped("setActive", &GameLua::setActive);
  registerTyped("drawLine2D", m_renderer.get(), &GameRenderer::drawLine2D);
  registerTyped("drawRectLines", m_renderer.get(), &GameRenderer::drawRectLines);
  registerTyped("drawCompoSprite", m_renderer.get(), &GameRenderer::drawCompoSpriteLua);
  registerTyped("throwException", &GameLua::throwException);
  registerTyped("drawForegroundNative", m_renderer.get(), &GameRenderer::drawForegroundNative);
  registerTyped("drawForeground", m_renderer.get(), &GameRenderer::drawForeground);
  registerTyped("setObjectParameter", &GameLua::setObjectParameter);
  registerTyped("setCollisionEnabled", &GameLua::setCollisionEnabled);
  registerTyped("clipText", m_renderer.get(), &GameRenderer::clipText);
  registerTyped("startNewTrajectory", &GameLua::startNewTrajectory);
  registerTyped("addToTrajectory", &GameLua::addToTrajectory);
  registerTyped("addPuffToTrajectory", &GameLua::addPuffToTrajectory);
  registerTyped("setLevelLimits", m_renderer.get(), &GameRenderer::setLevelLimits);
  registerTyped("goToTaskSwitcherLua", &GameLua::goToTaskSwitcherLua);
  registerTyped("setGameOn", &GameLua::setGameOn);
  registerTyped("checkForLuaFile", &m_files, &GameFiles::checkForLuaFile);
  registerTyped("setStartingCameraValue", m_renderer.get(), &GameRenderer::setStartingCameraValue);
  registerTyped("initGameCenter", &GameLua::initGameCenter);
  registerTyped("getLeaderboardScoresForPlayers", &GameLua::getLeaderboardScoresForPlayers);
  registerTyped("getLeaderboardScoresForRange", &GameLua::getLeaderboardScoresForRange);
  registerTyped("showLeaderboards", &GameLua::showLeaderboards);
  registerTyped("showAchievements", &GameLua::showAchievements);
  registerTyped("postHighscore", &GameLua::postHighscore);
  registerTyped("unlockAchievement", &GameLua::unlockAchievement);
  registerTyped("setStat", &GameLua::setStat);
  registerTyped("setStatFloat", &GameLua::setStatFloat);
  registerTyped("showBannerAd", &GameLua::showBannerAd);
  registerTyped("hideBannerAd", &GameLua::hideBannerAd);
  registerTyped("requestBannerAd", &GameLua::requestBannerAd);
  registerTyped("showInterstitialAd", &GameLua::showInterstitialAd);
  registerTyped("requestInterstitialAd", &GameLua::requestInterstitialAd);
  registerTyped("requestAndShowInterstitialAd", &GameLua::requestAndShowInterstitialAd);
  registerTyped("stopAds", &GameLua::stopAds);
  registerTyped("showExpandableAd", &GameLua::showExpandableAd);
  registerTyped("requestExpandableAd", &GameLua::requestExpandableAd);
  registerTyped("logFlurryEvent", &GameLua::logFlurryEvent);
  registerTyped("logFlurryEventWithParam", &GameLua::logFlurryEventWithParam);
  registerTyped("logFlurryEventWithParams", &GameLua::logFlurryEventWithParams);
  registerTyped("enableiAds", &GameLua::enableiAds);
  registerTyped("disableiAds", &GameLua::disableiAds);
  registerTyped("requestInterstitial", &GameLua::requestInterstitial);
  registerTyped("showInterstitial", &GameLua::showInterstitial);
  registerTyped("playVideo", &GameLua::playVideo);
  registerRaw("drawBoxNative", m_renderer.get(), &GameRenderer::drawBox);
  registerTyped("getAngle", &GameLua::getAngle);
  registerRaw("getIntersectingObjects", &GameLua::getIntersectingObjects);
  registerRaw("getRayCastedObjects", &GameLua::getRayCastedObjects);
  registerTyped("checkJointLimits", &GameLua::checkJointLimits);
  registerRaw("getWorldPoint", &GameLua::getWorldPoint);
  registerRaw("getLocalPoint", &GameLua::getLocalPoint);
  registerTyped("printGlobals", &GameLua::printGlobals);
  registerRaw("setGameParameters", &GameLua::setGameParameters);
  registerTyped("onLoadLuaFileFail", &m_files, &GameFiles::onLoadLuaFileFail);
  registerTyped("performBitwiseAnd", &GameLua::performBitwiseAnd);
  registerTyped("performBitwiseOr", &GameLua::performBitwiseOr);
  registerRaw("loadLuaFileToObject", &m_files, &GameFiles::loadLuaFileToObject);
  registerTyped("loadLuaFile", &m_files, &GameFiles::loadLuaFile);
  registerTyped("setNormalTrailSprite", &GameLua::setNormalTrailSprite);
  registerTyped("setSpecialTrailSprite", &GameLua::setSpecialTrailSprite);
  registerTyped("setAimingAidSprite", &GameLua::setAimingAidSprite);
  registerTyped("setChannelCountLimit", &GameLua::setChannelCountLimit);
  registerTyped("setRecordVelocity", &GameLua::setRecordVelocity);
  registerTyped("setRevertGravity", &GameLua::setRevertGravity);
}
