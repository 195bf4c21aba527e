// The texture as it is; the pass's blending decides what it does to the target.
uniform sampler2D BASEMAP;
varying vec2 uv;

void main()
{
	gl_FragColor = texture2D(BASEMAP, uv);
}
