#include "2d-position.glsl"

attribute vec2 DT_TEX0;
attribute vec2 DT_TEX1;
varying vec2 uv;
varying vec2 maskUV;

void main()
{
	uv = DT_TEX0;
	maskUV = DT_TEX1;
	gl_Position = projectedPosition();
}
