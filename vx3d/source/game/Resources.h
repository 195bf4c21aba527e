#pragma once

// The resource manager: caches the game's sprite sheets, composite sprite sets, fonts,
// text sets and audio clips under short names, keeps one registry of every sprite name
// of the loaded sheets and composite sets (so drawing code names a sprite and nothing
// else), holds the current font, locale and 2D clip rectangle, and puts a small facade in
// front of the audio output and input. The resource script table embeds one and
// publishes it to Lua as `res`; the game object draws and plays sounds through it.
//
// File-based caches are keyed by the base name of the file loaded; clips by the name the
// caller chose. Everything runs on the game's thread; the manager has no locks.

#include "audio/AudioClip.h"
#include "audio/AudioConfiguration.h"
#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "game/Anchor.h"
#include "game/CompoSprite.h"
#include "game/CompoSpriteSet.h"
#include "game/IFont.h"
#include "game/Sprite.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "game/TextGroupSet.h"
#include "gr/Rect.h"
#include "io/PathName.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {
class Context;
}

namespace game {

class Resources : public lang::Object, public SpriteProvider {
 public:
  // One registered sprite name.
  struct SpriteEntry {
    enum Type { NONE = 0, SHEET_SPRITE = 1, COMPO_SPRITE = 2 };

    SpriteEntry() : type(NONE), sprite(nullptr), compoSprite(nullptr) {}

    int type;
    // Cache key of the sheet or composite set that defined the name.
    lang::String owner;
    // Not counted: valid while the owner stays cached, and the registry drops the
    // owner's names when it leaves.
    Sprite* sprite;
    CompoSprite* compoSprite;
  };

  // A deferred load.
  struct QueueEntry {
    enum Type {
      SPRITE_SHEET = 0,
      COMPO_SPRITE_SET = 1,
      BITMAP_FONT = 2,
      SYSTEM_FONT = 3,
      TEXT_GROUP_SET = 4,
      AUDIO = 5
    };

    QueueEntry() : type(SPRITE_SHEET) {}
    QueueEntry(const lang::String& file, const lang::String& name, int type)
        : file(file), name(name), type(type) {}

    lang::String file;
    // Clip name, audio only.
    lang::String name;
    int type;
  };

  // Draws to context, which is not owned and not touched here.
  explicit Resources(gr::Context* context);
  // Releases the composite sets before the sheets they use and the clips before the
  // audio output.
  ~Resources() override;

  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // The folder every later file name is joined to.
  void setPath(const lang::String& path);
  const io::PathName& getPath() const { return m_path; }

  // Loading: the cached object of the file's key unless reload is set, else the file
  // read again. A load that fails throws and leaves every cache and the registry as they
  // were.
  SpriteSheet* createSpriteSheet(const lang::String& file, bool reload);
  CompoSpriteSet* createCompoSpriteSet(const lang::String& file, bool reload);
  IFont* createBitmapFont(const lang::String& file, bool reload);
  // This platform has no system fonts: null, and nothing is cached.
  IFont* createSystemFont(const lang::String& name, bool reload);
  TextGroupSet* createTextGroupSet(const lang::String& file, bool reload);

  // The previous output (input) is dropped first, also when the new one is refused.
  audio::AudioOutput* createAudioOutput(const audio::AudioConfiguration& config);
  audio::AudioInput* createAudioInput(const audio::AudioConfiguration& config);

  // A clip streamed from its file, or decoded into memory at once, cached under name.
  // Playing instances of a clip cached under that name are stopped first.
  audio::AudioClip* createAudio(const lang::String& file, const lang::String& name, bool stream);
  // A clip over a copy of PCM samples.
  audio::AudioClip* createAudio(const lang::String& name, const void* data, int bytes,
                                const audio::AudioConfiguration& config);
  audio::AudioClip* createCompositeAudio(const lang::String& name,
                                         const lang::Array<lang::Ptr<audio::AudioClip> >& clips);

  // Adopt objects loaded elsewhere under key, replacing what key held.
  void addSpriteSheet(const lang::String& key, SpriteSheet* sheet);
  void addCompoSpriteSet(const lang::String& key, CompoSpriteSet* set);

  // Releasing: the file's key (the path used for loading or the bare key); nothing for a
  // key not cached.
  void releaseSpriteSheet(const lang::String& file);
  void releaseCompoSpriteSet(const lang::String& file);
  // Releasing the current font leaves no font current.
  void releaseFont(const lang::String& file);
  void releaseTextGroupSet(const lang::String& file);
  // Stops the clip's playing instances first.
  void releaseAudio(const lang::String& name);
  void releaseAudioOutput();
  void releaseAudioInput();

  // Lookups by name or key; none of them loads anything.
  Sprite* getSprite(const lang::String& name) override;
  CompoSprite* getCompoSprite(const lang::String& name) const;
  SpriteSheet* findSpriteSheet(const lang::String& spriteName) const;
  CompoSpriteSet* findCompoSpriteSet(const lang::String& spriteName) const;
  SpriteSheet* getSpriteSheet(const lang::String& key) const;
  CompoSpriteSet* getCompoSpriteSet(const lang::String& key) const;
  TextGroupSet* getTextGroupSet(const lang::String& key) const;
  // 0 for a name not registered.
  int getSpriteWidth(const lang::String& name) const;
  int getSpriteHeight(const lang::String& name) const;
  int getSpritePivotX(const lang::String& name) const;
  int getSpritePivotY(const lang::String& name) const;
  // The registry entry of a name; type NONE when the name is not registered.
  const SpriteEntry& getSpriteEntry(const lang::String& name) const;
  audio::AudioClip* getAudioClip(const lang::String& name) const;
  audio::AudioOutput* getAudioOutput() const { return m_audioOutput; }
  audio::AudioInput* getAudioInput() const { return m_audioInput; }
  IFont* getFont() const { return m_font; }
  const lang::String& getFontName() const { return m_fontName; }
  const lang::String& getLocale() const { return m_locale; }
  const gr::Rect& getClipRect() const { return m_clipRect; }

  // Drawing by name; a name not registered draws nothing. A composite sprite is always
  // drawn at its own size.
  void drawSprite(const lang::String& name, float x, float y, Anchor anchor);
  void drawSprite(const lang::String& name, float x, float y, float width, float height,
                  Anchor anchor);
  // Stores the rectangle and copies it into the context's current 2D render state.
  void setClipRect(const gr::Rect& rect);

  // The text of id in the current locale of the set; id itself for a set not cached or
  // an id the set has no text for. Refers to id or into the set: copy it before the set
  // changes.
  const lang::String& getString(const lang::String& set, const lang::String& id);
  void drawString(const lang::String& set, const lang::String& id, float x, float y, Anchor anchor);
  void drawString(const lang::String& set, const lang::String& id, int first, int count, float x,
                  float y, Anchor anchor);
  // The value with digits (at most 9) decimals, or truncated when digits <= 0.
  void drawNumber(float value, int digits, float x, float y, Anchor anchor);

  // The font cached under key becomes current; a key not cached changes nothing.
  void useFont(const lang::String& key);
  int getStringWidth(const lang::String& text, int first, int count) const;
  int getFontMaxAscending() const;
  int getFontMaxDescending() const;
  int getFontLeading() const;
  int getFontTracking() const;
  int getFontHeight() const;

  // Drops every loaded locale of the set, then loads locale ("ALL" for all of them).
  void loadLocale(const lang::String& set, const lang::String& locale);
  void useLocale(const lang::String& locale);

  // Audio facade. Without an output, play, stop, pause, resume and start throw; the
  // queries answer false or 0.
  int playAudio(const lang::String& name, float volume, bool loop, int track);
  void stopAudio(const lang::String& name);
  void stopAllAudio();
  void pauseAllAudio();
  void resumeAllAudio();
  bool isAudioPlaying(const lang::String& name) const;
  bool isAudioPlaying(int id) const;
  float getMasterVolume() const;
  void setMasterVolume(float volume);
  bool startAudioOutput();
  void stopAudioOutput();
  bool startAudioInput();
  void stopAudioInput();

  // The load queue: entries are appended unless the same file (for audio, the same clip
  // name) is queued already, and loaded first in, first out; audio is streamed.
  void queueCreateSpriteSheet(const lang::String& file);
  void queueCreateCompoSpriteSet(const lang::String& file);
  void queueCreateBitmapFont(const lang::String& file);
  void queueCreateSystemFont(const lang::String& file);
  void queueCreateTextGroupSet(const lang::String& file);
  void queueCreateAudio(const lang::String& file, const lang::String& name);
  int queueSize() const { return m_loadQueue.size(); }
  void loadQueued();
  void loadAllQueued();

 private:
  // The cache key of a file: its base name.
  static lang::String keyOf(const lang::String& file);
  // The file opened for a path relative to the resource path.
  lang::String filePath(const lang::String& file) const;

  void unregisterSheet(const SpriteSheet* sheet);
  void registerSheet(const lang::String& key, const SpriteSheet* sheet);
  void unregisterCompoSet(const CompoSpriteSet* set);
  void registerCompoSet(const lang::String& key, const CompoSpriteSet* set);
  // Replaces what key held in the cache and the registry with the new sheet or set.
  void storeSpriteSheet(const lang::String& key, SpriteSheet* sheet);
  void storeCompoSpriteSet(const lang::String& key, CompoSpriteSet* set);

  // The samples of an audio file decoded into a new clip.
  audio::AudioClip* decodeAudio(const lang::String& file);
  // Stops what plays under name and caches the clip there.
  audio::AudioClip* storeAudio(const lang::String& name, audio::AudioClip* clip);
  audio::AudioOutput* requireOutput(const char* message) const;
  IFont* requireFont(const char* message) const;
  void queue(const lang::String& file, const lang::String& name, int type);

  gr::Context* m_context;
  gr::Rect m_clipRect;
  lang::Ptr<audio::AudioOutput> m_audioOutput;
  lang::Ptr<audio::AudioInput> m_audioInput;
  // Counted, so that no release or reload can leave it dangling; a release of its key
  // clears it and a reload of its key makes the new font current.
  lang::Ptr<IFont> m_font;
  lang::String m_fontName;
  io::PathName m_path;
  lang::String m_locale;
  lang::Hashtable<lang::String, lang::Ptr<TextGroupSet> > m_textGroupSets;
  lang::Hashtable<lang::String, lang::Ptr<SpriteSheet> > m_spriteSheets;
  lang::Hashtable<lang::String, lang::Ptr<CompoSpriteSet> > m_compoSpriteSets;
  lang::Hashtable<lang::String, lang::Ptr<IFont> > m_fonts;
  lang::Hashtable<lang::String, lang::Ptr<audio::AudioClip> > m_audioClips;
  lang::Hashtable<lang::String, SpriteEntry> m_spriteRegistry;
  lang::Array<QueueEntry> m_loadQueue;
};

}  // namespace game
