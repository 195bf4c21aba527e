#pragma once

namespace lang {

// Table of named profiling blocks for one frame: times and counts per block id and a
// frame total from which the per-block percentages are computed. The query functions
// number the named blocks 0, 1, 2 ... in ascending id order.
class Profile {
 public:
  static constexpr int MAX_BLOCKS = 256;
  static constexpr int NAME_SIZE = 16;

  static void init();
  // Hands out the next block id.
  static int id();
  // Names a block with at most 15 characters; ids outside the table are ignored.
  static void setName(int id, const char* name);
  static void beginFrame();
  static void endFrame();
  // Zeroes all times and counts; names and the id counter stay.
  static void reset();

  static int blocks();
  static int indexToId(int index);
  static const char* getName(int index);
  static int getCount(int index);
  static float getPercent(int index);

  static bool sm_init;
  static int sm_id;
  static int sm_time;
  static double sm_scale;
  static int sm_times[MAX_BLOCKS];
  static int sm_counts[MAX_BLOCKS];
  static char sm_names[MAX_BLOCKS][NAME_SIZE];
};

}  // namespace lang
