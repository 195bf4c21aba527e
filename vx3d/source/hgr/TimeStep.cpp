/*
 * Enforces the scene library's step rule by throwing before the caller has changed any state.
 */
#include "hgr/TimeStep.h"

#include "lang/Exception.h"
#include "lang/Float.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace hgr {

void checkTimeStep(float dt, const char* kind, const lang::String& name) {
  // Written so that NaN fails both comparisons.
  if (!(dt >= 0.f && dt <= lang::Float::MAX_VALUE)) {
    // Infinity is above MAX_VALUE and so fails as well; the message carries the refused value
    // itself.
    lang::throwError(lang::Exception(
        lang::Format("Invalid time step {0} for {1} \"{2}\": it must be a finite number of "
                     "seconds, 0 or more",
                     dt, kind, name)));
  }
}

}  // namespace hgr
