#pragma once

// lang::throwError is declared with lang::Throwable.
#include "lang/Throwable.h"
