/*
 * Defines the abstract OS interface's empty constructor and virtual destructor.
 */
#include "framework/OSInterface.h"

namespace framework {

OSInterface::OSInterface() {}

OSInterface::~OSInterface() {}

}  // namespace framework
