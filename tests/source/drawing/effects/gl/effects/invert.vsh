// The compositor's full-screen quad comes in clip space.
attribute vec4 DT_POSITION;
attribute vec2 DT_TEX0;
varying vec2 uv;

void main()
{
	uv = DT_TEX0;
	gl_Position = vec4(DT_POSITION.xyz, 1.0);
}
