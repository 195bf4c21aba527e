#pragma once

// One silent recording in progress: its handle and its bytes.

#include "lang/Array.h"
#include "lang/Object.h"

namespace audio {

class RecordInfo : public lang::Object {
 public:
  RecordInfo() : handle(-1) {}

  int handle;
  lang::Array<char> data;
};

}  // namespace audio
