#pragma once

// The container shared by sprite sheets, composite sprite sets, bitmap fonts and text
// sets: the signature "VX3D", a length, then chunks of a tag, a size and data whose
// first field is a version. Each resource reader loads its file into memory here and
// picks out the chunks of its own tag; every other chunk is skipped by its size.
// Sizes and counts come from outside, so nothing here ever moves a read backwards.

#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "lang/String.h"

namespace game {

class ChunkFile {
 public:
  // Four ASCII characters as an int32, the first one in the most significant byte.
  enum Tag : int {
    SIGNATURE = 0x56583344,  // "VX3D"
    SPRT = 0x53505254,
    COMP = 0x434F4D50,
    FONT = 0x464F4E54,
    TEXT = 0x54455854,
    LDAT = 0x4C444154,
    LIDS = 0x4C494453,
    TXGP = 0x54584750,
  };

  // Reads the whole file (or bundle member) into memory.
  explicit ChunkFile(const lang::String& fileName);

  ChunkFile(const ChunkFile&) = delete;
  ChunkFile& operator=(const ChunkFile&) = delete;

  io::DataInputStream& in() { return m_in; }
  const lang::String& fileName() const { return m_fileName; }
  int remaining() const { return m_bytes.available(); }

  // Reads the first int32. For the signature, checks the length field against the rest
  // of the data and returns true at the first chunk; otherwise rewinds to byte 0 for an
  // older layout and returns false.
  bool readSignature();

  // Moves past size bytes, stopping at the end of the data. A negative size would move
  // backwards and is refused as a malformed file.
  void skip(int size);

  // Moves past size bytes that must all lie inside the data (offsets of older layouts);
  // a negative size or one past the end is refused as a malformed file.
  void skipWithin(int size);

  // Throws io::IOException "Malformed VX3D file: {0}" with the file name.
  [[noreturn]] void malformed() const;

  // Walks the chunks (or, one level down, the sub-chunks) to the end of the data. For
  // every chunk of the tag whose int16 version accept(version) approves, calls
  // readPayload(version), which reads exactly its payload and returns false to stop the
  // walk. A chunk of the tag with a version that is not approved is not skipped: the
  // walk goes on with the bytes after the version. Other chunks are skipped by size.
  template <class Accept, class ReadPayload>
  void readChunks(int tag, Accept accept, ReadPayload readPayload) {
    while (remaining() > 0) {
      const int chunkTag = m_in.readInt();
      const int size = m_in.readInt();
      if (chunkTag != tag) {
        skip(size);
        continue;
      }
      const int version = m_in.readShort();
      if (accept(version) && !readPayload(version)) {
        return;
      }
    }
  }

  // What a sub-chunk reader did with the data of one sub-chunk.
  enum SubChunkResult { SKIPPED, READ, STOP };

  // Walks sub-chunks (tag, size, data without version) to the end of the data, calling
  // readSubChunk(tag, size) for each one: READ when it consumed the data, SKIPPED to have
  // the data skipped by its size, STOP to end the walk.
  template <class ReadSubChunk>
  void readSubChunks(ReadSubChunk readSubChunk) {
    while (remaining() > 0) {
      const int tag = m_in.readInt();
      const int size = m_in.readInt();
      const SubChunkResult result = readSubChunk(tag, size);
      if (result == STOP) {
        return;
      }
      if (result == SKIPPED) {
        skip(size);
      }
    }
  }

 private:
  lang::String m_fileName;
  io::ByteArrayInputStream m_bytes;
  io::DataInputStream m_in;
};

}  // namespace game
