#include "hgr/Pipe.h"

#include "hgr/PipeSetup.h"

namespace hgr {

Pipe::Pipe(PipeSetup* setup) : m_setup(setup) {}

Pipe::~Pipe() {}

}  // namespace hgr
