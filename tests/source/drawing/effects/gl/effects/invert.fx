#version 120
technique Default
{
	pass P0
	{
		EnableCulling = FALSE;
		EnableDepthTest = FALSE;
		EnableDepthMask = FALSE;
		EnableBlending = FALSE;
		VertexShader = invert.vsh;
		PixelShader = invert.fsh;
	}
}
