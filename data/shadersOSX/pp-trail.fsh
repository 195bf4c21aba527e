// This frame's blurred glow (BASEMAP1) over what is left of the last frame's trail
// (BASEMAP2), which fades by a quarter each frame.
uniform sampler2D BASEMAP1;
uniform sampler2D BASEMAP2;
varying vec2 uv;

const float keep = 0.75;

void main()
{
	gl_FragColor = max(texture2D(BASEMAP1, uv), texture2D(BASEMAP2, uv) * keep);
}
