// hgr::Scene loading a scene file of arbitrary bytes (a file in memory, memfd, through
// its /proc/self/fd path) on a recording context, with a resource manager that makes
// every texture and shader in memory, then animating and measuring what loaded. Bad
// files must give an exception of the engine's family: no overread, no huge allocation
// from a small count, no hang on a parent cycle. An input in the scaled form of
// ScaledRecord.h is expanded first, so that small inputs reach the count limits.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ScaledRecord.h"
#include "hgr/ResourceManager.h"
#include "hgr/Scene.h"
#include "io/FileNotFoundException.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "support/gr/MemoryResources.h"
#include "support/gr/RecordingContext.h"
#include "surface/GraphicsException.h"

namespace {

// A particle file a scene names is one the harness does not have.
class MemoryResources : public vxtest::MemoryResources {
 public:
  using vxtest::MemoryResources::MemoryResources;
  hgr::ParticleSystem* getParticleSystem(const lang::String& name, const lang::String&,
                                         const lang::String&) override {
    lang::throwError(io::FileNotFoundException(lang::Format("No particle file {0}", name)));
  }
};

int g_file = -1;
std::string g_path;
vxtest::RecordingContext* g_context = nullptr;
MemoryResources* g_resources = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_file = memfd_create("vx-fuzz-scene", 0);
  if (g_file < 0) {
    std::abort();
  }
  g_path = "/proc/self/fd/" + std::to_string(g_file);
  g_context = new vxtest::RecordingContext(64, 64);
  g_context->setRecording(false);
  g_resources = new MemoryResources(g_context);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> expanded;
  if (vxfuzz::expandScaledRecord(data, size, &expanded)) {
    data = expanded.data();
    size = expanded.size();
  }
  if (ftruncate(g_file, 0) != 0 ||
      (size > 0 && pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size))) {
    std::abort();
  }
  vxfuzz::expectEngineErrorsOnly([&] {
    lang::Ptr<hgr::Scene> scene =
        new hgr::Scene(g_context, g_path.c_str(), g_resources, "t", "s", "p");
    scene->applyAnimations(0.75f, 0.1f);
    math::float3 low;
    math::float3 high;
    scene->getBoundBox(&low, &high);
  });
  return 0;
}
