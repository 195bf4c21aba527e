// The script functions of the game object, registered in one pass and in a fixed order:
// a later registration of the same name would replace an earlier one.

#include "scripting/GameLua.h"

#include "drawing/GameRenderer.h"
#include "lua/LuaRawMethodDispatcher.h"
#include "pf/DeviceID.h"

// Binds a script name to a C++ member function whose arguments and return value are converted
// automatically; Part is the object type that owns the method, and Method is the exact
// member-pointer type.
template <class Part, class Method>
void GameLua::registerTyped(const char* name, Part* object, Method method) {
  // The functor pairs the target object with the member pointer; registerClosure is given its
  // address, together with a dispatcher that knows how to call it.
  lua::LuaFunctor functor(object, method);
  // The dispatcher is a static function instantiated separately for each Part and Method pair.
  // Each distinct method signature therefore gets its own routine, which turns the script
  // arguments into C++ values and pushes the result back.
  registerClosure(name, &functor, &lua::LuaRawMethodDispatcher<Part, Method>::dispatch);
  // Every typed registration is also recorded in m_apiEntries, with the flag false. The flag is
  // the only thing in the record that separates these names from the raw ones below.
  m_apiEntries.add(ApiEntry{name, false});
}

// Raw registration is for methods that take the script state itself and return an int, rather than
// taking converted arguments. Reading arguments and pushing results is left entirely to the
// method, which suits calls that take tables or return several values.
template <class Part>
void GameLua::registerRaw(const char* name, Part* object, int (Part::*method)(lua::LuaState*)) {
  // Raw methods go through registerLuaMethod, not through registerClosure with a typed dispatcher,
  // because their signature already matches what the script side calls.
  registerLuaMethod(name, object, method);
  // Recorded with the flag true, so the entry list can tell raw methods from typed ones by name.
  m_apiEntries.add(ApiEntry{name, true});
}

// Fills the script environment with every native function in one pass, and also sets the device-id
// string value. It reads m_renderer, m_physics and m_levels as raw pointers, so those objects must
// already exist when this runs.
void GameLua::registerApi() {
  // A call with only a name and a GameLua member binds to the game object itself. Calls with a
  // second argument bind the method to that separate object instead.
  registerTyped("requestExit", &GameLua::requestExit);
  registerTyped("print", &GameLua::print);
  // m_renderer.get() is read once, here. The functor is built with that pointer, so the renderer
  // must be created before registerApi runs.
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
  // getDeviceID stays a callable function, while the next line also exposes a precomputed value.
  // Scripts can therefore use either a call or a plain string.
  registerTyped("getDeviceID", &GameLua::getDeviceID);
  // The pf::DeviceID is held by a lang::Ptr temporary that exists only for this statement. Its
  // hash is stored through setString at registration time, so uniqueDeviceId holds whatever the
  // hash was when registerApi ran, not a value looked up at each use.
  setString("uniqueDeviceId", lang::Ptr<pf::DeviceID>(new pf::DeviceID())->getDeviceIDHash());
  // Physics functions are bound to the object m_physics points to at this moment. Each script call
  // then acts on that one world instance.
  registerTyped("setGravityForceMultiplier", m_physics.get(),
                &PhysicsWorld::setGravityForceMultiplier);
  registerTyped("getGravityForceMultiplier", m_physics.get(),
                &PhysicsWorld::getGravityForceMultiplier);
  registerTyped("ClearSimulationTrajectory", m_physics.get(),
                &PhysicsWorld::ClearSimulationTrajectory);
  registerTyped("setSensorMinimumAndMaximumForces", m_physics.get(),
                &PhysicsWorld::setSensorMinimumAndMaximumForces);
  registerTyped("setSensorGravityMask", m_physics.get(), &PhysicsWorld::setSensorGravityMask);
  registerTyped("setObjectGravityCategory", m_physics.get(),
                &PhysicsWorld::setObjectGravityCategory);
  // The script name starts with a capital G while the method is getDate. Scripts must call
  // GetDate, and a search for one spelling will not find the other.
  registerTyped("GetDate", &GameLua::getDate);
  // drawUIText is registered raw, so it reads its own arguments from the script state instead of
  // relying on typed conversion.
  registerRaw("drawUITextNative", m_renderer.get(), &GameRenderer::drawUIText);
  registerTyped("resetTimer", &GameLua::resetTimer);
  registerTyped("logFlurryTimerEvent", &GameLua::logFlurryTimerEvent);
  // clearShapesArray and the following add*ToCompoundList names give scripts access to the physics
  // world's shape list, which the compound-object methods act on. The add names map to the
  // Lua-suffixed methods, such as addBoxToCompoundListLua.
  registerTyped("clearShapesArray", m_physics.get(), &PhysicsWorld::clearShapesArray);
  registerTyped("addBoxToCompoundList", m_physics.get(), &PhysicsWorld::addBoxToCompoundListLua);
  registerTyped("addPolygonToCompoundList", m_physics.get(),
                &PhysicsWorld::addPolygonToCompoundListLua);
  registerTyped("addLineToCompoundList", m_physics.get(), &PhysicsWorld::addLineToCompoundListLua);
  registerTyped("addCircleToCompoundList", m_physics.get(),
                &PhysicsWorld::addCircleToCompoundListLua);
  registerTyped("setCompoundShapeLinearDamping", m_physics.get(),
                &PhysicsWorld::setCompoundShapeLinearDamping);
  registerTyped("setCompoundShapeParameter", m_physics.get(),
                &PhysicsWorld::setCompoundShapeParameter);
  // The script name finalizeCompoundObject is bound to PhysicsWorld::createCompoundObject. Neither
  // name appears in the other's place, which matters when tracing a script call back to C++.
  registerTyped("finalizeCompoundObject", m_physics.get(), &PhysicsWorld::createCompoundObject);
  registerTyped("startPollOrmoURLThread", &GameLua::startPollOrmoURLThread);
  registerTyped("updateQuibTrajectoryTable", &GameLua::updateQuibTrajectoryTable);
  registerTyped("populateAimingAid", &GameLua::populateAimingAid);
  registerTyped("setSelectedQuibDuringSimulation", m_physics.get(),
                &PhysicsWorld::setSelectedQuibDuringSimulation);
  registerRaw("renderGravityVisualsNative", m_renderer.get(), &GameRenderer::renderGravityVisuals);
  // A second way to build compound bodies: createCompoundBodyFromTable is raw, so it reads its
  // description from the script state, not from the shape-list calls above.
  registerRaw("createCompoundBodyFromTable", m_physics.get(),
              &PhysicsWorld::createCompoundBodyFromTable);
  registerTyped("addNotificationAfter", &GameLua::addNotificationAfter);
  registerTyped("removeNotification", &GameLua::removeNotification);
  registerTyped("removeAllNotifications", &GameLua::removeAllNotifications);
  registerTyped("setNotificationCallback", &GameLua::setNotificationCallback);
  registerTyped("enableAimingAid", m_renderer.get(), &GameRenderer::enableAimingAid);
  registerTyped("renderMaskedImageNative", m_renderer.get(), &GameRenderer::renderMaskedImage);
  registerTyped("createBox", m_physics.get(), &PhysicsWorld::createBoxLua);
  registerTyped("createCircle", m_physics.get(), &PhysicsWorld::createCircleLua);
  registerTyped("createPolygon", m_physics.get(), &PhysicsWorld::createPolygonLua);
  registerTyped("createLineShape", m_physics.get(), &PhysicsWorld::createLineShapeLua);
  // createJoint and createJoints are both raw, so each parses its own arguments from the script
  // state. Only destroyJoint, further down, goes through typed conversion.
  registerRaw("createJoint", m_physics.get(), &PhysicsWorld::createJointLua);
  registerRaw("createJoints", m_physics.get(), &PhysicsWorld::createJoints);
  registerTyped("createThemeSprite", m_renderer.get(), &GameRenderer::createThemeSprite);
  registerTyped("removeThemeSprite", m_renderer.get(), &GameRenderer::removeThemeSprite);
  registerTyped("modifyThemeSprite", m_renderer.get(), &GameRenderer::modifyThemeSprite);
  registerTyped("rotateThemeSprites", m_renderer.get(), &GameRenderer::rotateThemeSprites);
  registerTyped("setThemeSprite", m_renderer.get(), &GameRenderer::setThemeSprite);
  registerTyped("destroyJoint", m_physics.get(), &PhysicsWorld::destroyJointLua);
  registerRaw("setJointParameters", m_physics.get(), &PhysicsWorld::setJointParameters);
  registerTyped("clearVertices", m_physics.get(), &PhysicsWorld::clearVertices);
  registerTyped("addVertex", m_physics.get(), &PhysicsWorld::addVertex);
  registerTyped("applyImpulse", m_physics.get(), &PhysicsWorld::applyImpulse);
  // Script name and method differ here: applyForceNative calls PhysicsWorld::applyForce, while
  // applyImpulse keeps the same name on both sides.
  registerTyped("applyForceNative", m_physics.get(), &PhysicsWorld::applyForce);
  registerTyped("setPosition", m_physics.get(), &PhysicsWorld::setPosition);
  registerTyped("setRotation", m_physics.get(), &PhysicsWorld::setRotation);
  registerTyped("setSpriteRotation", &GameLua::setSpriteRotation);
  registerTyped("setDecorationObjects", &GameLua::setDecorationObjects);
  registerTyped("setPivotOffset", &GameLua::setPivotOffset);
  registerTyped("setScale", &GameLua::setScale);
  registerTyped("setVelocity", m_physics.get(), &PhysicsWorld::setVelocity);
  registerTyped("setAngularVelocity", m_physics.get(), &PhysicsWorld::setAngularVelocity);
  registerTyped("getAngularVelocity", m_physics.get(), &PhysicsWorld::getAngularVelocity);
  registerTyped("getVelocity", m_physics.get(), &PhysicsWorld::getVelocity);
  // getVelocity and getLinearVelocity are different methods. The first is typed and returns a
  // converted value; the second is raw and pushes its results onto the script state itself.
  registerRaw("getLinearVelocity", m_physics.get(), &PhysicsWorld::getLinearVelocity);
  // setLinearDamping in scripts reaches setLinearDampingForBody. setCompoundShapeLinearDamping,
  // registered earlier, is a separate method.
  registerTyped("setLinearDamping", m_physics.get(), &PhysicsWorld::setLinearDampingForBody);
  registerTyped("setAsSensor", m_physics.get(), &PhysicsWorld::setAsSensor);
  registerTyped("multiplyVelocity", m_physics.get(), &PhysicsWorld::multiplyVelocity);
  registerTyped("setPhysicsSimulationScale", m_physics.get(),
                &PhysicsWorld::setPhysicsSimulationScale);
  registerTyped("setPhysicsEnabled", m_physics.get(), &PhysicsWorld::setPhysicsEnabled);
  registerTyped("isPhysicsEnabled", m_physics.get(), &PhysicsWorld::isPhysicsEnabled);
  registerTyped("setTopLeft", m_renderer.get(), &GameRenderer::setTopLeft);
  registerTyped("setMaxWorldScale", &GameLua::setMaxWorldScale);
  registerTyped("removeObject", m_physics.get(), &PhysicsWorld::removeObject);
  registerTyped("setEditing", m_renderer.get(), &GameRenderer::setEditing);
  registerTyped("setWorldScale", &GameLua::setWorldScale);
  registerTyped("resetMouseWheelScale", &GameLua::resetMouseWheelScale);
  registerTyped("drawSelectedTexturizedObject", m_renderer.get(),
                &GameRenderer::drawSelectedTexturizedObject);
  registerTyped("drawRect", m_renderer.get(), &GameRenderer::drawRect);
  registerTyped("drawTexturedRect", m_renderer.get(), &GameRenderer::drawTexturedRect);
  registerTyped("removeJointsFromObject", m_physics.get(), &PhysicsWorld::removeJointsFromObject);
  registerTyped("setRevoluteJointSpeed", m_physics.get(), &PhysicsWorld::setRevoluteJointSpeed);
  registerTyped("removeBreakableJointsFromObject", m_physics.get(),
                &PhysicsWorld::removeBreakableJointsFromObject);
  // The script name is lower-case linkSensor, but the method is PhysicsWorld::LinkSensor with a
  // capital L.
  registerTyped("linkSensor", m_physics.get(), &PhysicsWorld::LinkSensor);
  registerRaw("setRenderState", m_renderer.get(), &GameRenderer::setRenderState);
  // Level functions are bound through m_levels.get(), so the level loader must exist before this
  // call, like the renderer and the physics world.
  registerTyped("loadBlocksForEditing", m_levels.get(), &LevelLoader::loadBlocksForEditing);
  registerTyped("loadLevel", m_levels.get(), &LevelLoader::loadLevel);
  // m_files is not reached through a smart pointer: its address is taken directly, so these file
  // functions act on that member of the game object.
  registerTyped("loadBlockData", &m_files, &GameFiles::loadBlockData);
  registerTyped("loadPreviousLevel", m_levels.get(), &LevelLoader::loadPreviousLevel);
  registerTyped("saveLevel", m_levels.get(), &LevelLoader::saveLevel);
  registerTyped("saveLevelForReload", m_levels.get(), &LevelLoader::saveLevelForReload);
  registerTyped("saveLuaFile", &m_files, &GameFiles::saveLuaFile);
  registerTyped("savePersistentLuaFile", &m_files, &GameFiles::savePersistentLuaFile);
  registerTyped("storePersistentData", &m_files, &GameFiles::storePersistentData);
  registerTyped("getAimingTime", m_physics.get(), &PhysicsWorld::getAimingTime);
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
  registerTyped("setMaterial", m_physics.get(), &PhysicsWorld::setMaterial);
  registerTyped("setTexture", &GameLua::setTexture);
  registerTyped("setTheme", m_renderer.get(), &GameRenderer::setTheme);
  registerTyped("setSleeping", m_physics.get(), &PhysicsWorld::setSleeping);
  registerTyped("setActive", m_physics.get(), &PhysicsWorld::setActive);
  registerTyped("drawLine2D", m_renderer.get(), &GameRenderer::drawLine2D);
  registerTyped("drawRectLines", m_renderer.get(), &GameRenderer::drawRectLines);
  registerTyped("drawCompoSprite", m_renderer.get(), &GameRenderer::drawCompoSpriteLua);
  registerTyped("throwException", &GameLua::throwException);
  // drawForegroundNative and drawForeground are bound to two different renderer methods. Both
  // names exist side by side, and changing one does not affect the other.
  registerTyped("drawForegroundNative", m_renderer.get(), &GameRenderer::drawForegroundNative);
  registerTyped("drawForeground", m_renderer.get(), &GameRenderer::drawForeground);
  registerTyped("setObjectParameter", m_physics.get(), &PhysicsWorld::setObjectParameter);
  registerTyped("setCollisionEnabled", m_physics.get(), &PhysicsWorld::setCollisionEnabled);
  registerTyped("clipText", m_renderer.get(), &GameRenderer::clipText);
  registerTyped("startNewTrajectory", m_physics.get(), &PhysicsWorld::startNewTrajectory);
  registerTyped("addToTrajectory", m_physics.get(), &PhysicsWorld::addToTrajectory);
  registerTyped("addPuffToTrajectory", m_physics.get(), &PhysicsWorld::addPuffToTrajectory);
  registerTyped("setLevelLimits", m_renderer.get(), &GameRenderer::setLevelLimits);
  registerTyped("goToTaskSwitcherLua", &GameLua::goToTaskSwitcherLua);
  registerTyped("setGameOn", &GameLua::setGameOn);
  // checkForLuaFile, like the other file functions, is bound to &m_files, not to a separately
  // created object.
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
  // enableiAds, disableiAds, requestInterstitial and showInterstitial are separate names from
  // requestInterstitialAd and showInterstitialAd above. Each is bound to its own GameLua method.
  registerTyped("enableiAds", &GameLua::enableiAds);
  registerTyped("disableiAds", &GameLua::disableiAds);
  registerTyped("requestInterstitial", &GameLua::requestInterstitial);
  registerTyped("showInterstitial", &GameLua::showInterstitial);
  registerTyped("playVideo", &GameLua::playVideo);
  registerRaw("drawBoxNative", m_renderer.get(), &GameRenderer::drawBox);
  registerTyped("getAngle", m_physics.get(), &PhysicsWorld::getAngle);
  // Both queries here and getRayCastedObjects are raw. Each method builds its list of results
  // directly on the script state.
  registerRaw("getIntersectingObjects", m_physics.get(), &PhysicsWorld::getIntersectingObjects);
  registerRaw("getRayCastedObjects", m_physics.get(), &PhysicsWorld::getRayCastedObjects);
  registerTyped("checkJointLimits", m_physics.get(), &PhysicsWorld::checkJointLimits);
  // getWorldPoint and getLocalPoint are raw, so each reads its own input from the script state and
  // pushes its result there, rather than going through typed conversion.
  registerRaw("getWorldPoint", m_physics.get(), &PhysicsWorld::getWorldPoint);
  registerRaw("getLocalPoint", m_physics.get(), &PhysicsWorld::getLocalPoint);
  registerTyped("printGlobals", &GameLua::printGlobals);
  // setGameParameters is raw and bound to the level loader. It is the only level-loader method
  // here that reads the script state itself.
  registerRaw("setGameParameters", m_levels.get(), &LevelLoader::setGameParameters);
  registerTyped("onLoadLuaFileFail", &m_files, &GameFiles::onLoadLuaFileFail);
  // performBitwiseAnd and performBitwiseOr are GameLua's own methods, registered as typed
  // functions, so they receive converted arguments, not the script state.
  registerTyped("performBitwiseAnd", &GameLua::performBitwiseAnd);
  registerTyped("performBitwiseOr", &GameLua::performBitwiseOr);
  // loadLuaFileToObject is raw while loadLuaFile on the next line is typed. Both are bound to the
  // same m_files object.
  registerRaw("loadLuaFileToObject", &m_files, &GameFiles::loadLuaFileToObject);
  registerTyped("loadLuaFile", &m_files, &GameFiles::loadLuaFile);
  registerTyped("setNormalTrailSprite", m_physics.get(), &PhysicsWorld::setNormalTrailSprite);
  registerTyped("setSpecialTrailSprite", m_physics.get(), &PhysicsWorld::setSpecialTrailSprite);
  registerTyped("setAimingAidSprite", &GameLua::setAimingAidSprite);
  registerTyped("setChannelCountLimit", &GameLua::setChannelCountLimit);
  registerTyped("setRecordVelocity", m_physics.get(), &PhysicsWorld::setRecordVelocity);
  // The last registration in the pass. A name added after this line would, per the ordering rule
  // above, win over any earlier name it repeats.
  registerTyped("setRevertGravity", m_physics.get(), &PhysicsWorld::setRevertGravity);
}
