// Textured quadrilaterals in screen space: their positions come with w = 0, so the
// shader supplies w = 1 itself.
attribute vec4 DT_POSITION;
attribute vec2 DT_TEX0;
uniform mat4 PROJTM;
varying vec2 uv;

void main()
{
	uv = DT_TEX0;
	gl_Position = PROJTM * vec4(DT_POSITION.xyz, 1.0);
}
