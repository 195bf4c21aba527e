#pragma once

// The one place that runs a shader's passes: begin, then for each pass beginPass, the
// draw, endPass, and finally end. Every drawing that goes through a shader's passes
// calls drawPasses, so that a draw that throws never leaves a pass or a shader open
// (an open pass keeps its program and render state current for whatever draws next).

#include "gr/Shader.h"

namespace gr {

// Ends what a failed drawPasses left open: the pass when inPass, then the shader. A
// failure of these ends is dropped, so that the first failure is the one that passes on.
void abandonPasses(Shader* shader, bool inPass);

// Runs the shader's passes. setUp() runs once after begin and before the first pass,
// only when the shader has passes: begin flushes the 2D batcher, which may draw with the
// same shader or from the same pool of dynamic primitives, so values the pending batch
// must not see are set there and pooled primitives are taken there. draw() runs inside
// each pass.
//
// A throw from setUp, beginPass or draw ends the pass begun (if any) and the shader, then
// passes on; a throw from endPass ends the shader, then passes on.
template <class SetUp, class Draw>
void drawPasses(Shader* shader, SetUp&& setUp, Draw&& draw) {
  const int passes = shader->begin();
  bool inPass = false;
  try {
    if (passes > 0) {
      setUp();
    }
    for (int pass = 0; pass < passes; ++pass) {
      inPass = true;
      shader->beginPass(pass);
      draw();
      inPass = false;
      shader->endPass();
    }
  } catch (...) {
    abandonPasses(shader, inPass);
    throw;
  }
  shader->end();
}

template <class Draw>
void drawPasses(Shader* shader, Draw&& draw) {
  drawPasses(
      shader, [] {}, draw);
}

}  // namespace gr
