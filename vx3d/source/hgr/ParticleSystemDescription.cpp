/*
 * Reads, checks and writes a particle system description as text of "key = value" settings. read
 * loads the whole stream into a zero-terminated buffer, hands it to io::PropertyParser, and a
 * SettingReader turns each key into an int, float, bool, vector, name, enumeration kind or value
 * domain. The reader's own failures, and every failure of check, go through fail as
 * io::IOException naming the key and the stream or system. check refuses out-of-range counts,
 * unknown kinds and forbidden combinations, stopping at the first one. write puts a fixed help
 * header ahead of writeSettings, which uses a SettingWriter to print titled sections of help
 * comments and value lines.
 */
#include "hgr/ParticleSystemDescription.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "io/IOException.h"
#include "io/InputStream.h"
#include "io/OutputStream.h"
#include "io/PropertyParser.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

using lang::Format;
using lang::String;

// Longest domain kind name kept from a value.
const int MAX_DOMAIN_NAME = 255;

// Every failure here leaves as the single type io::IOException with the formatted message;
// [[noreturn]] tells the compiler that code after a failing test is not reached on that path.
[[noreturn]] void fail(const Format& message) {
  lang::throwError(io::IOException(message));
}

// Numbers that do not fit a float are as bad as malformed ones.
bool scanFloats(const char* text, float* out, int count) {
  // The buffer holds nine numbers, the most any kind listed in HEADER takes (RECTANGLE, TRIANGLE);
  // a larger count is refused before scanning, so nothing is written past the buffer.
  double numbers[9] = {};
  if (count > 9 || !io::PropertyParser::scanNumbers(text, numbers, count)) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    // Narrowing can overflow: 1e39 fits a double but becomes infinity as a float, so the isfinite
    // test rejects it, and a NaN fails the same way.
    out[i] = float(numbers[i]);
    if (!std::isfinite(out[i])) {
      return false;
    }
  }
  return true;
}

// Reads the settings of one parser; name is the parser's name, for messages.
class SettingReader {
 public:
  SettingReader(const io::PropertyParser& parser, const String& name)
      : m_parser(parser), m_name(name) {}

  int readInt(const char* key) const { return m_parser.getInt(key); }
  float readFloat(const char* key) const { return m_parser.getFloat(key); }
  bool readBool(const char* key) const { return m_parser.getBoolean(key); }
  // The fallback covers only an absent key; a key that is present but malformed still goes through
  // readBool.
  bool readOptBool(const char* key, bool fallback) const {
    return m_parser.hasKey(key) ? readBool(key) : fallback;
  }

  math::float3 readFloat3(const char* key) const {
    // A missing key gives null and fails like malformed text; "0 1 0" gives (0, 1, 0).
    const char* value = m_parser.getString(key);
    float c[3] = {};
    if (value == nullptr || !scanFloats(value, c, 3)) {
      fail(Format("Failed to parse 3-vector {0} in file {1}", key, m_name));
    }
    return math::float3(c[0], c[1], c[2]);
  }

  math::float3 readOptFloat3(const char* key, const math::float3& fallback) const {
    return m_parser.hasKey(key) ? readFloat3(key) : fallback;
  }

  String readName(const char* key) const {
    const char* value = m_parser.getString(key);
    if (value == nullptr) {
      fail(Format("Failed to read string {0} from {1}", key, m_name));
    }
    return String(value);
  }

  // The kind name runs up to the first blank or tab, the parameters follow it. For "range 1 3" the
  // name becomes "RANGE" and scanFloats reads the kind's parameter count from " 1 3".
  math::Domain readDomain(const char* key) const {
    const char* value = m_parser.getString(key);
    const char* end = value;
    // The null test lets a missing key leave the loop at once, so the check below can fail it.
    while (end != nullptr && *end != 0 && *end != ' ' && *end != '\t') {
      ++end;
    }
    if (value == nullptr || end == value) {
      fail(Format("Failed to value domain type string from variable {0} in file {1}", key, m_name));
    }
    // A name of 255 characters or more is cut to 255, so kindName with its terminator never
    // overflows; the cut name is what gets looked up.
    const int length = int(end - value) < MAX_DOMAIN_NAME ? int(end - value) : MAX_DOMAIN_NAME;
    char kindName[MAX_DOMAIN_NAME + 1];
    for (int i = 0; i < length; ++i) {
      const char c = value[i];
      // Only ASCII a-z is upper-cased, so "Sphere" and "SPHERE" name the same kind; other bytes
      // are kept as they are.
      kindName[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    kindName[length] = 0;
    const math::Domain::DomainType kind = math::Domain::toDomainType(kindName);
    if (kind == math::Domain::INVALID) {
      fail(Format("Invalid value domain type string in variable {0} in file {1}", key, m_name));
    }
    float parameters[9] = {};
    const int count = math::Domain::getParameterCount(kind);
    if (!scanFloats(end, parameters, count)) {
      fail(Format("Failed to parse value domain {0} in file {1}", key, m_name));
    }
    // Only the first count parameters are set; the rest keep what a default Domain holds.
    math::Domain domain;
    domain.setType(kind);
    for (int i = 0; i < count; ++i) {
      domain.setParameter(i, parameters[i]);
    }
    return domain;
  }

  // Kind is the enumeration's name for the message; count is its "no valid kind" value.
  template <class E>
  E readKind(const char* key, E (*toKind)(const char*), E count, const char* kind) const {
    // A missing key and an unknown name both come out as the count value, so both fail with the
    // same message, for example "Failed to read KillType emissionlimitkill from name".
    const char* value = m_parser.getString(key);
    const E result = value != nullptr ? toKind(value) : count;
    if (result == count) {
      fail(Format("Failed to read {2} {0} from {1}", key, m_name, kind));
    }
    return result;
  }

 private:
  // A reference: the reader must not outlive its parser. In read both are locals of the same
  // scope, with the parser declared first.
  const io::PropertyParser& m_parser;
  String m_name;
};

// Writes settings as help comments and value lines, in sections with title blocks.
class SettingWriter {
 public:
  // m_sections counts the sections written so far, so each section but the first is preceded by a
  // blank line.
  explicit SettingWriter(io::OutputStream& out) : m_out(out), m_sections(0) {}

  // The title is framed by dash lines of its own length: "-- System properties --" is 23
  // characters, so each frame line is 23 dashes.
  void section(const char* title) {
    if (m_sections++ > 0) {
      text("\n");
    }
    String dashes;
    dashes.append(int(std::strlen(title)), '-');
    text(dashes + "\n" + title + "\n" + dashes + "\n");
  }

  // Sixteen bytes hold any 32-bit int with its sign, such as "-2147483648" (11 characters plus the
  // terminator).
  void value(const char* key, const char* help, int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    line(key, help, buffer);
  }
  // %g keeps six significant digits, so a written value read back may differ slightly: 0.1234567
  // is written as 0.123457.
  void value(const char* key, const char* help, float value) { line(key, help, number(value)); }
  void value(const char* key, const char* help, bool value) {
    line(key, help, value ? "true" : "false");
  }
  void value(const char* key, const char* help, const String& value) { line(key, help, value); }
  void value(const char* key, const char* help, const math::float3& value) {
    line(key, help, number(value.x) + " " + number(value.y) + " " + number(value.z));
  }
  // The kind's name and each parameter are followed by a blank.
  void value(const char* key, const char* help, const math::Domain& value) {
    // For a RANGE domain from 1 to 3 the value written is "RANGE 1 3 ", with the blank left after
    // the last parameter.
    String text = String(value.toString()) + " ";
    for (int i = 0; i < math::Domain::getParameterCount(value.getType()); ++i) {
      text += number(value.getParameter(i)) + " ";
    }
    line(key, help, text);
  }

 private:
  static String number(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", double(value));
    return String(buffer);
  }

  // Writes exactly length bytes, without the string's terminator.
  void text(const String& text) { m_out.write(text.c_str(), text.length()); }

  // Each setting becomes a blank line, a "-- help" line and the value line, e.g. "\n-- Gravity
  // affecting particles (m/s^2)\ngravity = -9.8\n".
  void line(const char* key, const char* help, const String& value) {
    text(String("\n-- ") + help + "\n" + key + " = " + value + "\n");
  }

  io::OutputStream& m_out;
  int m_sections;
};

// The help text ahead of the settings, each line in the same "-- " comment form as SettingWriter's
// help lines, ending with a blank line.
const char* const HEADER =
    "-- \n"
    "-- Particle systems are heavily based on concept of 'domains'. \n"
    "-- 'Domains' are source ranges for various random \n"
    "-- values needed by particle systems. \n"
    "-- Domains can be sources for scalar values,  \n"
    "-- 2D and 3D vectors used in the simulation. \n"
    "-- \n"
    "-- For example by saying that some particle effect has \n"
    "-- particle initial position domain set as 'Sphere with \n"
    "-- radius 4' means that the initial positions of new  \n"
    "-- particles are randomized inside sphere which has radius 4. \n"
    "-- If in turn the particle initial velocity domain \n"
    "-- is set as Point {-50,0,0} then all particles get \n"
    "-- initial velocity of -50 along negative X-axis. \n"
    "-- \n"
    "-- With various domains it is easy to make pretty much \n"
    "-- any kind of particle effect. For example rain \n"
    "-- could be done by setting position box above sky, \n"
    "-- and then velocity Point(0,-1,0) and Gravity=-9.8. \n"
    "-- In addition, ParticleSpriteElasticity could be \n"
    "-- set above 0 (say, 0.1) to stretch particle bitmap \n"
    "-- along movement speed - the system is very flexible. \n"
    "-- \n"
    "-- CONSTANT x              -- CONSTANT -1 means infinity if only positive values are "
    "expected \n"
    "-- RANGE begin end \n"
    "-- POINT x y z \n"
    "-- SPHERE x y z inradius outradius \n"
    "-- LINE x1 y1 z1 x2 y2 z2 \n"
    "-- BOX minx miny minz maxx maxy maxz \n"
    "-- CYLINDER x1 y1 z1 x2 y2 z2 inradius outradius \n"
    "-- DISK ox oy oz nx ny nz inradius outradius \n"
    "-- RECTANGLE ox oy oz ux uy uz vx vy vz \n"
    "-- TRIANGLE vx0 vy0 vz0 vx1 vy1 vz1 vx2 vy2 vz2 \n"
    "-- \n"
    "-- .. where: \n"
    "-- inradius    = min radius in which particles are born \n"
    "-- outradius   = max radius in which particles are born \n"
    "-- x1 y1 z1    = start Point coordinates \n"
    "-- x2 y2 z2    = end Point coordinates \n"
    "-- ox oy oz    = origin coordinates \n"
    "-- nx ny nz    = plane normal coordinates \n"
    "-- ux uy uz    = vector from origin to 'horizontal' edge \n"
    "-- vx vy vz    = vector from origin to 'vertical' edge \n"
    "-- vx0 vy0 vz0 = first vertex of Triangle \n"
    "-- vx1 vy1 vz1 = second vertex of Triangle \n"
    "-- vx2 vy2 vz2 = third vertex of Triangle \n"
    "--\n"
    "\n";

// A domain that always gives value.
bool isConstant(const math::Domain& domain, float value) {
  // An exact float comparison: CONSTANT 0 counts as off, but RANGE 0 0, which also only ever gives
  // 0, counts as on in check.
  return domain.getType() == math::Domain::CONSTANT && domain.getParameter(0) == value;
}

}  // namespace

// Counts and frame fields start at 0 and the animation and view at their count values, so a
// default description fails check until it is filled in; systemMaxEmissions 0 is the first rule it
// breaks.
ParticleSystem::Description::Description()
    : systemMaxEmissions(0),
      emissionMaxParticles(0),
      gravity(0),
      wind(0, 0, 0),
      textureFrameRate(0),
      textureFrames(0),
      textureAnimation(ANIMATION_COUNT),
      textureView(VIEW_COUNT),
      emissionLimitKill(KILL_NONE),
      systemLimitKill(KILL_NONE),
      particleUpdateAlways(false),
      particleAlignedToUserNormal(false),
      particleUserNormal(0, 0, 0),
      frameCellSize(0) {}

// read assigns fields as it goes, so a failure partway leaves the settings before the failing key
// already changed.
void ParticleSystem::Description::read(io::InputStream& in) {
  const String name = in.toString();
  // The size the stream reports is taken as the file size; a size over MAX_FILE_BYTES is refused
  // before any buffer is allocated.
  const int size = in.available();
  if (size > MAX_FILE_BYTES) {
    fail(Format("Particle system {0} is larger than {1,#} bytes", name, double(MAX_FILE_BYTES)));
  }
  // One byte more for the terminator; a negative size gets a one-byte buffer just so the
  // constructor has a valid size, then fails below.
  lang::Array<char> buffer(size >= 0 ? size + 1 : 1, 0);
  if (size < 0 || in.read(buffer.data(), size) != size) {
    fail(Format("Failed to read particle system {0}", name));
  }
  buffer[size] = 0;

  // The text ends at the first zero byte, so a file with an embedded zero is parsed only up to it.
  const io::PropertyParser parser(String(buffer.data()), name);
  const SettingReader reader(parser, name);
  systemMaxEmissions = reader.readInt("systemmaxemissions");
  systemRate = reader.readDomain("systemrate");
  systemStopTime = reader.readDomain("systemstoptime");
  systemLifeTime = reader.readDomain("systemlifetime");
  emissionMaxParticles = reader.readInt("emissionmaxparticles");
  emissionRate = reader.readDomain("emissionrate");
  emissionStopTime = reader.readDomain("emissionstoptime");
  emissionLifeTime = reader.readDomain("emissionlifetime");
  emissionPosition = reader.readDomain("emissionposition");
  // These two keys are optional, every other key is required; the user normal falls back to (0, 1,
  // 0), the world Y axis.
  particleAlignedToUserNormal = reader.readOptBool("particlealignedtousernormal", false);
  particleUserNormal = reader.readOptFloat3("particleusernormal", math::float3(0, 1, 0));
  particleLifeTime = reader.readDomain("particlelifetime");
  particleStartVelocity = reader.readDomain("particlestartvelocity");
  particleStartPosition = reader.readDomain("particlestartposition");
  particleStartSize = reader.readDomain("particlestartsize");
  particleEndSize = reader.readDomain("particleendsize");
  particleStartAlpha = reader.readDomain("particlestartalpha");
  particleEndAlpha = reader.readDomain("particleendalpha");
  particleStartColor = reader.readDomain("particlestartcolor");
  particleEndColor = reader.readDomain("particleendcolor");
  particleSpriteElasticity = reader.readDomain("particlespriteelasticity");
  particleSpriteRotation = reader.readDomain("particlespriterotation");
  particleSpriteStartRotationSpeed = reader.readDomain("particlespritestartrotationspeed");
  particleSpriteEndRotationSpeed = reader.readDomain("particlespriteendrotationspeed");
  // Gravity is a single float and wind a 3-vector, not domains, so they are the same for every
  // particle.
  gravity = reader.readFloat("gravity");
  wind = reader.readFloat3("wind");
  textureFrameRate = reader.readFloat("textureframerate");
  textureFrames = reader.readInt("textureframes");
  textureAnimation =
      reader.readKind("textureanimation", toAnimationType, ANIMATION_COUNT, "AnimationType");
  textureView = reader.readKind("textureview", toViewType, VIEW_COUNT, "ViewType");
  emissionLimitKill = reader.readKind("emissionlimitkill", toKillType, KILL_COUNT, "KillType");
  systemLimitKill = reader.readKind("systemlimitkill", toKillType, KILL_COUNT, "KillType");
  particleUpdateAlways = reader.readBool("particleupdatealways");
  // Only the names are read here; finding the texture and shader is left to the caller.
  textureName = reader.readName("texturename");
  shaderName = reader.readName("shadername");
}

// Stops at the first rule broken; the name appears only in the messages.
void ParticleSystem::Description::check(const String& name) const {
  if (systemMaxEmissions < 1 || systemMaxEmissions > MAX_EMISSIONS) {
    fail(Format("Invalid value in \"{0}\": SystemMaxEmissions={1} (out-of-range, max is {2})", name,
                double(systemMaxEmissions), double(MAX_EMISSIONS)));
  }
  // The unsigned cast catches negative values too: -1 becomes a huge number, greater than
  // KILL_COUNT, and fails.
  if (unsigned(systemLimitKill) >= unsigned(KILL_COUNT)) {
    fail(Format("Invalid value  in \"{0}\": systemLimitKill invalid", name));
  }
  if (emissionMaxParticles < 1 || emissionMaxParticles > MAX_PARTICLES) {
    fail(Format("Invalid value in \"{0}\": MaxParticles={1} (out-of-range, max is {2})", name,
                double(emissionMaxParticles), double(MAX_PARTICLES)));
  }
  if (unsigned(emissionLimitKill) >= unsigned(KILL_COUNT)) {
    fail(Format("Invalid value  in \"{0}\": emissionLimitKill invalid", name));
  }
  // The product is taken in double so it cannot overflow int; 1000 emissions of 1000 particles
  // give 1e6, compared with MAX_SYSTEM_PARTICLES.
  const double systemParticles = double(systemMaxEmissions) * double(emissionMaxParticles);
  if (systemParticles > MAX_SYSTEM_PARTICLES) {
    fail(
        Format("Invalid combination in \"{0}\": SystemMaxEmissions x MaxParticles={1,#} "
               "(out-of-range, max is {2})",
               name, systemParticles, double(MAX_SYSTEM_PARTICLES)));
  }
  // The end rotation speed is not part of this test; only the initial rotation and start rotation
  // speed decide whether rotation is on.
  const bool elasticity = !isConstant(particleSpriteElasticity, 0);
  const bool rotation =
      !isConstant(particleSpriteRotation, 0) || !isConstant(particleSpriteStartRotationSpeed, 0);
  if (elasticity && rotation) {
    fail(Format(
        "Invalid combination in \"{0}\": Sprite rotation and elasticity are mutually exclusive",
        name));
  }
  if (elasticity && particleAlignedToUserNormal) {
    fail(
        Format("Invalid combination in \"{0}\": particleAlignedToUserNormal and elasticity are "
               "mutually exclusive",
               name));
  }
  // Written as a negated conjunction so that a NaN frame rate, for which every comparison is
  // false, fails as well.
  if (!(textureFrameRate >= 0 && textureFrameRate <= MAX_FRAME_RATE)) {
    fail(Format("Invalid value in \"{0}\": textureFrameRate={1} (out-of-range 0-100)", name,
                double(textureFrameRate)));
  }
  // The rounded square root must square back to the count: 16 gives side 4 and passes, 12 gives
  // side 3 and 9, which fails. int64_t keeps the square from overflowing; a count of 0 or less
  // gives side 0 and fails on the first test.
  const int64_t side = textureFrames > 0 ? int64_t(std::sqrt(double(textureFrames)) + 0.5) : 0;
  if (textureFrames <= 0 || side * side != textureFrames) {
    fail(Format("Invalid value in \"{0}\": TextureFrames={1} (not square of integer)", name,
                double(textureFrames)));
  }
  // Tested after the square rule, so an oversized non-square count is reported as not square.
  if (textureFrames > MAX_TEXTURE_FRAMES) {
    fail(Format("Invalid value in \"{0}\": TextureFrames={1,#} (out-of-range, max is {2,#})", name,
                double(textureFrames), double(MAX_TEXTURE_FRAMES)));
  }
  if (unsigned(textureAnimation) >= unsigned(ANIMATION_COUNT)) {
    fail(Format("Invalid value  in \"{0}\": textureAnimation invalid", name));
  }
  if (unsigned(textureView) >= unsigned(VIEW_COUNT)) {
    fail(Format("Invalid value  in \"{0}\": particleView invalid", name));
  }
}

// The header is written as raw bytes ahead of the settings.
void ParticleSystem::Description::write(io::OutputStream& out) const {
  out.write(HEADER, int(std::strlen(HEADER)));
  writeSettings(out);
}

void ParticleSystem::Description::writeSettings(io::OutputStream& out) const {
  SettingWriter w(out);
  w.section("-- System properties --");
  w.value("systemMaxEmissions", "Maximum number of simultaneous emissions", systemMaxEmissions);
  // toString gives the name the matching toKind function accepts, but "INVALID" for a value
  // outside the names, so an unchecked description can be written in a form read refuses.
  w.value("systemLimitKill", "How emission limit is maintained, kill: NONE, OLDEST, RANDOM",
          String(toString(systemLimitKill)));
  w.value("systemRate", "Number of new emissions / second", systemRate);
  w.value("systemStopTime", "Time after no more new emissions are launched", systemStopTime);
  w.value("systemLifeTime", "Lifetime of the whole system", systemLifeTime);

  w.section("-- Particle emission properties --");
  w.value("emissionMaxParticles", "Maximum number of particles simultanously",
          emissionMaxParticles);
  w.value("emissionLimitKill", "How max particle limit is maintained: kill NONE, OLDEST, RANDOM",
          String(toString(emissionLimitKill)));
  w.value("emissionRate", "Number of new particles / second", emissionRate);
  w.value("emissionStopTime", "Time after no more new particles are emitted", emissionStopTime);
  w.value("emissionLifeTime", "Lifetime of particle emitter", emissionLifeTime);
  w.value("emissionPosition", "Pivot point for the emissions", emissionPosition);

  w.section("-- Particle properties --");
  w.value("particleLifeTime", "Particle life time in seconds", particleLifeTime);
  w.value("particleAlignedToUserNormal",
          "If true then particles are aligned by user normal specified by the application "
          "instead of the camera",
          particleAlignedToUserNormal);
  w.value("particleUserNormal",
          "If particle is aligned to user normal, this is the default value if normal is not "
          "specified by the application",
          particleUserNormal);
  w.value("particleUpdateAlways",
          "If true then particles are updated even though they are not visible. Note: Normally "
          "this should be set to false",
          particleUpdateAlways);
  w.value("particleStartPosition", "Volume in which the particles are born", particleStartPosition);
  w.value("particleStartVelocity",
          "Domain for velocity vector values. This works the same way as with position, but "
          "instead of randomizing initial positions for the particles this time velocity vectors "
          "are randomized so that the length and direction of the velocity is randomized from the "
          "specified domain when the velocity vector is considered to start at origin.",
          particleStartVelocity);
  w.value("particleStartSize", "Start size of particle", particleStartSize);
  w.value("particleEndSize", "Life time end size of particle", particleEndSize);
  w.value("particleStartAlpha", "Start opacity of particle", particleStartAlpha);
  w.value("particleEndAlpha", "End opacity of particle", particleEndAlpha);
  w.value("particleStartColor", "Start color (R,G,B in range 0-1) of particle", particleStartColor);
  w.value("particleEndColor", "End color (R,G,B in range 0-1) of particle", particleEndColor);
  w.value("particleSpriteElasticity",
          "Particle sprite elasticity wrt particle velocity, set Constant(0) to disable (note "
          "that elasticity and rotation are mutually exclusive)",
          particleSpriteElasticity);
  w.value("particleSpriteRotation",
          "Particle sprite initial rotation (degrees) (note that elasticity and rotation are "
          "mutually exclusive)",
          particleSpriteRotation);
  w.value("particleSpriteStartRotationSpeed",
          "Particle sprite initial rotation speed (degrees/sec)", particleSpriteStartRotationSpeed);
  w.value("particleSpriteEndRotationSpeed", "Particle sprite end rotation speed (degrees/sec)",
          particleSpriteEndRotationSpeed);

  w.section("-- Particle bitmap animation --");
  w.value("textureView",
          "View mode: CAMERAUP, WORLDUP. View mode defines are particles rotated when camera "
          "rotates along Z-axis. If view mode is WORLDUP, then particle 'up' direction is the "
          "same as world Y-axis. If view mode is CAMERAUP, then particle 'up' direction is the "
          "same as camera Y-axis. Note: View mode does not affect if ParticleSpriteElasticity is "
          "set as it particle sprite elasticity defines the 'up' direction based on particle "
          "velocity",
          String(toString(textureView)));
  w.value("textureName", "Texture bitmap file name", textureName);
  w.value("textureAnimation",
          "Method of selecting which frame to display: LOOP plays back animation in Constant "
          "frame rate (TextureFramerate). LIFE starts from first frame and gradually animates "
          "until end-of-life. RANDOM selects random frame in interval defined by TextureFramerate",
          String(toString(textureAnimation)));
  w.value("shaderName", "Shader name used to render particles", shaderName);
  w.value("textureFrameRate", "Playback rate if TextureAnimation is LOOP", textureFrameRate);
  w.value("textureFrames", "Number of frames embedded to texture (nxn grid)", textureFrames);

  w.section("-- Forces affecting particles --");
  w.value("gravity", "Gravity affecting particles (m/s^2)", gravity);
  w.value("wind", "Wind affecting particles (m/s)", wind);
}

}  // namespace hgr
