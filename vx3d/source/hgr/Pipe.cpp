#include "hgr/Pipe.h"

#include "hgr/PipeSetup.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "math/float4.h"

namespace hgr {

Pipe::Pipe(PipeSetup* setup) : m_setup(setup) {
  // Every draw reads the setup's lists.
  if (!setup) {
    lang::throwError(lang::Exception(lang::Format("Cannot make a pipe without a pipe setup")));
  }
}

Pipe::~Pipe() {}

}  // namespace hgr
