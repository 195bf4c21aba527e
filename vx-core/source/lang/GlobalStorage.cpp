/*
 * Defines the one process-wide GlobalStorage record that libraries share.
 */
#include "lang/GlobalStorage.h"

namespace lang {

// The constexpr constructor makes this constant initialization, so every entry is null before any
// dynamic initializer runs.
GlobalStorage GlobalStorage::sm_instance;

}  // namespace lang
