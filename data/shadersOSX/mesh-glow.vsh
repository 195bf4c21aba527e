// The glow pass of a mesh: its glow colour GLOWC, unlit, so that only what should glow
// reaches the glow buffer (GLOWC is zero, no glow, until a material sets it).
#include "mesh-position.glsl"

uniform vec4 GLOWC;
varying vec4 colour;

void main()
{
	colour = GLOWC;
	gl_Position = TOTALTM * objectPosition();
}
