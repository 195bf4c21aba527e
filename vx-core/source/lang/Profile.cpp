#include "lang/Profile.h"

#include <cstring>

namespace lang {

bool Profile::sm_init = false;
int Profile::sm_id = 0;
int Profile::sm_time = 0;
double Profile::sm_scale = 0.0;
int Profile::sm_times[MAX_BLOCKS] = {};
int Profile::sm_counts[MAX_BLOCKS] = {};
char Profile::sm_names[MAX_BLOCKS][NAME_SIZE] = {};

namespace {

// The id of the index-th named block, or -1.
int namedBlockId(int index) {
  if (index < 0) {
    return -1;
  }
  for (int id = 0; id < Profile::MAX_BLOCKS; ++id) {
    if (Profile::sm_names[id][0] != 0 && index-- == 0) {
      return id;
    }
  }
  return -1;
}

// Queries about a block that does not exist answer with block 0.
int idOrFirst(int index) {
  const int id = namedBlockId(index);
  return id < 0 ? 0 : id;
}

}  // namespace

void Profile::init() {
  sm_init = true;
}

int Profile::id() {
  return sm_id++;
}

void Profile::setName(int id, const char* name) {
  sm_init = true;
  if (id < 0 || id >= MAX_BLOCKS) {
    return;
  }
  std::strncpy(sm_names[id], name, NAME_SIZE - 1);
  sm_names[id][NAME_SIZE - 1] = 0;
}

void Profile::beginFrame() {
  sm_init = true;
  sm_time = 0;
}

void Profile::endFrame() {
  sm_init = true;
  // The recorder counts the frame total negatively; an empty frame has no percentages.
  sm_scale = sm_time == 0 ? 0.0 : 100.0 / -static_cast<double>(sm_time);
}

void Profile::reset() {
  std::memset(sm_times, 0, sizeof(sm_times));
  std::memset(sm_counts, 0, sizeof(sm_counts));
}

int Profile::blocks() {
  int count = 0;
  for (const auto& name : sm_names) {
    if (name[0] != 0) {
      ++count;
    }
  }
  return count;
}

int Profile::indexToId(int index) {
  return idOrFirst(index);
}

const char* Profile::getName(int index) {
  return sm_names[idOrFirst(index)];
}

int Profile::getCount(int index) {
  return sm_counts[idOrFirst(index)];
}

float Profile::getPercent(int index) {
  return static_cast<float>(sm_times[idOrFirst(index)] * sm_scale);
}

}  // namespace lang
