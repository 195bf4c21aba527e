// A texture cut out by a mask: the colour is the texture's, the alpha the texture's times
// the mask's, blended as straight alpha.
uniform sampler2D BASEMAP;
uniform sampler2D BASEMAP1;
uniform float ALPHA_FACTOR;
varying vec2 uv;
varying vec2 maskUV;

void main()
{
	vec4 texel = texture2D(BASEMAP, uv);
	float mask = texture2D(BASEMAP1, maskUV).a;
	gl_FragColor = vec4(texel.rgb, texel.a * mask * ALPHA_FACTOR);
}
