#pragma once

// Word wrap of a text's UTF-16 code units to a pixel width. Lines break at line feeds,
// after hyphens and at spaces and zero-width spaces; spaces at a wrap point are dropped,
// spaces after a line feed stay. A word wider than the line is cut after the longest
// prefix that fits, and every line takes at least one character (a line feed aside), so
// the wrap ends even when a single character is wider than the width or the width is 0
// or less.
//
// Widths add up as a bitmap font's do: unitWidth(i) is the pixel width of unit i alone and
// spacing the pixels between two neighbouring units (the font's tracking), so a range is
// as wide as its units plus one spacing between each two (0 when empty), clamped to the
// int range as the font clamps it. Each unit is measured once and the wrap only moves
// forward, so it takes time linear in the text's length, however long a word is.

#include <climits>
#include <cstdint>
#include <vector>

namespace textwrap {

struct Line {
  int first;
  int count;
  int width;
};

struct Result {
  std::vector<Line> lines;
  int widest = 0;
};

const unsigned short LINE_FEED = 0x0A;
const unsigned short SPACE = 0x20;
const unsigned short HYPHEN = 0x2D;
const unsigned short ZERO_WIDTH_SPACE = 0x200B;

inline bool isBreak(unsigned short unit) {
  return unit == LINE_FEED || unit == SPACE || unit == HYPHEN || unit == ZERO_WIDTH_SPACE;
}

template <class UnitWidth>
Result wrap(const unsigned short* units, int length, float width, UnitWidth&& unitWidth,
            int spacing) {
  // sums[i]: the units before i, each with one spacing.
  std::vector<int64_t> sums(size_t(length > 0 ? length : 0) + 1, 0);
  for (int i = 0; i < length; ++i) {
    sums[size_t(i) + 1] = sums[size_t(i)] + unitWidth(i) + spacing;
  }
  auto widthOf = [&](int first, int end) {
    if (end <= first) {
      return 0;
    }
    const int64_t w = sums[size_t(end)] - sums[size_t(first)] - spacing;
    return int(w < INT_MIN ? INT_MIN : w > INT_MAX ? INT_MAX : w);
  };
  // The end of the word that starts at or runs through pos, found once per word: a word
  // cut over many lines is not scanned again for each of them.
  int scannedFrom = -1;
  int scannedEnd = -1;
  auto wordEnd = [&](int pos) {
    if (pos < scannedFrom || pos >= scannedEnd) {
      int e = pos;
      while (e < length && !isBreak(units[e])) {
        ++e;
      }
      scannedFrom = pos;
      scannedEnd = e;
    }
    return scannedEnd;
  };
  Result result;
  int pos = 0;
  while (pos < length) {
    const int lineStart = pos;
    int lineEnd = pos;
    int wordsOnLine = 0;
    for (;;) {
      if (pos >= length) {
        break;
      }
      int e = wordEnd(pos);
      if (e < length && units[e] == HYPHEN) {
        ++e;  // the hyphen stays with its word
      }
      if (float(widthOf(lineStart, e)) < width) {
        ++wordsOnLine;
        lineEnd = e;
        pos = e;
        if (pos < length && units[pos] == LINE_FEED) {
          break;
        }
        while (pos < length && (units[pos] == SPACE || units[pos] == ZERO_WIDTH_SPACE)) {
          ++pos;
        }
        continue;
      }
      if (wordsOnLine > 0) {
        break;  // pos stays at the word that did not fit
      }
      // The first word alone is too wide: cut it after the longest prefix that fits, but
      // take at least one character so that every line makes progress.
      int end = lineStart;
      while (end < e && float(widthOf(lineStart, end + 1)) < width) {
        ++end;
      }
      if (end == lineStart && units[lineStart] != LINE_FEED) {
        end = lineStart + 1;
      }
      lineEnd = end;
      pos = end;
      break;
    }
    const int lineWidth = widthOf(lineStart, lineEnd);
    result.lines.push_back(Line{lineStart, lineEnd - lineStart, lineWidth});
    if (lineWidth > result.widest) {
      result.widest = lineWidth;
    }
    if (pos < length && units[pos] == LINE_FEED) {
      ++pos;
    }
  }
  return result;
}

}  // namespace textwrap
