#include "2d-position.glsl"

attribute vec4 DT_DIFFUSE;
varying vec4 colour;

void main()
{
	colour = DT_DIFFUSE;
	gl_Position = projectedPosition();
}
