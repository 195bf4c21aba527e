#version 120
#define BLUR_VERTICAL
technique Default
{
	pass P0
	{
		EnableCulling = FALSE;
		EnableDepthTest = FALSE;
		EnableDepthMask = FALSE;
		EnableBlending = FALSE;
		VertexShader = pp-quad.vsh;
		PixelShader = pp-blur.fsh;
	}
}
