/*
 * Reads a composite sprite set file and stores each composite under its name. The constructor
 * checks the signature, then handles each COMP chunk of version 1 or 2: a count, then that many
 * names, each followed by a composite that readComposite builds part by part. Each part's sprite
 * name is resolved through the provider while reading, so the sheets that hold those sprites must
 * already be registered there. Version 2 records carry a trailing list that is read and dropped so
 * the stream stays aligned for the next composite.
 */
#include "game/CompoSpriteSet.h"

#include "game/ChunkFile.h"
#include "game/SpriteProvider.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace game {

namespace {

// Record layout: a short part count, then per part a UTF name and two shorts for the pivot offset.
// In version 2, a second short count and that many name/short/short triples follow.
lang::Ptr<CompoSprite> readComposite(ChunkFile& file, SpriteProvider* provider, int version) {
  io::DataInputStream& in = file.in();
  lang::Ptr<CompoSprite> composite = new CompoSprite;
  const int partCount = in.readShort();
  for (int i = 0; i < partCount; ++i) {
    const lang::String spriteName = in.readUTF();
    Sprite* sprite = provider->getSprite(spriteName);
    // A part whose sprite the provider does not know throws, naming both the sprite and the file,
    // and the whole set fails to load.
    if (!sprite) {
      lang::throwError(lang::Exception(lang::Format("Sprite \"{0}\" not loaded while loading {1}",
                                                    spriteName, file.fileName())));
    }
    const int x = in.readShort();
    const int y = in.readShort();
    // Appending at the current count keeps the file's order, and that order is the draw order.
    // Each addSprite recomputes the bounds, so the composite is complete after the last part.
    composite->addSprite(composite->getSpriteCount(), spriteName, float(x), float(y), sprite);
  }
  if (version == 2) {
    // Records of a later tool version that this engine has no use for.
    const int extraCount = in.readShort();
    // Each field is read only to move the stream past it; skipping a read would misplace every
    // later name and offset.
    for (int i = 0; i < extraCount; ++i) {
      in.readUTF();
      in.readShort();
      in.readShort();
    }
  }
  return composite;
}

}  // namespace

CompoSpriteSet::CompoSpriteSet(const lang::String& fileName, SpriteProvider* provider) {
  ChunkFile file(fileName);
  if (!file.readSignature()) {
    file.malformed();
  }
  file.readChunks(
      ChunkFile::COMP, [](int version) { return version == 1 || version == 2; },
      [&](int version) {
        const int count = file.in().readShort();
        for (int i = 0; i < count; ++i) {
          const lang::String name = file.in().readUTF();
          // A name that appears twice, in the same chunk or a later one, keeps only the last
          // composite read, because add replaces.
          add(name, readComposite(file, provider, version));
        }
        return true;
      });
}

CompoSpriteSet::CompoSpriteSet() {}

void CompoSpriteSet::add(const lang::String& name, CompoSprite* sprite) {
  m_sprites.put(name, sprite);
}

CompoSprite* CompoSpriteSet::getCompoSprite(const lang::String& name) const {
  return m_sprites.get(name).ptr();
}

void CompoSpriteSet::removeSprite(const lang::String& name) {
  m_sprites.remove(name);
}

}  // namespace game
