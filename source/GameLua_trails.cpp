// Shot trails and aiming prediction: the script functions, until they are built.

#include "GameLua.h"

// Each trajectory and aiming-aid function here hands notAvailable its own script name and changes
// no state, so the order in which scripts call them makes no difference yet.
void GameLua::ClearSimulationTrajectory() {
  notAvailable("ClearSimulationTrajectory");
}

void GameLua::updateQuibTrajectoryTable() {
  notAvailable("updateQuibTrajectoryTable");
}

void GameLua::populateAimingAid() {
  notAvailable("populateAimingAid");
}

void GameLua::setSelectedQuibDuringSimulation(const lang::String&) {
  notAvailable("setSelectedQuibDuringSimulation");
}

// No aiming time is computed: the only step is the notAvailable call.
float GameLua::getAimingTime() {
  notAvailable("getAimingTime");
}

void GameLua::clearAimingAid(float) {
  notAvailable("clearAimingAid");
}

void GameLua::startNewTrajectory() {
  notAvailable("startNewTrajectory");
}

// The three coordinates are unnamed and dropped, so no point or puff reaches any trajectory.
void GameLua::addToTrajectory(float, float, float) {
  notAvailable("addToTrajectory");
}

void GameLua::addPuffToTrajectory(float, float, float) {
  notAvailable("addPuffToTrajectory");
}

void GameLua::setNormalTrailSprite(const lang::String&) {
  notAvailable("setNormalTrailSprite");
}

void GameLua::setSpecialTrailSprite(const lang::String&) {
  notAvailable("setSpecialTrailSprite");
}

void GameLua::setAimingAidSprite(const lang::String&) {
  notAvailable("setAimingAidSprite");
}
