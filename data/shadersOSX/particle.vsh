// Particle quads: positions already projected to normalised device coordinates (x, y,
// depth, 1 / w), vertex colours red, green, blue, alpha. PROJTM is the identity the
// particle system sets, or a display rotation.
attribute vec4 DT_POSITION;
attribute vec4 DT_DIFFUSE;
attribute vec2 DT_TEX0;
uniform mat4 PROJTM;
varying vec4 colour;
varying vec2 uv;

void main()
{
	colour = DT_DIFFUSE;
	uv = DT_TEX0;
	gl_Position = PROJTM * vec4(DT_POSITION.xyz, 1.0);
}
