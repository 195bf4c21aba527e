// A texture blended as straight alpha, faded by the render state's alpha.
uniform sampler2D BASEMAP;
uniform float ALPHA_FACTOR;
varying vec2 uv;

void main()
{
	vec4 texel = texture2D(BASEMAP, uv);
	gl_FragColor = vec4(texel.rgb, texel.a * ALPHA_FACTOR);
}
