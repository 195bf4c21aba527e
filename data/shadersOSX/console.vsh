// Console text and images: positions come in target pixels (x right, y down) with the
// reciprocal w in the fourth component; SCREEN holds the target's width and height in
// pixels, which whoever draws the console sets on its shader.
attribute vec4 DT_POSITIONT;
attribute vec4 DT_DIFFUSE;
attribute vec2 DT_TEX0;
uniform vec4 SCREEN;
varying vec4 colour;
varying vec2 uv;

void main()
{
	colour = DT_DIFFUSE;
	uv = DT_TEX0;
	vec2 clip = DT_POSITIONT.xy / max(SCREEN.xy, vec2(1.0)) * 2.0 - 1.0;
	gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
}
