#include "lang/Huffman16.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace lang {

namespace {

const int SYMBOLS = 65536;

// Decoded chunk size of the unbounded decoder between array growths.
const int DECODE_CHUNK = 4096;

// Stream bits resolved by one look-up in the decode table (2^11 entries).
const int DECODE_TABLE_BITS = 11;

[[noreturn]] void throwCorrupted(const Format& message) {
  throwError(Exception(message));
}

void requireBytes(long long needed, int size) {
  if (needed > size) {
    throwCorrupted(Format("Huffman data truncated: {0} bytes needed, {1} present", double(needed),
                          double(size)));
  }
}

unsigned readUInt16(const unsigned char* data) {
  return data[0] | (unsigned(data[1]) << 8);
}

unsigned readUInt32(const unsigned char* data) {
  return data[0] | (unsigned(data[1]) << 8) | (unsigned(data[2]) << 16) | (unsigned(data[3]) << 24);
}

// Raises a diagnostic maximum to value; true when value is the new maximum. Coders on
// different threads (image readers) share the maximum, so it is atomic.
bool raiseMaximum(std::atomic<int>& maximum, int value) {
  int seen = maximum.load(std::memory_order_relaxed);
  while (value > seen) {
    if (maximum.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
      return true;
    }
  }
  return false;
}

}  // namespace

Huffman16::HuffmanNode16::HuffmanNode16()
    : left(nullptr),
      right(nullptr),
      parent(nullptr),
      value(-1),
      code(-1),
      count(0),
      level(0),
      height(0),
      sortKey(0),
      unavailable(true) {}

Huffman16::HuffmanNode16::HuffmanNode16(HuffmanNode16* first, HuffmanNode16* second)
    : left(first),
      right(second),
      parent(nullptr),
      value(-1),
      code(-1),
      count(first->count + second->count),
      level(0),
      height(1 + std::max(first->height, second->height)),
      sortKey(0),
      unavailable(false) {
  first->parent = this;
  second->parent = this;
  first->unavailable = true;
  second->unavailable = true;
  increaseLevel(first);
  increaseLevel(second);
}

Huffman16::Huffman16() : m_root(nullptr), m_poolUsed(0), m_tableBits(0) {}

Huffman16::~Huffman16() {
  deleteTree();
}

void Huffman16::deleteTree() {
  for (int i = m_owned.size() - 1; i >= 0; --i) {
    delete m_owned[i];
  }
  m_owned.clear();
  m_root = nullptr;
}

void Huffman16::clearTables() {
  deleteTree();
  m_leaves.clear();
  m_levelCounts.clear();
  m_valueTable.clear();
  m_pool.clear();
  m_poolUsed = 0;
  m_decodeTable.clear();
  m_tableBits = 0;
}

bool Huffman16::compress(const unsigned short* values, int count, Array<unsigned char>* out) {
  out->clear();
  buildTree(values, count);
  writeTree(out);
  writeInt32(out, unsigned(codeBits(values, count)));
  return encode(values, count, out);
}

void Huffman16::decompress(const unsigned char* data, int size, Array<unsigned short>* out) {
  out->clear();
  const int start = readTree(data, size);
  const long long bitCount = bitCountAt(data, size, start);
  decodeAll(data + start + 4, bitCount, 0, out);
}

int Huffman16::decompress(const unsigned char* data, int size, unsigned short* out, int outCount) {
  const int start = readTree(data, size);
  const long long bitCount = bitCountAt(data, size, start);
  long long position = 0;
  return int(decodeBits(data + start + 4, bitCount, &position, out, outCount));
}

// The u32 bit count at offset, checked against the bytes that follow it.
long long Huffman16::bitCountAt(const unsigned char* data, int size, int offset) {
  requireBytes(offset + 4LL, size);
  const long long bitCount = readUInt32(data + offset);
  const long long bitsPresent = (size - offset - 4LL) * 8;
  if (bitCount > bitsPresent) {
    throwCorrupted(Format("Huffman data corrupted: bit count {0} exceeds the {1} bits present",
                          double(bitCount), double(bitsPresent)));
  }
  return bitCount;
}

void Huffman16::buildTree(const unsigned short* values, int count) {
  clearTables();
  m_leaves.resize(SYMBOLS, nullptr);
  for (int i = 0; i < count; ++i) {
    HuffmanNode16*& leaf = m_leaves[values[i]];
    if (!leaf) {
      leaf = new HuffmanNode16();
      m_owned.add(leaf);
      leaf->unavailable = false;
      leaf->value = values[i];
    }
    ++leaf->count;
  }
  m_root = mergeLeaves(m_leaves, m_owned);
  updateDepth(m_root, 0);
  if (m_root && m_root->height - 1 > MAX_CODE_LENGTH) {
    const int depth = m_root->height - 1;
    clearTables();
    throwError(Exception(Format("Huffman code of {0} bits exceeds the {1}-bit limit", double(depth),
                                double(MAX_CODE_LENGTH))));
  }
  getLeafNodes(m_root, m_leaves);
  assignCodes(m_leaves);
  fitLevelCounts(m_leaves);
  // Work from now on with the tree a decoder builds from the same table, so that encoder
  // and decoder agree bit for bit (a lone symbol gets a 1-bit code this way).
  Array<unsigned char> table;
  writeTree(&table);
  readTree(table.data(), table.size());
}

// Repeatedly pairs the two available subtrees with the smallest counts, the lower slot
// winning a tie; the pair takes the slot of the first one chosen. A heap ordered by
// (count, slot) picks exactly what a scan over the slots would.
Huffman16::HuffmanNode16* Huffman16::mergeLeaves(Array<HuffmanNode16*>& slots,
                                                 Array<HuffmanNode16*>& owned) {
  typedef std::pair<int, int> CountAndSlot;
  std::vector<CountAndSlot> initial;
  for (int slot = 0; slot < slots.size(); ++slot) {
    if (slots[slot]) {
      initial.push_back(CountAndSlot(slots[slot]->count, slot));
    }
  }
  std::priority_queue<CountAndSlot, std::vector<CountAndSlot>, std::greater<CountAndSlot> >
      available(std::greater<CountAndSlot>(), initial);
  while (available.size() > 1) {
    const int first = available.top().second;
    available.pop();
    const int second = available.top().second;
    available.pop();
    HuffmanNode16* pair = new HuffmanNode16(slots[first], slots[second]);
    owned.add(pair);
    slots[first] = pair;
    available.push(CountAndSlot(pair->count, first));
  }
  return available.empty() ? nullptr : slots[available.top().second];
}

// A length record counts at most 65535 codes. Only 65536 codes of 16 bits exceed that (all
// symbols present, none much more frequent than another): the most frequent symbol then
// takes 15 bits and the two rarest 17, which keeps the code complete.
void Huffman16::fitLevelCounts(Array<HuffmanNode16*>& leaves) {
  Array<int> levelCounts;
  if (leaves.size() < SYMBOLS || getLevelCounts(leaves, levelCounts) != 1) {
    return;
  }
  int most = 0;
  for (int i = 1; i < leaves.size(); ++i) {
    if (leaves[i]->count > leaves[most]->count) {
      most = i;
    }
  }
  int rarest = -1;
  int second = -1;
  for (int i = 0; i < leaves.size(); ++i) {
    if (i == most) {
      continue;
    }
    if (rarest < 0 || leaves[i]->count < leaves[rarest]->count) {
      second = rarest;
      rarest = i;
    } else if (second < 0 || leaves[i]->count < leaves[second]->count) {
      second = i;
    }
  }
  leaves[most]->level -= 1;
  leaves[rarest]->level += 1;
  leaves[second]->level += 1;
  assignCodes(leaves);
}

void Huffman16::writeTree(Array<unsigned char>* out) {
  out->clear();
  const int levels = getLevelCounts(m_leaves, m_levelCounts);
  out->add((unsigned char)levels);
  for (int level = 0; level < m_levelCounts.size(); ++level) {
    const int count = m_levelCounts[level];
    if (count > 0) {
      out->add((unsigned char)level);
      out->add((unsigned char)(count & 0xFF));
      out->add((unsigned char)(count >> 8));
    }
  }
  for (int i = 0; i < m_leaves.size(); ++i) {
    out->add((unsigned char)(m_leaves[i]->value & 0xFF));
    out->add((unsigned char)(m_leaves[i]->value >> 8));
  }
}

int Huffman16::readTree(const unsigned char* data, int size) {
  static std::atomic<int> maxlevelcounts(0);
  static std::atomic<int> maxallocnodes(0);

  clearTables();
  requireBytes(1, size);
  const int records = data[0];
  int position = 1;
  requireBytes(position + 3LL * records, size);

  // Lengths must rise from record to record and satisfy Kraft's inequality: then the
  // canonical codes are distinct and prefix-free and fit their lengths.
  const uint64_t fullCode = uint64_t(1) << MAX_CODE_LENGTH;
  uint64_t codeSpace = 0;
  long long total = 0;
  int previousLevel = -1;
  for (int record = 0; record < records; ++record, position += 3) {
    const int level = data[position];
    const int count = int(readUInt16(data + position + 1));
    if (level > MAX_CODE_LENGTH || level <= previousLevel) {
      throwCorrupted(Format("Huffman data corrupted: code length {0} after {1}", double(level),
                            double(previousLevel)));
    }
    previousLevel = level;
    codeSpace += uint64_t(count) << (MAX_CODE_LENGTH - level);
    if (codeSpace > fullCode) {
      throwCorrupted(Format("Huffman data corrupted: more codes than {0} bits can hold",
                            double(MAX_CODE_LENGTH)));
    }
    m_levelCounts.resize(level + 1, 0);
    m_levelCounts[level] = count;
    total += count;
  }
  if (total > SYMBOLS) {
    throwCorrupted(Format("Huffman data corrupted: {0} symbols, at most {1} allowed", double(total),
                          double(SYMBOLS)));
  }
  requireBytes(position + 2 * total, size);

  int poolSize = 1;
  while (poolSize < total) {
    poolSize *= 2;
  }
  poolSize *= 2;
  if (raiseMaximum(maxlevelcounts, m_levelCounts.size())) {
    Debug::printf("maxlevelcounts = %d\n", m_levelCounts.size());
  }
  if (raiseMaximum(maxallocnodes, poolSize)) {
    Debug::printf("maxallocnodes = %d\n", poolSize);
  }
  m_pool.resize(poolSize, HuffmanNode16());

  for (int level = 0; level < m_levelCounts.size(); ++level) {
    for (int i = 0; i < m_levelCounts[level]; ++i, position += 2) {
      HuffmanNode16* leaf = takePoolNode();
      leaf->level = level;
      leaf->value = int(readUInt16(data + position));
      m_leaves.add(leaf);
    }
  }
  assignCodes(m_leaves);

  m_root = takePoolNode();
  m_root->level = -1;
  for (int i = 0; i < m_leaves.size(); ++i) {
    HuffmanNode16* leaf = m_leaves[i];
    if (leaf->level == 0) {
      // A lone symbol of length 0 is sent as the 1-bit code 0.
      m_root->left = leaf;
      leaf->level = 1;
      break;
    }
    HuffmanNode16* node = m_root;
    const unsigned code = unsigned(leaf->code);
    for (int bit = 0; bit < leaf->level; ++bit) {
      HuffmanNode16*& child = ((code >> bit) & 1) ? node->right : node->left;
      if (!child) {
        if (bit == leaf->level - 1) {
          child = leaf;
        } else {
          child = takePoolNode();
          child->level = -1;
        }
      }
      node = child;
    }
  }
  updateDepth(m_root, 0);
  buildDecodeTable();
  return position;
}

// The next node of the pool. Codes that leave much of the code space unused need more
// inner nodes than the pool holds; such a table is refused.
Huffman16::HuffmanNode16* Huffman16::takePoolNode() {
  if (m_poolUsed >= m_pool.size()) {
    throwCorrupted(Format("Huffman data corrupted: the code tree needs more than {0} nodes",
                          double(m_pool.size())));
  }
  return &m_pool[m_poolUsed++];
}

// The number of code bits of the values, -1 when one of them has no code. The count must
// fit the format's u32 bit count.
long long Huffman16::codeBits(const unsigned short* values, int count) {
  if (m_valueTable.size() == 0) {
    getLinearTableByValue(m_leaves, m_valueTable);
  }
  long long bits = 0;
  for (int i = 0; i < count; ++i) {
    const HuffmanNode16* leaf = m_valueTable[values[i]];
    if (!leaf) {
      return -1;
    }
    bits += leaf->level;
  }
  if (bits > 0xFFFFFFFFLL) {
    throwError(
        Exception(Format("Huffman data of {0} bits exceeds the 32-bit bit count", double(bits))));
  }
  return bits;
}

bool Huffman16::encode(const unsigned short* values, int count, Array<unsigned char>* out) {
  const long long bits = codeBits(values, count);
  if (bits < 0) {
    return false;
  }
  int position = out->size();
  out->resize(int(position + (bits + 7) / 8), 0);
  unsigned char* bytes = out->data();
  uint64_t pending = 0;
  int pendingBits = 0;
  for (int i = 0; i < count; ++i) {
    const HuffmanNode16* leaf = m_valueTable[values[i]];
    const uint64_t mask = (uint64_t(1) << leaf->level) - 1;
    pending |= (uint64_t(unsigned(leaf->code)) & mask) << pendingBits;
    pendingBits += leaf->level;
    while (pendingBits >= 8) {
      bytes[position++] = (unsigned char)(pending & 0xFF);
      pending >>= 8;
      pendingBits -= 8;
    }
  }
  if (pendingBits > 0) {
    bytes[position] = (unsigned char)(pending & 0xFF);
  }
  return true;
}

void Huffman16::decode(const unsigned char* bits, int bitCount, Array<unsigned short>* out,
                       int firstBit) {
  decodeAll(bits, bitCount, firstBit, out);
}

int Huffman16::decode(const unsigned char* bits, int bitCount, unsigned short* out, int outCount,
                      int firstBit) {
  long long position = firstBit;
  return int(decodeBits(bits, bitCount, &position, out, outCount));
}

// Appends the symbols of the bits from position on, growing out a chunk at a time.
void Huffman16::decodeAll(const unsigned char* bits, long long bitCount, long long position,
                          Array<unsigned short>* out) const {
  int written;
  do {
    const int used = out->size();
    out->resize(used + DECODE_CHUNK, 0);
    written = int(decodeBits(bits, bitCount, &position, out->data() + used, DECODE_CHUNK));
    out->resize(used + written, 0);
  } while (written == DECODE_CHUNK);
}

// Decodes from *bitPosition, emitting a symbol at each leaf, until the bits end or outCount
// symbols are written; *bitPosition is left after the last complete code. The first bits
// of a code are looked up in the decode table and the rest walk the tree one bit at a
// time; near the end of the data every bit is walked and checked.
long long Huffman16::decodeBits(const unsigned char* bits, long long bitCount,
                                long long* bitPosition, unsigned short* out, int outCount) const {
  long long position = *bitPosition < 0 ? 0 : *bitPosition;
  if (position >= bitCount || outCount <= 0) {
    return 0;
  }
  if (!m_root) {
    throwCorrupted(Format("Huffman data corrupted: no code table"));
  }
  const long long byteCount = (bitCount + 7) >> 3;
  const uint64_t tableMask = (uint64_t(1) << m_tableBits) - 1;
  int written = 0;
  while (written < outCount && position < bitCount) {
    const HuffmanNode16* node = m_root;
    long long next = position;
    if (position + MAX_CODE_LENGTH <= bitCount) {
      // A whole code (at most 32 bits) is present: no end-of-data checks needed.
      const uint64_t word = peekBits(bits, byteCount, position);
      const DecodeEntry& entry = m_decodeTable[int(word & tableMask)];
      int used = 0;
      if (entry.node) {
        node = entry.node;
        used = entry.bits;
      }
      while (node && node->value < 0) {
        node = ((word >> used) & 1) ? node->right : node->left;
        ++used;
      }
      next += used;
    } else {
      while (node && node->value < 0) {
        if (next >= bitCount) {
          // The bits end inside a code: that code produces nothing.
          *bitPosition = position;
          return written;
        }
        node = ((bits[next >> 3] >> (next & 7)) & 1) ? node->right : node->left;
        ++next;
      }
    }
    if (!node) {
      throwCorrupted(
          Format("Huffman data corrupted: no code for the bits at {0}", double(position)));
    }
    out[written++] = (unsigned short)node->value;
    position = next;
  }
  *bitPosition = position;
  return written;
}

// The stream bits from position on, bit 0 of the result first; bytes beyond byteCount are
// not read (their bits come out 0).
uint64_t Huffman16::peekBits(const unsigned char* bits, long long byteCount, long long position) {
  const long long first = position >> 3;
  const long long available = byteCount - first < 8 ? byteCount - first : 8;
  uint64_t word = 0;
  for (int i = 0; i < available; ++i) {
    word |= uint64_t(bits[first + i]) << (8 * i);
  }
  return word >> (position & 7);
}

// For every pattern of the next m_tableBits stream bits: the leaf it ends in with the code
// length, or the node it reaches after all of them, or null where it leaves the tree.
void Huffman16::buildDecodeTable() {
  const int depth = m_root->height - 1;
  m_tableBits = depth < 1 ? 1 : (depth < DECODE_TABLE_BITS ? depth : DECODE_TABLE_BITS);
  const int patterns = 1 << m_tableBits;
  m_decodeTable.resize(patterns, DecodeEntry());
  for (int pattern = 0; pattern < patterns; ++pattern) {
    const HuffmanNode16* node = m_root;
    int used = 0;
    while (node && node->value < 0 && used < m_tableBits) {
      node = ((pattern >> used) & 1) ? node->right : node->left;
      ++used;
    }
    m_decodeTable[pattern].node = node;
    m_decodeTable[pattern].bits = used;
  }
}

void Huffman16::increaseLevel(HuffmanNode16* node) {
  if (!node) {
    return;
  }
  ++node->level;
  increaseLevel(node->left);
  increaseLevel(node->right);
}

void Huffman16::updateDepth(HuffmanNode16* node, int depth) {
  if (!node) {
    return;
  }
  node->level = depth;
  updateDepth(node->left, depth + 1);
  updateDepth(node->right, depth + 1);
  int height = 0;
  if (node->left) {
    node->left->parent = node;
    height = node->left->height;
  }
  if (node->right) {
    node->right->parent = node;
    height = std::max(height, node->right->height);
  }
  node->height = height + 1;
}

void Huffman16::getLeafNodes(HuffmanNode16* root, Array<HuffmanNode16*>& leaves) {
  leaves.clear();
  getLeafNodesR(root, leaves);
}

void Huffman16::getLeafNodesR(HuffmanNode16* node, Array<HuffmanNode16*>& leaves) {
  if (!node) {
    return;
  }
  if (node->value >= 0) {
    leaves.add(node);
  }
  getLeafNodesR(node->left, leaves);
  getLeafNodesR(node->right, leaves);
}

// Sorts the leaves by (length, value) and numbers them: each code is the previous one plus
// 1, shifted left where the length grows. Codes are stored reversed so that bit 0 is sent
// first.
void Huffman16::assignCodes(Array<HuffmanNode16*>& leaves) {
  for (int i = 0; i < leaves.size(); ++i) {
    leaves[i]->sortKey = leaves[i]->level * SYMBOLS + leaves[i]->value;
  }
  std::sort(leaves.begin(), leaves.end(), HuffmanNodeSorter16());
  uint64_t number = 0;
  for (int i = 0; i < leaves.size(); ++i) {
    if (i == 0) {
      number = 0;
    } else {
      ++number;
      if (leaves[i]->level > leaves[i - 1]->level) {
        number <<= leaves[i]->level - leaves[i - 1]->level;
      }
    }
    leaves[i]->code = int(reverseBits(unsigned(number), leaves[i]->level));
  }
}

int Huffman16::getLevelCounts(Array<HuffmanNode16*>& leaves, Array<int>& levelCounts) {
  levelCounts.clear();
  int levels = 0;
  for (int i = 0; i < leaves.size(); ++i) {
    const int level = leaves[i]->level;
    if (level >= levelCounts.size()) {
      levelCounts.resize(level + 1, 0);
    }
    if (levelCounts[level]++ == 0) {
      ++levels;
    }
  }
  return levels;
}

void Huffman16::getLinearTableByValue(const Array<HuffmanNode16*>& leaves,
                                      Array<HuffmanNode16*>& table) {
  table.clear();
  table.resize(SYMBOLS, nullptr);
  for (int i = 0; i < leaves.size(); ++i) {
    table[leaves[i]->value] = leaves[i];
  }
}

unsigned Huffman16::reverseBits(unsigned value, int bits) {
  unsigned reversed = 0;
  for (int i = 0; i < bits; ++i) {
    reversed = (reversed << 1) | ((value >> i) & 1);
  }
  return reversed;
}

void Huffman16::getBitString(unsigned code, int length, char* out) {
  for (int i = 0; i < length; ++i) {
    out[i] = ((code >> (length - 1 - i)) & 1) ? '1' : '0';
  }
  out[length] = 0;
}

void Huffman16::writeInt32(Array<unsigned char>* out, unsigned value) {
  for (int i = 0; i < 4; ++i) {
    out->add((unsigned char)((value >> (8 * i)) & 0xFF));
  }
}

void Huffman16::printTree(const HuffmanNode16* node) {
  if (!node) {
    return;
  }
  char bits[MAX_CODE_LENGTH + 1];
  const int length = std::min(std::max(node->level, 0), int(MAX_CODE_LENGTH));
  getBitString(unsigned(node->code), length, bits);
  for (int i = 0; i < node->level; ++i) {
    Debug::printf("    ");
  }
  Debug::printf("0x%x, count %d (code=%s)\n", node->value, node->count, bits);
  printTree(node->left);
  printTree(node->right);
}

void Huffman16::printCodes(const Array<HuffmanNode16*>& leaves) {
  char bits[MAX_CODE_LENGTH + 1];
  for (int i = 0; i < leaves.size(); ++i) {
    const HuffmanNode16* leaf = leaves[i];
    if (leaf) {
      getBitString(unsigned(leaf->code), std::min(leaf->level, int(MAX_CODE_LENGTH)), bits);
      Debug::printf("value=0x%4x | count=%d | level=%d | code=%8s\n", leaf->value, leaf->count,
                    leaf->level, bits);
    }
  }
}

}  // namespace lang
