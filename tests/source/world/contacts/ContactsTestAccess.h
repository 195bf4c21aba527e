#pragma once

// What the contact, gravity and joint tests reach inside the game object: the tables and
// flags that loading block data and levels would set, and the joint arrays.

#include "drawing/GameRenderer.h"
#include "scripting/GameLua.h"
#include "world/RenderObjectData.h"

struct ContactsTestAccess {
  // Publishes the game object's block table as the script field "blockTable", as loading
  // the block data does, so a test script can fill it.
  static void publishBlockTable(GameLua& game) { game.setTable("blockTable", game.blockTable()); }
  static lua::LuaTable deadBlocks(GameLua& game) { return game.deadBlocksTable(); }
  static void setLoading(GameLua& game, bool on) { game.m_loading = on; }
  static void setEditing(GameLua& game, bool on) { game.renderer().setEditing(on); }
  static b2World* world(GameLua& game) { return game.m_world; }
  static lang::Array<GameLua::jointData>& liveJoints(GameLua& game) { return game.m_joints; }
  static lang::Array<GameLua::jointData>& removalLinks(GameLua& game) {
    return game.m_removalLinks;
  }
  static lang::Array<GameLua::jointData>& brokenJoints(GameLua& game) {
    return game.m_brokenJoints;
  }
  // The physics joint of the first live record with that name, or null.
  static b2Joint* joint(GameLua& game, const char* name) {
    for (const GameLua::jointData& record : game.m_joints) {
      if (record.name == name) {
        return record.joint;
      }
    }
    return nullptr;
  }
};
