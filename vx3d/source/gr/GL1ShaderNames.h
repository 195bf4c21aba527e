#pragma once

// The shaders the fixed-function back end (gr/gl1) has, by name. It cannot read shader
// files, so a material made for it must name one of these: the back end makes one
// template per name, in this order, and our scene writer checks materials against the
// list and prints it. The list lives here rather than in the back end so that tools which
// do not link OpenGL can read it.

namespace gr {

inline constexpr const char* GL1_SHADER_NAMES[] = {
    "unlit-plain",       "unlit-tex",   "unlit-tex-alpha", "diff-plain",           "diff-tex",
    "diff-tex-alpha",    "sprite",      "sprite-alpha",    "sprite-straightalpha", "sprite-plain",
    "sprite-alphaplain", "lines-debug",
};

}  // namespace gr
