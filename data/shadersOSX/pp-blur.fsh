// A nine-tap Gaussian blur of BASEMAP along one axis (BLUR_HORIZONTAL or BLUR_VERTICAL),
// for the glow buffers of 256 x 256 texels.
uniform sampler2D BASEMAP;
varying vec2 uv;

#ifdef BLUR_HORIZONTAL
const vec2 texel = vec2(1.0 / 256.0, 0.0);
#else
const vec2 texel = vec2(0.0, 1.0 / 256.0);
#endif

void main()
{
	vec4 sum = texture2D(BASEMAP, uv) * 0.2270270;
	sum += (texture2D(BASEMAP, uv + texel * 1.3846154) + texture2D(BASEMAP, uv - texel * 1.3846154)) * 0.3162162;
	sum += (texture2D(BASEMAP, uv + texel * 3.2307692) + texture2D(BASEMAP, uv - texel * 3.2307692)) * 0.0702703;
	gl_FragColor = sum;
}
