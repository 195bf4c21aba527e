/*
 * Keeps the engine's loaded assets in caches keyed by file base name, and keeps audio clips keyed
 * by the name the caller gives. A registry maps every sprite name to the sheet sprite or composite
 * that holds it, together with its owner key, so draws and measurements go by sprite name alone.
 * Sheets and composite sets are loaded through createCached and then registered by store
 * functions, so with a name clash the set loaded last wins. Font, text and audio calls go to the
 * current font, locale and output, and many of them throw through requireFont or requireOutput
 * when these are missing. The load queue spreads creation over calls, one entry per loadQueued.
 */
#include "game/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/AudioReader.h"
#include "audio/CompositeAudioClip.h"
#include "game/BitmapFont.h"
#include "gr/Context.h"
#include "gr/RenderState2D.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace game {

namespace {

// Steps of decoding a file whose decoded size the reader cannot tell.
const int kDecodeStep = 4096;

[[noreturn]] void fail(const char* message) {
  // Every failure here becomes a thrown exception carrying the message; this function never
  // returns.
  lang::throwError(lang::Exception(lang::Format(message)));
}

// The cached object of key unless reload is set, else a new one from load() stored by
// store(); the caches change only once load() has returned.
template <class T, class Load, class Store>
T* createCached(lang::Hashtable<lang::String, lang::Ptr<T> >& cache, const lang::String& key,
                bool reload, Load load, Store store) {
  // The result is read back from the cache after store rather than taken from load, so callers get
  // exactly what the cache now holds. With reload set, a new object replaces the cached one under
  // the same key.
  if (!reload) {
    if (T* cached = cache.get(key)) {
      return cached;
    }
  }
  lang::Ptr<T> created = load();
  store(created.ptr());
  return cache.get(key);
}

}  // namespace

Resources::Resources(gr::Context* context)
    : m_context(context), m_clipRect(-10000, -10000, 10000, 10000), m_locale("en_EN") {}

Resources::~Resources() {
  // The queue and the registry go first, and the registry holds pointers into the sheets and sets
  // cleared later. Clips are dropped before the output they were created on, and the current font
  // before the font table.
  m_loadQueue.clear();
  m_spriteRegistry.clear();
  m_audioClips.clear();
  m_font = nullptr;
  m_fonts.clear();
  m_compoSpriteSets.clear();
  m_spriteSheets.clear();
  m_textGroupSets.clear();
  m_audioInput = nullptr;
  m_audioOutput = nullptr;
}

void Resources::setPath(const lang::String& path) {
  m_path = io::PathName(path);
}

lang::String Resources::keyOf(const lang::String& file) {
  // Only the base name keys the caches. For example, "a/ui.sheet" and "b/ui.sheet" share a key, so
  // the second load returns the first unless reload is set.
  return io::PathName(file).basename();
}

lang::String Resources::filePath(const lang::String& file) const {
  // Every load path is joined onto the folder set by setPath.
  return io::PathName(m_path.toString(), io::PathName(file).toString()).toString();
}

// Registry --------------------------------------------------------------------------

void Resources::unregisterSheet(const SpriteSheet* sheet) {
  for (auto it = sheet->getSprites().getIterator(); it; ++it) {
    // Removes each of the sheet's sprite names from the registry, whichever owner the name
    // currently points to.
    m_spriteRegistry.remove(it.key());
  }
}

void Resources::registerSheet(const lang::String& key, const SpriteSheet* sheet) {
  for (auto it = sheet->getSprites().getIterator(); it; ++it) {
    SpriteEntry entry;
    entry.type = SpriteEntry::SHEET_SPRITE;
    entry.owner = key;
    entry.sprite = it.value();
    // Putting replaces an existing entry, so a sprite name present in two sheets or composite sets
    // resolves to the one registered last.
    m_spriteRegistry.put(it.key(), entry);
  }
}

void Resources::unregisterCompoSet(const CompoSpriteSet* set) {
  for (auto it = set->getCompoSprites().getIterator(); it; ++it) {
    m_spriteRegistry.remove(it.key());
  }
}

void Resources::registerCompoSet(const lang::String& key, const CompoSpriteSet* set) {
  for (auto it = set->getCompoSprites().getIterator(); it; ++it) {
    SpriteEntry entry;
    entry.type = SpriteEntry::COMPO_SPRITE;
    entry.owner = key;
    entry.compoSprite = it.value();
    m_spriteRegistry.put(it.key(), entry);
  }
}

void Resources::storeSpriteSheet(const lang::String& key, SpriteSheet* sheet) {
  // The old sheet's names are removed before the new ones are added, so a sprite dropped from the
  // file is no longer drawable after a reload.
  if (SpriteSheet* old = m_spriteSheets.get(key)) {
    unregisterSheet(old);
  }
  registerSheet(key, sheet);
  m_spriteSheets.put(key, sheet);
}

void Resources::storeCompoSpriteSet(const lang::String& key, CompoSpriteSet* set) {
  if (CompoSpriteSet* old = m_compoSpriteSets.get(key)) {
    unregisterCompoSet(old);
  }
  registerCompoSet(key, set);
  m_compoSpriteSets.put(key, set);
}

// Loading ---------------------------------------------------------------------------

SpriteSheet* Resources::createSpriteSheet(const lang::String& file, bool reload) {
  const lang::String key = keyOf(file);
  return createCached(
      m_spriteSheets, key, reload,
      [&] { return lang::Ptr<SpriteSheet>(new SpriteSheet(m_context, filePath(file))); },
      [&](SpriteSheet* sheet) { storeSpriteSheet(key, sheet); });
}

CompoSpriteSet* Resources::createCompoSpriteSet(const lang::String& file, bool reload) {
  const lang::String key = keyOf(file);
  return createCached(
      m_compoSpriteSets, key, reload,
      [&] { return lang::Ptr<CompoSpriteSet>(new CompoSpriteSet(filePath(file), this)); },
      [&](CompoSpriteSet* set) { storeCompoSpriteSet(key, set); });
}

IFont* Resources::createBitmapFont(const lang::String& file, bool reload) {
  const lang::String key = keyOf(file);
  return createCached(
      m_fonts, key, reload,
      [&] { return lang::Ptr<IFont>(new BitmapFont(m_context, filePath(file))); },
      [&](IFont* font) {
        // The new font is cached under the key, replacing any earlier one.
        m_fonts.put(key, font);
        // The current font follows a reload of its own key.
        if (m_font && key == m_fontName) {
          m_font = font;
        }
      });
}

IFont* Resources::createSystemFont(const lang::String&, bool) {
  // System fonts are not supported: nothing is loaded or cached, and callers get null.
  return nullptr;
}

TextGroupSet* Resources::createTextGroupSet(const lang::String& file, bool reload) {
  const lang::String key = keyOf(file);
  return createCached(
      m_textGroupSets, key, reload,
      [&] {
        // The locale codes are read before the set is cached, so a file that fails to
        // read leaves the cache as it was.
        lang::Ptr<TextGroupSet> set = new TextGroupSet(filePath(file));
        set->loadLocaleCodes();
        return set;
      },
      [&](TextGroupSet* set) { m_textGroupSets.put(key, set); });
}

audio::AudioOutput* Resources::createAudioOutput(const audio::AudioConfiguration& config) {
  // The old output is dropped before the new one is built, so the member never holds both at once.
  m_audioOutput = nullptr;
  m_audioOutput = new audio::AudioOutput(config);
  return m_audioOutput;
}

audio::AudioInput* Resources::createAudioInput(const audio::AudioConfiguration& config) {
  m_audioInput = nullptr;
  m_audioInput = new audio::AudioInput(config);
  return m_audioInput;
}

audio::AudioClip* Resources::createAudio(const lang::String& file, const lang::String& name,
                                         bool stream) {
  // Both paths need an output. A streamed clip reads its file through the output, while otherwise
  // the whole file is decoded into memory first.
  requireOutput("Trying to create audio but no audio output has been created");
  lang::Ptr<audio::AudioClip> clip =
      stream ? new audio::AudioClip(m_audioOutput, filePath(file)) : decodeAudio(file);
  return storeAudio(name, clip);
}

audio::AudioClip* Resources::decodeAudio(const lang::String& file) {
  lang::Ptr<io::FileInputStream> in = new io::FileInputStream(filePath(file));
  // What the file can hold bounds the buffer of a known size: a header may claim more.
  const int fileBytes = std::max(in->available(), 0);
  lang::Ptr<audio::AudioReader> reader = new audio::AudioReader(in, io::guessFileFormat(file));
  std::vector<unsigned char> buffer;
  int done = 0;
  if (reader->dataSize() >= 0) {
    buffer.resize(size_t(std::min(reader->dataSize(), fileBytes)));
    if (!buffer.empty()) {
      // A negative read result counts as 0 bytes, which gives an empty clip.
      done = std::max(reader->readData(buffer.data(), 0, int(buffer.size())), 0);
    }
  } else {
    for (;;) {
      // Growth keeps at least one step free. For example, a buffer of size 0 grows to 4096; after
      // a full read, it doubles to 8192. A read of 1000 then makes done 5096 and ends the loop.
      if (buffer.size() - size_t(done) < size_t(kDecodeStep)) {
        buffer.resize(std::max(buffer.size() * 2, buffer.size() + kDecodeStep));
      }
      const int got = std::max(reader->readData(buffer.data() + done, done, kDecodeStep), 0);
      done += got;
      // A short read, including a failed one, is taken as the end of the data.
      if (got < kDecodeStep) {
        break;
      }
    }
  }
  audio::AudioConfiguration config;
  config.channels = reader->channels();
  config.bitsPerSample = reader->bitsPerSample();
  config.sampleRate = reader->sampleRate();
  // The clip holds the bytes actually read, never the rest of the buffer.
  return new audio::AudioClip(m_audioOutput, buffer.data(), done, config);
}

audio::AudioClip* Resources::createAudio(const lang::String& name, const void* data, int bytes,
                                         const audio::AudioConfiguration& config) {
  requireOutput("Trying to create audio but no audio output has been created");
  return storeAudio(name, new audio::AudioClip(m_audioOutput, data, bytes, config));
}

audio::AudioClip* Resources::createCompositeAudio(
    const lang::String& name, const lang::Array<lang::Ptr<audio::AudioClip> >& clips) {
  requireOutput("Trying to create audio but no audio output has been created");
  return storeAudio(name, new audio::CompositeAudioClip(m_audioOutput, clips));
}

audio::AudioClip* Resources::storeAudio(const lang::String& name, audio::AudioClip* clip) {
  // The Ptr holds the new clip before any lookup. Callers have checked for an output, because the
  // old clip is stopped on m_audioOutput without a test.
  lang::Ptr<audio::AudioClip> kept = clip;
  if (audio::AudioClip* old = m_audioClips.get(name)) {
    m_audioOutput->stopClip(old);
  }
  m_audioClips.put(name, kept);
  return kept;
}

void Resources::addSpriteSheet(const lang::String& key, SpriteSheet* sheet) {
  // The sheet is held by a local reference while it is registered and stored.
  lang::Ptr<SpriteSheet> kept = sheet;
  storeSpriteSheet(key, sheet);
}

void Resources::addCompoSpriteSet(const lang::String& key, CompoSpriteSet* set) {
  lang::Ptr<CompoSpriteSet> kept = set;
  storeCompoSpriteSet(key, set);
}

// Releasing -------------------------------------------------------------------------

void Resources::releaseSpriteSheet(const lang::String& file) {
  // The names are unregistered before the sheet leaves the cache, so the registry keeps no pointer
  // into the released sheet. Composite parts that use its sprites hold the sheet themselves.
  lang::Debug::printf("Releasing sprite sheet %s\n", file.c_str());
  const lang::String key = keyOf(file);
  if (SpriteSheet* sheet = m_spriteSheets.get(key)) {
    unregisterSheet(sheet);
    m_spriteSheets.remove(key);
  }
}

void Resources::releaseCompoSpriteSet(const lang::String& file) {
  lang::Debug::printf("Releasing composite sprite set %s\n", file.c_str());
  const lang::String key = keyOf(file);
  if (CompoSpriteSet* set = m_compoSpriteSets.get(key)) {
    unregisterCompoSet(set);
    m_compoSpriteSets.remove(key);
  }
}

void Resources::releaseFont(const lang::String& file) {
  lang::Debug::printf("Releasing font %s\n", file.c_str());
  const lang::String key = keyOf(file);
  if (!m_fonts.containsKey(key)) {
    return;
  }
  // When the current font is released, it is also cleared, so font calls throw until useFont
  // chooses another.
  if (m_font && key == m_fontName) {
    m_font = nullptr;
    m_fontName = lang::String();
  }
  m_fonts.remove(key);
}

void Resources::releaseTextGroupSet(const lang::String& file) {
  lang::Debug::printf("Releasing text group set %s\n", file.c_str());
  m_textGroupSets.remove(keyOf(file));
}

void Resources::releaseAudio(const lang::String& name) {
  audio::AudioClip* clip = m_audioClips.get(name);
  if (!clip) {
    return;
  }
  // Unlike the stop functions, releasing a clip needs no output; the clip is stopped only when an
  // output exists.
  if (m_audioOutput) {
    m_audioOutput->stopClip(clip);
  }
  m_audioClips.remove(name);
}

void Resources::releaseAudioOutput() {
  m_audioOutput = nullptr;
}

void Resources::releaseAudioInput() {
  m_audioInput = nullptr;
}

// Lookups ---------------------------------------------------------------------------

const Resources::SpriteEntry& Resources::getSpriteEntry(const lang::String& name) const {
  // A name that is not registered yields an entry of neither type, and every caller below treats
  // that as a neutral answer.
  return m_spriteRegistry.get(name);
}

Sprite* Resources::getSprite(const lang::String& name) {
  const SpriteEntry& entry = getSpriteEntry(name);
  return entry.type == SpriteEntry::SHEET_SPRITE ? entry.sprite : nullptr;
}

CompoSprite* Resources::getCompoSprite(const lang::String& name) const {
  const SpriteEntry& entry = getSpriteEntry(name);
  return entry.type == SpriteEntry::COMPO_SPRITE ? entry.compoSprite : nullptr;
}

SpriteSheet* Resources::findSpriteSheet(const lang::String& spriteName) const {
  const SpriteEntry& entry = getSpriteEntry(spriteName);
  // The owner key recorded at registration leads back to the sheet in its cache.
  return entry.type == SpriteEntry::SHEET_SPRITE ? m_spriteSheets.get(entry.owner).ptr() : nullptr;
}

CompoSpriteSet* Resources::findCompoSpriteSet(const lang::String& spriteName) const {
  const SpriteEntry& entry = getSpriteEntry(spriteName);
  return entry.type == SpriteEntry::COMPO_SPRITE ? m_compoSpriteSets.get(entry.owner).ptr()
                                                 : nullptr;
}

SpriteSheet* Resources::getSpriteSheet(const lang::String& key) const {
  return m_spriteSheets.get(key);
}

CompoSpriteSet* Resources::getCompoSpriteSet(const lang::String& key) const {
  return m_compoSpriteSets.get(key);
}

TextGroupSet* Resources::getTextGroupSet(const lang::String& key) const {
  return m_textGroupSets.get(key);
}

namespace {

// A value of the registered sprite or composite sprite; 0 for a name not registered.
template <class SpriteValue, class CompoValue>
int spriteValue(const Resources::SpriteEntry& entry, SpriteValue ofSprite, CompoValue ofCompo) {
  switch (entry.type) {
    case Resources::SpriteEntry::SHEET_SPRITE:
      return ofSprite(*entry.sprite);
    case Resources::SpriteEntry::COMPO_SPRITE:
      return ofCompo(*entry.compoSprite);
    default:
      return 0;
  }
}

}  // namespace

int Resources::getSpriteWidth(const lang::String& name) const {
  // Unknown names give 0 for width, height and both pivot coordinates.
  return spriteValue(
      getSpriteEntry(name), [](const Sprite& s) { return s.getWidth(); },
      [](const CompoSprite& c) { return c.getWidth(); });
}

int Resources::getSpriteHeight(const lang::String& name) const {
  return spriteValue(
      getSpriteEntry(name), [](const Sprite& s) { return s.getHeight(); },
      [](const CompoSprite& c) { return c.getHeight(); });
}

int Resources::getSpritePivotX(const lang::String& name) const {
  return spriteValue(
      getSpriteEntry(name), [](const Sprite& s) { return s.getPivotX(); },
      [](const CompoSprite& c) { return c.getPivotX(); });
}

int Resources::getSpritePivotY(const lang::String& name) const {
  return spriteValue(
      getSpriteEntry(name), [](const Sprite& s) { return s.getPivotY(); },
      [](const CompoSprite& c) { return c.getPivotY(); });
}

audio::AudioClip* Resources::getAudioClip(const lang::String& name) const {
  return m_audioClips.get(name);
}

// Drawing and text ------------------------------------------------------------------

void Resources::drawSprite(const lang::String& name, float x, float y, Anchor anchor) {
  // An unknown name draws nothing and raises no error.
  const SpriteEntry& entry = getSpriteEntry(name);
  if (entry.type == SpriteEntry::COMPO_SPRITE) {
    entry.compoSprite->draw(m_context, x, y, anchor);
  } else if (entry.type == SpriteEntry::SHEET_SPRITE) {
    entry.sprite->draw(m_context, x, y, anchor);
  }
}

void Resources::drawSprite(const lang::String& name, float x, float y, float width, float height,
                           Anchor anchor) {
  const SpriteEntry& entry = getSpriteEntry(name);
  if (entry.type == SpriteEntry::COMPO_SPRITE) {
    // Composites have no sized draw, so width and height apply only to sheet sprites.
    entry.compoSprite->draw(m_context, x, y, anchor);
  } else if (entry.type == SpriteEntry::SHEET_SPRITE) {
    entry.sprite->draw(m_context, x, y, width, height, anchor);
  }
}

void Resources::setClipRect(const gr::Rect& rect) {
  m_clipRect = rect;
  // The rectangle is stored and also written into the context's render state at once, so it
  // affects the next draw.
  m_context->getRenderState2D().clipRect = rect;
}

const lang::String& Resources::getString(const lang::String& set, const lang::String& id) {
  TextGroupSet* texts = m_textGroupSets.get(set);
  if (!texts) {
    // A missing text set shows the id itself. The returned reference is the caller's argument, so
    // it lives only as long as that argument does.
    return id;
  }
  return texts->getTextGroup(m_locale)->get(id);
}

void Resources::drawString(const lang::String& set, const lang::String& id, float x, float y,
                           Anchor anchor) {
  IFont* font = requireFont("No font is set while trying to draw string");
  font->drawString(m_context, getString(set, id), x, y, anchor);
}

void Resources::drawString(const lang::String& set, const lang::String& id, int first, int count,
                           float x, float y, Anchor anchor) {
  IFont* font = requireFont("No font is set while trying to draw string");
  font->drawString(m_context, getString(set, id), first, count, x, y, anchor);
}

void Resources::drawNumber(float value, int digits, float x, float y, Anchor anchor) {
  // Examples: digits 2 turns 3.14159 into "3.14"; digits 0 turns 3.7 into "3", -2.5 into "-2", and
  // NaN into "0". More than 9 digits throws before any formatting.
  if (digits > 9) {
    lang::throwError(lang::Exception(
        lang::Format("drawNumber supports only digits up to 9, trying to use {0}", digits)));
  }
  char text[64];
  if (digits <= 0) {
    // Truncated like the integer conversion, without its undefined cases.
    const double whole = std::isnan(value) ? 0.0 : std::trunc(double(value));
    std::snprintf(text, sizeof(text), "%.0f", whole);
  } else {
    std::snprintf(text, sizeof(text), "%.*f", digits, double(value));
  }
  const lang::String number(text);
  // The count is the whole text's length, so the full number is drawn through the current font.
  drawString(lang::String(), number, 0, number.length(), x, y, anchor);
}

void Resources::useFont(const lang::String& key) {
  // An unknown key leaves the current font unchanged.
  if (IFont* font = m_fonts.get(key)) {
    m_font = font;
    m_fontName = key;
  }
}

IFont* Resources::requireFont(const char* message) const {
  if (!m_font) {
    fail(message);
  }
  return m_font;
}

int Resources::getStringWidth(const lang::String& text, int first, int count) const {
  return requireFont("No font is set while trying to get string width")
      ->getStringWidth(text, first, count);
}

int Resources::getFontMaxAscending() const {
  return requireFont("No font is set while trying to get font max ascending")->getMaxAscending();
}

int Resources::getFontMaxDescending() const {
  return requireFont("No font is set while trying to get font max descending")->getMaxDescending();
}

int Resources::getFontLeading() const {
  return requireFont("No font is set while trying to get font leading")->getLeading();
}

int Resources::getFontTracking() const {
  return requireFont("No font is set while trying to get font tracking")->getTracking();
}

int Resources::getFontHeight() const {
  IFont* font = requireFont("No font is set while trying to get font height!");
  // Height is the sum of the font's maximum ascent and maximum descent.
  return font->getMaxAscending() + font->getMaxDescending();
}

void Resources::loadLocale(const lang::String& set, const lang::String& locale) {
  // Does nothing when the set is not loaded. Otherwise it releases the group named "ALL" before
  // loading the requested locale.
  if (TextGroupSet* texts = m_textGroupSets.get(set)) {
    texts->releaseTextGroup("ALL");
    texts->loadTextGroup(locale);
  }
}

void Resources::useLocale(const lang::String& locale) {
  // Only the name is stored; getString uses it on each later lookup.
  m_locale = locale;
}

// Audio facade ----------------------------------------------------------------------

audio::AudioOutput* Resources::requireOutput(const char* message) const {
  if (!m_audioOutput) {
    fail(message);
  }
  return m_audioOutput;
}

int Resources::playAudio(const lang::String& name, float volume, bool loop, int track) {
  audio::AudioOutput* output =
      requireOutput("Trying to play audio clip but no audio output has been created");
  audio::AudioClip* clip = m_audioClips.get(name);
  // With an output but an unknown name, the result is -1 and nothing plays.
  return clip ? output->playClip(clip, volume, loop, track) : -1;
}

void Resources::stopAudio(const lang::String& name) {
  audio::AudioOutput* output =
      requireOutput("Trying to stop audio clip but no audio output has been created");
  if (audio::AudioClip* clip = m_audioClips.get(name)) {
    output->stopClip(clip);
  }
}

void Resources::stopAllAudio() {
  requireOutput("Trying to stop all audio clips but no audio output has been created")->stopClips();
}

void Resources::pauseAllAudio() {
  requireOutput("Trying to pause all audio clips but no audio output has been created")
      ->pauseClips();
}

void Resources::resumeAllAudio() {
  requireOutput("Trying to resume all audio clips but no audio output has been created")
      ->resumeClips();
}

bool Resources::isAudioPlaying(const lang::String& name) const {
  audio::AudioClip* clip = m_audioClips.get(name);
  // With no output, or no clip of that name, the answer is false, never an exception.
  return m_audioOutput && clip && m_audioOutput->isClipPlaying(clip);
}

bool Resources::isAudioPlaying(int id) const {
  return m_audioOutput && m_audioOutput->isClipPlaying(id);
}

float Resources::getMasterVolume() const {
  return m_audioOutput ? m_audioOutput->getMasterVolume() : 0.0f;
}

void Resources::setMasterVolume(float volume) {
  // Setting without an output is ignored; the getter above then returns 0.
  if (m_audioOutput) {
    m_audioOutput->setMasterVolume(volume);
  }
}

bool Resources::startAudioOutput() {
  // Starting without an output throws, while stopping one that does not exist does nothing; the
  // input pair follows the same rule.
  return requireOutput("Trying to start audio output but no audio output has been created")
      ->startOutput();
}

void Resources::stopAudioOutput() {
  if (m_audioOutput) {
    m_audioOutput->stopOutput();
  }
}

bool Resources::startAudioInput() {
  if (!m_audioInput) {
    fail("Trying to start audio input but no audio input has been created");
  }
  return m_audioInput->startInput();
}

void Resources::stopAudioInput() {
  if (m_audioInput) {
    m_audioInput->stopInput();
  }
}

// Load queue ------------------------------------------------------------------------

void Resources::queue(const lang::String& file, const lang::String& name, int type) {
  const bool audio = type == QueueEntry::AUDIO;
  for (int i = 0; i < m_loadQueue.size(); ++i) {
    const QueueEntry& queued = m_loadQueue[i];
    // Audio is deduplicated by clip name and everything else by file. For example, queueing
    // "ui.sheet" twice adds one entry, while one audio file queued under two names adds two. A
    // non-audio request also matches any queued entry with the same file, whatever its type.
    if (audio ? (queued.type == QueueEntry::AUDIO && queued.name == name) : queued.file == file) {
      return;
    }
  }
  m_loadQueue.add(QueueEntry(file, name, type));
}

void Resources::queueCreateSpriteSheet(const lang::String& file) {
  queue(file, lang::String(), QueueEntry::SPRITE_SHEET);
}

void Resources::queueCreateCompoSpriteSet(const lang::String& file) {
  queue(file, lang::String(), QueueEntry::COMPO_SPRITE_SET);
}

void Resources::queueCreateBitmapFont(const lang::String& file) {
  queue(file, lang::String(), QueueEntry::BITMAP_FONT);
}

void Resources::queueCreateSystemFont(const lang::String& file) {
  queue(file, lang::String(), QueueEntry::SYSTEM_FONT);
}

void Resources::queueCreateTextGroupSet(const lang::String& file) {
  queue(file, lang::String(), QueueEntry::TEXT_GROUP_SET);
}

void Resources::queueCreateAudio(const lang::String& file, const lang::String& name) {
  queue(file, name, QueueEntry::AUDIO);
}

void Resources::loadQueued() {
  if (m_loadQueue.size() == 0) {
    return;
  }
  // The entry is copied and removed before loading, so a load that throws is not retried on the
  // next call.
  const QueueEntry entry = m_loadQueue[0];
  m_loadQueue.remove(0);
  switch (entry.type) {
    case QueueEntry::SPRITE_SHEET:
      createSpriteSheet(entry.file, false);
      break;
    case QueueEntry::COMPO_SPRITE_SET:
      createCompoSpriteSet(entry.file, false);
      break;
    case QueueEntry::BITMAP_FONT:
      createBitmapFont(entry.file, false);
      break;
    case QueueEntry::TEXT_GROUP_SET:
      createTextGroupSet(entry.file, false);
      break;
    case QueueEntry::AUDIO:
      // Queued audio is always streamed.
      createAudio(entry.file, entry.name, true);
      break;
    default:
      break;  // system fonts load nothing here
  }
}

void Resources::loadAllQueued() {
  // A load that throws ends the loop, and the later entries stay queued.
  while (m_loadQueue.size() > 0) {
    loadQueued();
  }
}

}  // namespace game
