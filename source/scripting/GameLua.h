#pragma once

// The game object: the one object the game's scripts drive. It is the main script's global
// table (every engine function a script calls is registered on it, as a method of its own
// or of a part it owns), the owner of the physics world (PhysicsWorld) and the holder of
// the tables through which engine and scripts exchange state each frame.
//
// The methods are spread over one source file per area (GameLua_<area>.cpp); each area
// keeps its own helpers and members in its section below.

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>

#include "drawing/ThemeRecords.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lua/LuaObject.h"
#include "lua/LuaTable.h"
#include "math/float2.h"
#include "pf/LocalNotifications.h"
#include "pf/LocalNotificationsListener.h"
#include "pf/VideoPlayer.h"
#include "pf/VideoPlayerObserver.h"
#include "world/JointData.h"
#include "world/PhysicsWorld.h"
#include "world/TrajectoryData.h"

namespace framework {
class App;
}
namespace game {
class Resources;
}
namespace gr {
class Context;
}
namespace lua {
class LuaState;
class WebViewLuaInterface;
}  // namespace lua

class AimStream;
class Compositor;
class MaskedImage;
class Particles;

class GameLua : public lua::LuaObject,
                private pf::VideoPlayerObserver,
                private pf::LocalNotificationsListener {
 public:
  // Records of the world. An object record is defined in RenderObjectData.h; the others
  // are plain values kept in arrays of the physics world.
  using RenderObjectData = ::RenderObjectData;
  using jointData = GameJointData;
  using TrajectoryData = GameTrajectoryData;
  using ThemeLayerData = GameThemeLayerData;
  using ThemeSpriteData = GameThemeSpriteData;

  GameLua(framework::App* app, game::Resources* resources, lua::LuaState* state,
          gr::Context* context);
  ~GameLua() override;

  // Frame operations the game application calls.
  void update(float dt);
  void draw();

  // ---------------------------------------------------------------------------------
  // The script functions, grouped by the file that builds them.
  // ---------------------------------------------------------------------------------
  // --- Scripts, messages and platform services (GameLua_scripts.cpp)
  void requestExit();
  void print(const lang::String&);
  void requestLatestVersionNumber();
  void checkForUpdates();
  void callVersionUpdater();
  void captureMouse(bool);
  bool isMouseCaptured();
  void setFullScreenMode(bool);
  void setResolution(float, float);
  bool isInFullScreenMode();
  lang::String getClipboardText();
  void setIsMultitouchMouseWheelSimulationEnabled(bool);
  bool doesMouseClickSetsTouchCount();
  void enableSmoothZooming(bool);
  lang::String getDeviceID();
  int getDate();
  void resetTimer();
  void logFlurryTimerEvent(const lang::String&);
  void startPollOrmoURLThread(const lang::String&);
  bool addNotificationAfter(const lang::String&, float, const lang::String&);
  bool removeNotification(const lang::String&);
  void removeAllNotifications();
  void setNotificationCallback(const lang::String&);
  void createDirectory(const lang::String&);
  bool checkDirectory(const lang::String&);
  void throwException(const lang::String&);
  void goToTaskSwitcherLua();
  void setGameOn(bool);
  void initGameCenter();
  void getLeaderboardScoresForPlayers();
  void getLeaderboardScoresForRange(const lang::String&, float, float);
  void showLeaderboards();
  void showAchievements();
  void postHighscore(const lang::String&, float);
  void unlockAchievement(const lang::String&, const lang::String&);
  void setStat(const lang::String&, int);
  void setStatFloat(const lang::String&, float);
  void showBannerAd();
  void hideBannerAd();
  void requestBannerAd();
  void showInterstitialAd();
  void requestInterstitialAd();
  void requestAndShowInterstitialAd();
  void stopAds();
  void showExpandableAd();
  void requestExpandableAd();
  void logFlurryEvent(const lang::String&);
  void logFlurryEventWithParam(const lang::String&, const lang::String&, const lang::String&);
  void logFlurryEventWithParams(const lang::String&, const lang::String&);
  void enableiAds();
  void disableiAds();
  void requestInterstitial();
  void showInterstitial();
  void playVideo(const lang::String&);
  void printGlobals();
  float performBitwiseAnd(float, float);
  float performBitwiseOr(float, float);
  void setChannelCountLimit(int, int);

  // --- Data tables and block definitions (GameLua_data.cpp)
  void loadBlockData();
  bool checkForLuaFile(const lang::String&);
  void onLoadLuaFileFail(const lang::String&);
  int loadLuaFileToObject(lua::LuaState*);
  void loadLuaFile(const lang::String&, const lang::String&, bool, bool);

  // --- Levels (GameLua_levels.cpp)
  void loadBlocksForEditing();
  // Returns false (and logs why) when the level file could not be loaded.
  bool loadLevel(const lang::String& name, bool reloadBlocks);
  void loadPreviousLevel(const lang::String& name);
  void saveLevel(const lang::String& name);
  void saveLevelForReload(const lang::String& name);
  int setGameParameters(lua::LuaState*);

  // --- Settings and high scores (GameLua_saves.cpp)
  // The persistent savers write every entry of the table that can be written and return
  // nil, or, when some could not (a top-level key that is not a Lua name, a value without
  // a text form that reads back), a list of those entries' keys; the rest is saved.
  lua::LuaTable saveLuaFile(const lang::String&, const lang::String&, bool);
  lua::LuaTable savePersistentLuaFile(const lang::String&, const lang::String&);
  void storePersistentData();

  // --- The aiming stream after the world's prediction (GameLua.cpp)
  void updateQuibTrajectoryTable();
  void populateAimingAid();
  void clearAimingAid(float fraction);
  void setAimingAidSprite(const lang::String& name);

  // --- Drawing the game world (GameLua_drawWorld.cpp)
  void drawGame();
  void drawLayer(float depth);

  // --- Theme layers and theme sprites (GameLua_theme.cpp)
  void createThemeSprite(const lang::String&, const lang::String&, float, float, float, float,
                         float, float, float, bool, float, float);
  void removeThemeSprite(const lang::String&, float);
  void modifyThemeSprite(const lang::String&, float, float, float, float, float, float);
  void rotateThemeSprites(float);
  void setThemeSprite(const lang::String&, const lang::String&, float);
  void setTheme(const lang::String&);

  // --- Interface text and framed boxes (GameLua_text.cpp)
  int drawUIText(lua::LuaState* state);
  void clipText(const lang::String& group, const lang::String& id, float width);
  int drawBox(lua::LuaState* state);

  // --- Primitives, render state and view (GameLua_view.cpp)
  void setBGColor(float r, float g, float b);
  void enableAimingAid(bool enabled);
  void setSpriteRotation(const lang::String& name, float angle);
  void setDecorationObjects(const lang::String& name);
  void setPivotOffset(const lang::String& name, float x, float y);
  void setScale(const lang::String& name, float sx, float sy);
  void setTopLeft(float x, float y);
  void setMaxWorldScale(float scale);
  void setEditing(bool editing);
  void setWorldScale(float scale);
  void resetMouseWheelScale(float scale);
  void drawRect(float r, float g, float b, float a, float x0, float y0, float x1, float y1,
                bool keepState);
  void drawTexturedRect(const lang::String& spriteName, float x0, float y0, float x1, float y1,
                        bool flag);
  int setRenderState(lua::LuaState* state);
  void setSprite(const lang::String& name, const lang::String& spriteName);
  void setVisible(const lang::String& name, bool visible);
  void drawLine2D(float x0, float y0, float x1, float y1, float width, float r, float g, float b,
                  float a);
  void drawRectLines(float x0, float y0, float x1, float y1, float width, float r, float g, float b,
                     float a);
  void drawCompoSpriteLua(const lang::String& name, float x, float y);
  void setLevelLimits(float minX, float minY, float maxX, float maxY);
  void setStartingCameraValue(bool value);

  // --- Particle effects (GameLua_particles.cpp)
  void drawParticles();
  void drawMenuParticles();
  void updateMenuParticles(float dt);
  void setMenuParticlesScale(float scale);
  void clearParticles();
  void enableInGameParticles(bool enabled);

  // --- Masked and textured images (GameLua_masked.cpp)
  void renderMaskedImage(const lang::String& sheetName, int x0, int y0, int x1, int y1, int x2,
                         int y2, int x3, int y3, float textureScale);
  void drawSelectedTexturizedObject(const lang::String& spriteName, const lang::String& textureName,
                                    float x, float y, float xScale, float yScale);
  void setTexture(const lang::String& name, const lang::String& textureName);

  // --- Gravity-field visuals (GameLua_gravityVisuals.cpp)
  int renderGravityVisuals(lua::LuaState*);

  // --- Drawing the theme layers (GameLua_drawTheme.cpp)
  void drawBackground();
  void drawForegroundNative();
  void drawForeground();

 private:
  // A script function whose arguments the typed dispatcher converts: a method of this
  // object or of one of its parts.
  template <class Method>
  void registerTyped(const char* name, Method method) {
    registerTyped(name, this, method);
  }
  template <class Part, class Method>
  void registerTyped(const char* name, Part* object, Method method);
  // A function that reads its arguments from the Lua stack itself.
  void registerRaw(const char* name, int (GameLua::*method)(lua::LuaState*)) {
    registerRaw(name, this, method);
  }
  template <class Part>
  void registerRaw(const char* name, Part* object, int (Part::*method)(lua::LuaState*));
  void registerApi();

  // --- Members, in declared order ---
  gr::Context* m_context;
  framework::App* m_app;
  game::Resources* m_resources;
  Particles* m_particles = nullptr;
  lua::LuaTable m_keyPressed;
  lua::LuaTable m_keyReleased;
  lua::LuaTable m_keyHold;
  lua::LuaTable m_cursor;
  bool m_inGameParticlesEnabled = true;
  lua::LuaTable m_multitouchSweep;
  lua::LuaTable m_multitouchZoom;
  bool m_startingCamera = false;
  lang::String m_levelName;
  int64_t m_timerStart = 0;
  int64_t m_pauseStart = 0;
  int64_t m_pausedTotal = 0;
  int m_backgroundColor = -1;
  float m_skyColor[3] = {0, 0, 0};     // r, g, b in 0..255
  float m_groundColor[3] = {0, 0, 0};  // r, g, b in 0..255
  lang::Array<ThemeLayerData> m_backgroundLayers;
  lang::Array<ThemeLayerData> m_foregroundLayers;
  lua::LuaTable m_clippedText;
  lua::LuaTable m_blockTable;
  lua::LuaTable m_editorTable;
  lua::LuaTable m_worldAttributes;
  bool m_editing = false;
  bool m_scriptCompiled = false;
  float m_topLeftX = 0;
  float m_topLeftY = 0;
  float m_worldScale = 1;
  bool m_aimingAid = false;
  lang::Array<lang::String> m_messages;
  lang::Hashtable<lang::String, lang::Ptr<MaskedImage>, lang::Hash<lang::String>> m_maskedImages;
  int m_levelMinX = 0;
  int m_levelMaxX = 0;
  int m_levelMinY = 0;
  int m_levelMaxY = 0;
  lang::Array<unsigned char> m_saveFileKey;
  lang::Array<unsigned char> m_dataFileKey;
  lang::Ptr<pf::LocalNotifications> m_localNotifications;
  lang::String m_notificationCallback;
  lang::Ptr<pf::VideoPlayer> m_videoPlayer;
  lang::Ptr<Compositor> m_compositor;
  lang::Ptr<AimStream> m_aimStream;
  lang::Ptr<lua::WebViewLuaInterface> m_webViewInterface;

  // --- Members and helpers of each area ---
  // core (construction, keys, folders) and saves:
 public:
  // The data folder when there is no application object (tools, tests); with one, data
  // files are found through framework::App::path.
  void setDataRoot(const lang::String& folder);
  // The full path of a data file named by a script or a data file. A name that is empty,
  // absolute, holds a NUL byte or climbs out of the data folder raises the script error
  // "<function>: the file name '<name>' is outside its folder".
  lang::String dataFilePath(const lang::String& name, const char* function) const;
  // The same check for a name in the per-user folder; returns the name for the per-user
  // streams, which resolve it against that folder.
  const lang::String& checkUserFileName(const lang::String& name, const char* function) const;
  const lang::Array<unsigned char>& dataFileKey() const { return m_dataFileKey; }
  const lang::Array<unsigned char>& saveFileKey() const { return m_saveFileKey; }
  // The message queue for the scripts.
  const lang::Array<lang::String>& messages() const { return m_messages; }
  // A save file's table: empty when the file is missing (and "File Created:<name>"
  // queued) or cannot be read or deciphered or its text goes beyond the read bounds (then
  // a copy is kept as <name>.bak, so the next save cannot destroy it, and
  // "File Unreadable:<name>" is queued).
  lua::LuaTable loadPersistentFile(const lang::String& name);
  // A new table with the entries of table that can be written as save text on their own;
  // the keys of the others are appended to the list leftOut.
  lua::LuaTable writableEntries(const lua::LuaTable& table, lua::LuaTable& leftOut);
  // The keys of a list as a message shows them: strings quoted, numbers as numbers, other
  // keys by their type.
  static lang::String describeKeys(const lua::LuaTable& keys);
  // The script functions in the order they were registered; raw ones read their
  // arguments from the Lua stack themselves, the others through the typed dispatcher.
  struct ApiEntry {
    const char* name;
    bool raw;
  };
  const lang::Array<ApiEntry>& apiEntries() const { return m_apiEntries; }

 private:
  // Frees the physics world and the particle system, and leaves the notification service;
  // the destructor's work after the saves.
  void releaseWorld();
  lang::String m_dataRoot;
  lang::Array<ApiEntry> m_apiEntries;
  // scripts/data/saves:
 public:
  // Compiles the main game script with this object's table as its environment, then calls
  // its "updateValues"; a failure is printed and leaves the script-compiled flag unset.
  void compile(const lang::String& path);
  // Start-up empties the queue once its messages went to "onLoadLuaFileFail".
  void clearMessages() { m_messages.clear(); }
  bool scriptCompiled() const { return m_scriptCompiled; }
  // "createStartUpAssets", then the audio tracks' clip limits.
  void createAssets();
  // "gameResumed" or "gamePaused", once the main script compiled.
  void activate(bool active);
  void startTimerPause();
  void stopTimerPause();
  void notificationReceived(const lang::String& text) override;
  void videoPlayEnded() override;
  void setAndroidAdScalingDensity(float density);
  void onBannerAdRequestCompleted(bool success);
  void onExpandableAdReady();
  void onExpandableAdRequestFailed();
  void onExpandableAdWillExpand();
  void onExpandableAdWasHidden();
  void onInterstitialAdIsDisplayed();
  void onInterstitialAdWasHidden();
  // Adds the groups of one block file to blockTable.blocks.
  void addToBlocksTable(const lua::LuaTable& fileTable);

  // Calls the function name of this object's table. A name the scripts do not define
  // raises one script error naming it, not Lua's anonymous "attempt to call a nil value".
  template <class... Args>
  void callScript(const char* name, const Args&... args) {
    requireScriptFunction(name);
    call(name, args...);
  }
  void requireScriptFunction(const char* name) const;

  // "GetDate" of a wall-clock time; the timer's whole seconds of an elapsed time.
  static int hoursSinceEpoch(int64_t millis);
  static int64_t roundedSeconds(int64_t millis);
  // Milliseconds since "resetTimer", less the paused time.
  int64_t timerElapsedMillis() const;

 private:
  // The deciphered text of a data file under the data folder; a file that does not
  // decipher with the data key throws io::IOException naming it.
  lang::Array<char> readDataFile(const lang::String& name);
  // Runs deciphered text with target as its environment; name is the file's, for the
  // script's error messages.
  void runDataText(const lang::Array<char>& text, const lang::String& name, lua::LuaTable* target);
  // True when "onLoadLuaFileFail" of the table is a function other than the engine's own.
  bool scriptHandlesLoadFailures() const;
  // Set while onLoadLuaFileFail hands a message to the scripts.
  bool m_forwardingLoadFailure = false;
  // world:
 public:
  // The physics world with its objects; most of its script functions are registered on it.
  PhysicsWorld& world() { return *m_physics; }
  const PhysicsWorld& world() const { return *m_physics; }
  // Read by the drawing.
  float physicsScale() const;
  const lang::Hashtable<int, lang::Array<lang::String>, lang::Hash<int>>& depthBuckets() const;
  RenderObjectData* findObject(const lang::String& name) const;
  const lua::LuaTable& objectsTable() const;
  const lang::Array<TrajectoryData>& trails() const;
  const lang::Array<math::float2>& simulatedAimPoints() const;
  b2Body* selectedSimulationBody() const;
  RenderObjectData* getObjectRecord(const lang::String& name, const char* function) const;

 private:
  // Levels: every object goes, with the masked images and the particles; the level's
  // world attributes reach the world and the aiming stream.
  void removeAllObjects();
  void applyWorldAttributes(bool multiplierFromLevel);
  lua::LuaTable buildLevelTable();
  lua::LuaTable savedObject(const lua::LuaTable& entry);
  void loadLuaFileToObjectEditor(const lang::String& fileName, const lang::String& tableName);
  // The frame.
  void restartAudioIfWanted();
  void deliverNotifications();
  void publishWheelZoom();
  void publishTouches();
  // Made before the script functions are registered, freed with the rest of the world.
  std::unique_ptr<PhysicsWorld> m_physics;
  // drawing:
  // Theme (GameLua_theme.cpp, GameLua_drawTheme.cpp, GameLua_gravityVisuals.cpp):
 public:
  // Moves the theme layers and their sprites by one frame.
  void moveLayerSprites(float dt);
  const lang::Array<ThemeLayerData>& backgroundLayers() const { return m_backgroundLayers; }
  const lang::Array<ThemeLayerData>& foregroundLayers() const { return m_foregroundLayers; }
  // The block table the data files fill: blocks, themes, damage factors...
  const lua::LuaTable& blockTable() const { return m_blockTable; }
  // Sprites the theme passes have asked to draw (visible or not), since construction.
  int themeSpriteDraws() const { return m_themeSpriteDraws; }

 private:
  ThemeLayerData readThemeLayer(const lua::LuaTable& table, bool background);
  // The layer a theme-sprite function names: background layers first, then foreground;
  // an index that names none raises a script error.
  ThemeLayerData& themeLayer(float index, const char* function);
  // The first sprite of the layer with this id, or null.
  static ThemeSpriteData* findThemeSprite(ThemeLayerData& layer, const lang::String& id);
  // The on-screen test for theme sprites: layer units scaled by the physics simulation
  // scale are world units.
  bool isLayerPointOnScreen(float x, float y, float w, float h) const;
  // Whether a box of half-size w x h about the screen point (x, y) overlaps the screen
  // enlarged by a tenth on each side; w or h 0 takes the screen's size.
  bool isScreenBoxOnScreen(float x, float y, float w, float h) const;
  void moveBackgroundSprite(const ThemeLayerData& layer, ThemeSpriteData& sprite, float dt);
  void moveForegroundSprite(ThemeSpriteData& sprite, float dt);
  // What one theme layer's pass computes once and its steps share (see drawThemeLayer).
  struct ThemeFrame {
    float S, P, W, H;  // layer scale, parallax, sprite width and height
    float sw, sh;      // screen size
    float camX, camY;
    float lim, t, fx, fy, dz;
    math::float2 screen;  // the scripts' screen.x, screen.y
  };
  math::float2 screenPosition() const;
  void drawThemeSprite(const lang::String& name, float x, float y);
  int m_themeSpriteDraws = 0;
  void drawThemeLayer(ThemeLayerData& layer, bool background);
  void drawThemeStrip(const ThemeLayerData& layer, const ThemeFrame& frame, bool background);
  void drawLayerColumn(const ThemeLayerData& layer, const ThemeFrame& frame, float x,
                       bool background);
  void drawBackgroundColumn(const ThemeLayerData& layer, const ThemeFrame& frame, float x,
                            float zoom, float yOffset);
  void drawFullScreenBackground(const ThemeLayerData& layer, const ThemeFrame& frame);
  void drawFullScreenForeground(const ThemeLayerData& layer, const ThemeFrame& frame);
  void drawGravityRing(const lua::LuaTable& sensor, float screenX, float screenY, float zoom);
  void drawGravitySlices(const lua::LuaTable& sensor, float screenX, float screenY, float zoom);
  // The view captured by the first background pass after a level load.
  math::float2 m_startingScreen{0, 0};
  float m_startingWorldScale = 0;
  // World pass and view (GameLua_drawWorld.cpp, GameLua_view.cpp):
 public:
  // The sprite "MAC_BTN_RESIZER" at the bottom-right corner, unless full screen.
  void drawWindowResizer();
  // One object's sprite or composite sprite under the rotation and pivot the world pass
  // set; unitScale takes the object's scale as 1.
  void drawCompoOrNormalSprite(RenderObjectData& object, bool unitScale);
  // Both shot trails, in world units.
  void drawTrajectories();
  // The aiming stream, when it has a curve.
  void drawSimulationTrajectory();
  math::float2 worldToScreenTransform(float x, float y) const;
  math::float2 physicsToWorldTransform(float x, float y) const;
  math::float2 physicsToScreenTransform(float x, float y) const;
  // Whether the box of half-size w x h about the physics position (x, y) overlaps the
  // screen enlarged by a tenth on each side; w or h 0 takes the screen's size.
  bool isObjectInsideScreen(float x, float y, float w, float h) const;
  // 0x00RRGGBB, the colour each frame is cleared to.
  int getBGColor() const { return m_backgroundColor; }
  void setAlpha(float alpha);
  AimStream* getAimStream() const { return m_aimStream; }
  // The view as the scripts set it.
  math::float2 getTopLeft() const { return math::float2(m_topLeftX, m_topLeftY); }
  float getWorldScale() const { return m_worldScale; }
  bool isAimingAidEnabled() const { return m_aimingAid; }
  bool isEditing() const { return m_editing; }
  bool getStartingCameraValue() const { return m_startingCamera; }
  // Minimum x, minimum y, maximum x, maximum y, in physics units.
  void getLevelLimits(int* limits) const {
    limits[0] = m_levelMinX;
    limits[1] = m_levelMinY;
    limits[2] = m_levelMaxX;
    limits[3] = m_levelMaxY;
  }
  // World units per physics unit.
  static const float WORLD_PER_PHYSICS;

 private:
  friend class AimStream;
  // The drawing tests fill the block table and the shot trails directly.
  friend struct DrawingTestAccess;
  void drawCompoundParts(const RenderObjectData& object);
  void drawDecorations(const RenderObjectData& object);
  // Effects (GameLua_particles.cpp, GameLua_masked.cpp, GameLua_text.cpp):
 public:
  Particles* getParticles() const { return m_particles; }
  bool areInGameParticlesEnabled() const { return m_inGameParticlesEnabled; }
  // The masked-image batch of a texture (sprite sheet) name, made on first use.
  MaskedImage* maskedImageFor(const lang::String& textureName);
};
