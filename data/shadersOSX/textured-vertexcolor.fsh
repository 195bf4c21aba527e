// The texture times the vertex colour, alpha included.
uniform sampler2D BASEMAP;
varying vec4 colour;
varying vec2 uv;

void main()
{
	gl_FragColor = texture2D(BASEMAP, uv) * colour;
}
