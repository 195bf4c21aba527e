#pragma once

// The scene harness's second input form, which lets a small input reach the count limits
// of scene files (65,535 indices or vertices, 100,000 lines, 1,000,000 user properties),
// far past the sizes libFuzzer mutates: the tag "hgrx", then three big-endian u32
// (offset, length and copies), then a scene file in which the bytes from offset to
// offset + length stand for that many copies of themselves. seedgen writes seeds near
// every count limit in this form; the harness expands them before loading. Scene files
// start with "hgrf", so no plain scene is read as this form.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vxfuzz {

constexpr size_t SCALED_HEADER_BYTES = 16;
// An expanded file stays within this size: the copies that do not fit are left out.
constexpr size_t MAX_SCALED_BYTES = size_t(8) << 20;

inline uint32_t readU32be(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// False when the input is not in the scaled form; else the expanded file in scene.
inline bool expandScaledRecord(const uint8_t* data, size_t size, std::vector<uint8_t>* scene) {
  if (size < SCALED_HEADER_BYTES || std::memcmp(data, "hgrx", 4) != 0) {
    return false;
  }
  const uint8_t* file = data + SCALED_HEADER_BYTES;
  const size_t fileSize = size - SCALED_HEADER_BYTES;
  const size_t offset = std::min<size_t>(readU32be(data + 4), fileSize);
  const size_t length = std::min<size_t>(readU32be(data + 8), fileSize - offset);
  size_t copies = readU32be(data + 12);
  const size_t rest = fileSize - length;
  const size_t room = rest < MAX_SCALED_BYTES ? MAX_SCALED_BYTES - rest : 0;
  if (length > 0) {
    copies = std::min(copies, room / length);
  }
  scene->clear();
  scene->reserve(rest + length * copies);
  scene->insert(scene->end(), file, file + offset);
  for (size_t i = 0; length > 0 && i < copies; ++i) {
    scene->insert(scene->end(), file + offset, file + offset + length);
  }
  scene->insert(scene->end(), file + offset + length, file + fileSize);
  return true;
}

// The scaled form of a scene file whose bytes from offset to offset + length stand for
// copies of themselves.
inline std::vector<uint8_t> scaledRecord(const std::vector<uint8_t>& scene, size_t offset,
                                         size_t length, uint32_t copies) {
  std::vector<uint8_t> input = {'h', 'g', 'r', 'x'};
  for (const uint32_t value : {uint32_t(offset), uint32_t(length), copies}) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      input.push_back(uint8_t(value >> shift));
    }
  }
  input.insert(input.end(), scene.begin(), scene.end());
  return input;
}

}  // namespace vxfuzz
