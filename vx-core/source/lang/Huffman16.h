#pragma once

// Canonical Huffman coder for 16-bit symbols. The compressed form carries its own code
// table (code lengths and symbols), so a decoder needs nothing but the bytes. The NTX
// image reader decodes compressed pixel data with it; tools that write such data use
// the encoder.
//
// Compressed layout, little-endian: length count N (1 byte); N records of code length
// (1 byte) and symbol count (u16) in increasing length order; the symbols (u16) by code
// length, then by value; the bit count (u32); the code bits, least significant bit of
// each byte first.
//
// Malformed input throws lang::Exception; no decoder reads beyond the size
// it is given, and the bounded forms never write more symbols than asked for.

#include <cstdint>

#include "lang/Array.h"

namespace lang {

class Huffman16 {
 public:
  // One node of a code tree.
  struct HuffmanNode16 {
    HuffmanNode16* left;
    HuffmanNode16* right;
    HuffmanNode16* parent;
    int value;  // symbol of a leaf, -1 for an inner node
    int code;   // a leaf's code bits, bit 0 sent first; -1 until assigned
    int count;  // occurrences, or the sum over the children
    int level;  // depth below the root: a leaf's code length
    int height;
    int sortKey;  // level * 65536 + value: the canonical order of leaves
    bool unavailable;

    HuffmanNode16();
    // An inner node over two subtree roots, which become unavailable one level lower.
    HuffmanNode16(HuffmanNode16* first, HuffmanNode16* second);
  };

  struct HuffmanNodeSorter16 {
    bool operator()(const HuffmanNode16* a, const HuffmanNode16* b) const {
      return a->sortKey < b->sortKey;
    }
  };

  // Code lengths the format can carry (codes are held in 32 bits).
  static const int MAX_CODE_LENGTH = 32;

  Huffman16();
  ~Huffman16();
  Huffman16(const Huffman16&) = delete;
  Huffman16& operator=(const Huffman16&) = delete;

  // Replaces out's content by the compressed form of the values. Data whose code would
  // need more than 32 bits per symbol throws lang::Exception.
  bool compress(const unsigned short* values, int count, Array<unsigned char>* out);

  // Replaces out's content by every symbol the stream holds.
  void decompress(const unsigned char* data, int size, Array<unsigned short>* out);

  // Writes at most outCount symbols and returns how many were written.
  int decompress(const unsigned char* data, int size, unsigned short* out, int outCount);

  // Builds the tree and canonical codes for the values.
  void buildTree(const unsigned short* values, int count);

  // Replaces out's content by the length count, length records and symbols of the tree.
  void writeTree(Array<unsigned char>* out);

  // Builds the tree from the start of a compressed stream; returns the bytes taken.
  int readTree(const unsigned char* data, int size);

  // Appends the packed code bits of the values; false (nothing appended) when a value
  // has no code in the current tree.
  bool encode(const unsigned short* values, int count, Array<unsigned char>* out);

  // Walk the tree over stream bits firstBit .. bitCount-1. Bits of a code left unfinished
  // at the end produce nothing.
  void decode(const unsigned char* bits, int bitCount, Array<unsigned short>* out, int firstBit);
  int decode(const unsigned char* bits, int bitCount, unsigned short* out, int outCount,
             int firstBit);

  // Diagnostics through lang::Debug::printf.
  static void printTree(const HuffmanNode16* node);
  static void printCodes(const Array<HuffmanNode16*>& leaves);

 private:
  struct DecodeEntry {
    const HuffmanNode16* node;
    int bits;
  };

  void deleteTree();
  void clearTables();
  HuffmanNode16* takePoolNode();
  void decodeAll(const unsigned char* bits, long long bitCount, long long position,
                 Array<unsigned short>* out) const;
  long long decodeBits(const unsigned char* bits, long long bitCount, long long* bitPosition,
                       unsigned short* out, int outCount) const;
  long long codeBits(const unsigned short* values, int count);
  void buildDecodeTable();

  static uint64_t peekBits(const unsigned char* bits, long long byteCount, long long position);
  static long long bitCountAt(const unsigned char* data, int size, int offset);

  static HuffmanNode16* mergeLeaves(Array<HuffmanNode16*>& slots, Array<HuffmanNode16*>& owned);
  static void increaseLevel(HuffmanNode16* node);
  static void updateDepth(HuffmanNode16* node, int depth);
  static void getLeafNodes(HuffmanNode16* root, Array<HuffmanNode16*>& leaves);
  static void getLeafNodesR(HuffmanNode16* node, Array<HuffmanNode16*>& leaves);
  static void assignCodes(Array<HuffmanNode16*>& leaves);
  static void fitLevelCounts(Array<HuffmanNode16*>& leaves);
  static int getLevelCounts(Array<HuffmanNode16*>& leaves, Array<int>& levelCounts);
  static void getLinearTableByValue(const Array<HuffmanNode16*>& leaves,
                                    Array<HuffmanNode16*>& table);
  static unsigned reverseBits(unsigned value, int bits);
  static void getBitString(unsigned code, int length, char* out);
  static void writeInt32(Array<unsigned char>* out, unsigned value);

  Array<HuffmanNode16*> m_leaves;
  HuffmanNode16* m_root;
  Array<int> m_levelCounts;
  Array<HuffmanNode16*> m_valueTable;
  Array<HuffmanNode16> m_pool;
  int m_poolUsed;
  Array<HuffmanNode16*> m_owned;
  Array<DecodeEntry> m_decodeTable;  // indexed by the next m_tableBits stream bits
  int m_tableBits;
};

}  // namespace lang
