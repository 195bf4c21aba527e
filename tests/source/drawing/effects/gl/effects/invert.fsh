// The test effect of the compositor: every colour inverted.
uniform sampler2D BASEMAP;
varying vec2 uv;

void main()
{
	gl_FragColor = vec4(1.0 - texture2D(BASEMAP, uv).rgb, 1.0);
}
