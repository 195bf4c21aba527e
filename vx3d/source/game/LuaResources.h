#pragma once

// The script face of the resource manager: a script object that embeds one
// game::Resources and publishes it to Lua as the global table `res` with 44 functions
// (load and release resources, draw and measure sprites and text, choose font and
// locale, drive the audio output, open a web address). Typed functions go through the
// typed dispatch and are called with a dot; raw functions read the stack themselves and
// accept the colon form where noted. Numbers the manager takes as integers are
// truncated toward zero and saturate at the int range (NaN gives 0).

#include "game/Resources.h"
#include "lang/String.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"

namespace gr {
class Context;
}

namespace game {

class LuaResources : public lua::LuaObject {
 public:
  // Registers the functions and stores the table as the global "res".
  LuaResources(lua::LuaState* state, gr::Context* context);
  // The manager goes first, then the script object.
  ~LuaResources() override;

  // Valid as long as this object lives.
  Resources* getResources() { return &m_resources; }

  float getMasterVolume();

  // Typed script functions (also called from the engine where it needs them).
  void setPath(lang::String path);
  void createAudioOutput(float channels, float bits, float rate);
  void createAudioInput(float channels, float bits, float rate);
  void releaseSpriteSheet(lang::String file);
  void releaseCompoSpriteSet(lang::String file);
  void releaseFont(lang::String file);
  void releaseTextGroupSet(lang::String file);
  void loadLocale(lang::String set, lang::String locale);
  void useLocale(lang::String locale);
  void useFont(lang::String key);
  void setClipRect(float x, float y, float width, float height);
  lang::String getString(lang::String set, lang::String id);
  void stopAudio(lang::String name);
  void stopAllAudio();
  float getStringWidth(lang::String text);
  float getFontMaxAscending();
  float getFontMaxDescending();
  float getFontLeading();
  float getFontTracking();
  float getFontHeight();
  lang::String getLocale();
  void startAudioOutput();
  void stopAudioOutput();
  void startAudioInput();
  void stopAudioInput();
  void setMasterVolume(float volume);
  void setTrackVolume(float volume, float track);
  float getTrackVolume(float track);
  bool openURL(lang::String url);

  // Raw script functions.
  int createSpriteSheet(lua::LuaState* state);
  int createCompoSpriteSet(lua::LuaState* state);
  int createBitmapFont(lua::LuaState* state);
  int createSystemFont(lua::LuaState* state);
  int createTextGroupSet(lua::LuaState* state);
  int createAudio(lua::LuaState* state);
  int drawSprite(lua::LuaState* state);
  int drawCompoSprite(lua::LuaState* state);
  int drawString(lua::LuaState* state);
  int playAudio(lua::LuaState* state);
  int isAudioPlaying(lua::LuaState* state);
  int getSpriteBounds(lua::LuaState* state);
  int getSpritePivot(lua::LuaState* state);
  int getCompoSpriteBounds(lua::LuaState* state);
  int getCompoSpriteData(lua::LuaState* state);

 private:
  template <class Method>
  void registerTyped(const char* name, Method method);

  Resources m_resources;
};

}  // namespace game
