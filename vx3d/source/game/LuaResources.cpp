/*
 * Binds the script table `res` to an embedded Resources. The constructor registers each function
 * in one of two ways. Typed ones are wrapped by registerTyped, whose dispatcher template for the
 * method's type reads the parameters. Raw ones take the LuaState, read positions themselves
 * through the helpers in the anonymous namespace, and return how many values they pushed. Most
 * functions only forward to m_resources. Some add defaults (volume 1, no loop, track 0, stream
 * true, top-left text) or reshape results, such as the pivot-relative bounds and the nested part
 * tables.
 */
#include "game/LuaResources.h"

#include "audio/AudioConfiguration.h"
#include "gr/Rect.h"
#include "lang/Saturate.h"
#include "lua/LuaRawMethodDispatcher.h"
#include "lua/LuaStackRestore.h"
#include "lua/ReturnValue.h"
#include "pf/Launcher.h"

namespace game {

namespace {

using lang::saturatedInt;
using lua::LuaState;

// An optional argument counts as given when the call reaches its position; a given one
// is read strictly, so an explicit nil is a type error like any other wrong type.
bool given(LuaState* state, int position) {
  // The top counts every argument the call passed, nil included. For example, with f("a", nil),
  // position 2 is given, and reading it then fails as a wrong type.
  return state->top() >= position;
}

// The reload flag of the create functions: true only for a boolean true at position 2.
bool reloadFlag(LuaState* state) {
  // Any value other than a boolean, such as 1 or "yes", gives false rather than an error.
  return state->isBoolean(2) && state->toBoolean(2);
}

// Script numbers arrive as floats. Each is truncated and saturated, so a rate of 44100.9 becomes
// 44100.
audio::AudioConfiguration configuration(float channels, float bits, float rate) {
  audio::AudioConfiguration config;
  config.channels = lang::saturatedInt(channels);
  config.bitsPerSample = lang::saturatedInt(bits);
  config.sampleRate = lang::saturatedInt(rate);
  return config;
}

// Sets the anchor's axes from the words at first and first + 1 that the call gives.
void readAnchorWords(LuaState* state, int first, Anchor& anchor) {
  // Reading stops at the first position past the top. With only the first word passed, the second
  // is never read, and any axis the word does not set keeps the value the caller preset.
  for (int position = first; position < first + 2 && given(state, position); ++position) {
    anchor.fromString(state->toWholeString(position));
  }
}

// getSpriteBounds and its kin: the name alone with a dot, or after the table.
lang::String spriteNameArgument(LuaState* state) {
  // With exactly one argument, the name is at position 1. Any other count reads position 2, which
  // fits the colon form, where the table sits at 1. A dot call with a second argument would
  // therefore read that argument as the name.
  return state->toWholeString(state->top() == 1 ? 1 : 2);
}

}  // namespace

template <class Method>
void LuaResources::registerTyped(const char* name, Method method) {
  // Pairs this object with the member pointer. The dispatcher instantiated for this Method type
  // turns the Lua arguments into the method's parameters and its result into a return value.
  lua::LuaFunctor functor(this, method);
  registerClosure(name, &functor, &lua::LuaRawMethodDispatcher<LuaResources, Method>::dispatch);
}

LuaResources::LuaResources(lua::LuaState* state, gr::Context* context)
    : LuaObject(state), m_resources(context) {
  registerTyped("setPath", &LuaResources::setPath);
  registerLuaMethod("createSpriteSheet", this, &LuaResources::createSpriteSheet);
  registerLuaMethod("createCompoSpriteSet", this, &LuaResources::createCompoSpriteSet);
  registerLuaMethod("createBitmapFont", this, &LuaResources::createBitmapFont);
  registerLuaMethod("createSystemFont", this, &LuaResources::createSystemFont);
  registerLuaMethod("createTextGroupSet", this, &LuaResources::createTextGroupSet);
  registerTyped("createAudioOutput", &LuaResources::createAudioOutput);
  registerTyped("createAudioInput", &LuaResources::createAudioInput);
  registerLuaMethod("createAudio", this, &LuaResources::createAudio);
  registerTyped("releaseSpriteSheet", &LuaResources::releaseSpriteSheet);
  registerTyped("releaseCompoSpriteSet", &LuaResources::releaseCompoSpriteSet);
  registerTyped("releaseFont", &LuaResources::releaseFont);
  registerTyped("releaseTextGroupSet", &LuaResources::releaseTextGroupSet);
  registerTyped("loadLocale", &LuaResources::loadLocale);
  registerTyped("useLocale", &LuaResources::useLocale);
  registerTyped("useFont", &LuaResources::useFont);
  registerLuaMethod("drawSprite", this, &LuaResources::drawSprite);
  registerLuaMethod("drawCompoSprite", this, &LuaResources::drawCompoSprite);
  registerLuaMethod("drawString", this, &LuaResources::drawString);
  registerTyped("setClipRect", &LuaResources::setClipRect);
  registerTyped("getString", &LuaResources::getString);
  registerLuaMethod("playAudio", this, &LuaResources::playAudio);
  registerTyped("stopAudio", &LuaResources::stopAudio);
  registerTyped("stopAllAudio", &LuaResources::stopAllAudio);
  registerLuaMethod("isAudioPlaying", this, &LuaResources::isAudioPlaying);
  registerLuaMethod("getSpriteBounds", this, &LuaResources::getSpriteBounds);
  registerLuaMethod("getSpritePivot", this, &LuaResources::getSpritePivot);
  registerLuaMethod("getCompoSpriteBounds", this, &LuaResources::getCompoSpriteBounds);
  registerLuaMethod("getCompoSpriteData", this, &LuaResources::getCompoSpriteData);
  registerTyped("getStringWidth", &LuaResources::getStringWidth);
  registerTyped("getFontMaxAscending", &LuaResources::getFontMaxAscending);
  registerTyped("getFontMaxDescending", &LuaResources::getFontMaxDescending);
  registerTyped("getFontLeading", &LuaResources::getFontLeading);
  registerTyped("getFontTracking", &LuaResources::getFontTracking);
  registerTyped("getFontHeight", &LuaResources::getFontHeight);
  registerTyped("getLocale", &LuaResources::getLocale);
  registerTyped("startAudioOutput", &LuaResources::startAudioOutput);
  registerTyped("stopAudioOutput", &LuaResources::stopAudioOutput);
  registerTyped("startAudioInput", &LuaResources::startAudioInput);
  registerTyped("stopAudioInput", &LuaResources::stopAudioInput);
  registerTyped("setMasterVolume", &LuaResources::setMasterVolume);
  registerTyped("setTrackVolume", &LuaResources::setTrackVolume);
  registerTyped("getTrackVolume", &LuaResources::getTrackVolume);
  registerTyped("openURL", &LuaResources::openURL);
  // The table is published only after all functions are in it, so scripts never see a partial
  // `res`.
  state->globals()->setTable("res", this);
}

LuaResources::~LuaResources() {}

// Reached only from the engine, since it is not registered. It gives 0 when no audio output
// exists.
float LuaResources::getMasterVolume() {
  return m_resources.getMasterVolume();
}

// Typed functions -------------------------------------------------------------------

void LuaResources::setPath(lang::String path) {
  m_resources.setPath(path);
}

void LuaResources::createAudioOutput(float channels, float bits, float rate) {
  // Each call replaces any earlier output through the manager. Clips made for the old output are
  // not rebuilt here.
  m_resources.createAudioOutput(configuration(channels, bits, rate));
}

void LuaResources::createAudioInput(float channels, float bits, float rate) {
  m_resources.createAudioInput(configuration(channels, bits, rate));
}

void LuaResources::releaseSpriteSheet(lang::String file) {
  m_resources.releaseSpriteSheet(file);
}

void LuaResources::releaseCompoSpriteSet(lang::String file) {
  m_resources.releaseCompoSpriteSet(file);
}

void LuaResources::releaseFont(lang::String file) {
  m_resources.releaseFont(file);
}

void LuaResources::releaseTextGroupSet(lang::String file) {
  m_resources.releaseTextGroupSet(file);
}

void LuaResources::loadLocale(lang::String set, lang::String locale) {
  m_resources.loadLocale(set, locale);
}

void LuaResources::useLocale(lang::String locale) {
  m_resources.useLocale(locale);
}

void LuaResources::useFont(lang::String key) {
  m_resources.useFont(key);
}

void LuaResources::setClipRect(float x, float y, float width, float height) {
  // The far edges are summed in single precision before they are truncated.
  const float right = x + width;
  // The manager takes edges, not a size. For example, (10, 20, 100, 50) becomes the rectangle from
  // (10, 20) to (110, 70).
  const float bottom = y + height;
  m_resources.setClipRect(gr::Rect::fromFloats(x, y, right, bottom));
}

lang::String LuaResources::getString(lang::String set, lang::String id) {
  return m_resources.getString(set, id);
}

void LuaResources::stopAudio(lang::String name) {
  m_resources.stopAudio(name);
}

void LuaResources::stopAllAudio() {
  m_resources.stopAllAudio();
}

float LuaResources::getStringWidth(lang::String text) {
  // The font clamps the count to the text's end.
  return float(m_resources.getStringWidth(text, 0, 0x7FFFFFFF));
}

// Each font query throws through the manager when no font has been chosen with useFont.
float LuaResources::getFontMaxAscending() {
  return float(m_resources.getFontMaxAscending());
}

float LuaResources::getFontMaxDescending() {
  return float(m_resources.getFontMaxDescending());
}

float LuaResources::getFontLeading() {
  return float(m_resources.getFontLeading());
}

float LuaResources::getFontTracking() {
  return float(m_resources.getFontTracking());
}

float LuaResources::getFontHeight() {
  return float(m_resources.getFontHeight());
}

lang::String LuaResources::getLocale() {
  return m_resources.getLocale();
}

void LuaResources::startAudioOutput() {
  m_resources.startAudioOutput();
}

void LuaResources::stopAudioOutput() {
  m_resources.stopAudioOutput();
}

void LuaResources::startAudioInput() {
  m_resources.startAudioInput();
}

void LuaResources::stopAudioInput() {
  m_resources.stopAudioInput();
}

void LuaResources::setMasterVolume(float volume) {
  m_resources.setMasterVolume(volume);
}

void LuaResources::setTrackVolume(float volume, float track) {
  // Without an output, setting is silently ignored and getting returns 0. The track number is
  // truncated and saturated first.
  if (audio::AudioOutput* output = m_resources.getAudioOutput()) {
    output->setTrackVolume(volume, lang::saturatedInt(track));
  }
}

float LuaResources::getTrackVolume(float track) {
  audio::AudioOutput* output = m_resources.getAudioOutput();
  return output ? output->getTrackVolume(lang::saturatedInt(track)) : 0.0f;
}

bool LuaResources::openURL(lang::String url) {
  // A launcher is built per call, and its success flag is returned to the script.
  pf::Launcher launcher;
  return launcher.openURL(url);
}

// Raw functions ---------------------------------------------------------------------

int LuaResources::createSpriteSheet(LuaState* state) {
  // The create functions expect the dot form: the file is read from position 1, and the reload
  // flag from position 2.
  m_resources.createSpriteSheet(state->toWholeString(1), reloadFlag(state));
  return 0;
}

int LuaResources::createCompoSpriteSet(LuaState* state) {
  m_resources.createCompoSpriteSet(state->toWholeString(1), reloadFlag(state));
  return 0;
}

int LuaResources::createBitmapFont(LuaState* state) {
  m_resources.createBitmapFont(state->toWholeString(1), reloadFlag(state));
  return 0;
}

int LuaResources::createSystemFont(LuaState* state) {
  m_resources.createSystemFont(state->toWholeString(1), reloadFlag(state));
  return 0;
}

int LuaResources::createTextGroupSet(LuaState* state) {
  m_resources.createTextGroupSet(state->toWholeString(1), reloadFlag(state));
  return 0;
}

int LuaResources::createAudio(LuaState* state) {
  const lang::String file = state->toWholeString(1);
  const lang::String name = state->toWholeString(2);
  // Audio streams from its file unless the call explicitly passes a third argument.
  const bool stream = given(state, 3) ? state->toBoolean(3) : true;
  m_resources.createAudio(file, name, stream);
  return 0;
}

int LuaResources::drawSprite(LuaState* state) {
  // A number (or numeric text) second means the dot form; otherwise the table came
  // first and everything sits one position higher.
  const int base = state->isNumber(2) ? 0 : 1;
  // Dot-form layout: name 1, x 2, y 3, anchor words 4 and 5, width 6, height 7. For example,
  // res.drawSprite("hero", 10, 20, "top", "left", 32, 48) has a top of 7, so it takes the sized
  // path.
  const lang::String name = state->toWholeString(1 + base);
  const float x = state->toNumber(2 + base);
  const float y = state->toNumber(3 + base);
  Anchor anchor;
  readAnchorWords(state, 4 + base, anchor);
  // Only reaching the height position selects the sized draw. A width passed without a height is
  // ignored.
  if (given(state, 7 + base)) {
    const float width = state->toNumber(6 + base);
    const float height = state->toNumber(7 + base);
    m_resources.drawSprite(name, x, y, width, height, anchor);
  } else {
    m_resources.drawSprite(name, x, y, anchor);
  }
  return 0;
}

int LuaResources::drawCompoSprite(LuaState* state) {
  // Sheet sprites and composites share one registry of names, so the same reader and the manager's
  // lookup handle both.
  return drawSprite(state);
}

int LuaResources::drawString(LuaState* state) {
  const lang::String set = state->toWholeString(1);
  const lang::String id = state->toWholeString(2);
  const float x = state->toNumber(3);
  const float y = state->toNumber(4);
  // Text defaults to top left, whereas drawSprite starts from a default-constructed Anchor. The
  // words at positions 5 and 6 replace this default.
  Anchor anchor(Anchor::TOP, Anchor::LEFT);
  readAnchorWords(state, 5, anchor);
  m_resources.drawString(set, id, x, y, anchor);
  return 0;
}

int LuaResources::playAudio(LuaState* state) {
  const lang::String name = state->toWholeString(1);
  const float volume = given(state, 2) ? state->toNumber(2) : 1.0f;
  const bool loop = given(state, 3) ? state->toBoolean(3) : false;
  // The track number is truncated and saturated. For example, 2.9 plays on track 2.
  const int track = given(state, 4) ? lang::saturatedInt(state->toNumber(4)) : 0;
  // Pushes the play id from the output, or -1 when no clip has that name. The call throws when no
  // output exists.
  state->pushNumber(float(m_resources.playAudio(name, volume, loop, track)));
  return 1;
}

int LuaResources::isAudioPlaying(LuaState* state) {
  bool playing = false;
  // Numeric text passes isNumber and then fails the strict number reader: a play id
  // must be a number.
  if (state->isNumber(1)) {
    playing = m_resources.isAudioPlaying(lang::saturatedInt(state->toNumber(1)));
  } else if (state->type(1) == LuaState::TYPE_STRING) {
    playing = m_resources.isAudioPlaying(state->toWholeString(1));
  }
  state->pushBoolean(playing);
  return 1;
}

int LuaResources::getSpriteBounds(LuaState* state) {
  const lang::String name = spriteNameArgument(state);
  state->pushNumber(float(m_resources.getSpriteWidth(name)));
  state->pushNumber(float(m_resources.getSpriteHeight(name)));
  return 2;
}

int LuaResources::getSpritePivot(LuaState* state) {
  const lang::String name = spriteNameArgument(state);
  state->pushNumber(float(m_resources.getSpritePivotX(name)));
  state->pushNumber(float(m_resources.getSpritePivotY(name)));
  return 2;
}

int LuaResources::getCompoSpriteBounds(LuaState* state) {
  const lang::String name = spriteNameArgument(state);
  // Pushes left, top, right and bottom relative to the pivot. For example, width 40, height 30 and
  // pivot (10, 30) give -10, -30, 30, 0. Sheet sprites work too, and an unknown name gives four
  // zeros.
  const float pivotX = float(m_resources.getSpritePivotX(name));
  const float pivotY = float(m_resources.getSpritePivotY(name));
  state->pushNumber(-pivotX);
  state->pushNumber(-pivotY);
  state->pushNumber(float(m_resources.getSpriteWidth(name)) - pivotX);
  state->pushNumber(float(m_resources.getSpriteHeight(name)) - pivotY);
  return 4;
}

int LuaResources::getCompoSpriteData(LuaState* state) {
  // This function reads only the dot form, with the name at position 1.
  const lang::String name = state->toWholeString(1);
  // Anything but a composite sprite gives an empty table, like the other neutral
  // answers of queries by name.
  const CompoSprite* compo = m_resources.getCompoSprite(name);
  // Builds { {name, x, y}, ... } with 1-based indices. Each rawSetI(-2, k) pops the value into the
  // table just below it. The last one pops the part table into the outer table, which stays on top
  // as the single result.
  state->newTable();
  const int parts = compo ? compo->getSpriteCount() : 0;
  for (int i = 0; i < parts; ++i) {
    const CompoSprite::Entry& part = compo->getSpriteEntry(i);
    state->newTable();
    state->pushString(part.name);
    state->rawSetI(-2, 1);
    state->pushNumber(part.x);
    state->rawSetI(-2, 2);
    state->pushNumber(part.y);
    state->rawSetI(-2, 3);
    state->rawSetI(-2, i + 1);
  }
  return 1;
}

}  // namespace game
