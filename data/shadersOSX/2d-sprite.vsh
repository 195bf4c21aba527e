#include "2d-position.glsl"

attribute vec2 DT_TEX0;
varying vec2 uv;

void main()
{
	uv = DT_TEX0;
	gl_Position = projectedPosition();
}
