#version 120
priority = 0;
technique Default
{
	pass P0
	{
		EnableCulling = FALSE;
		EnableDepthTest = TRUE;
		EnableDepthMask = TRUE;
		DepthFunc = LEQUAL;
		EnableBlending = FALSE;
		VertexShader = mesh-lit.vsh;
		PixelShader = vertexcolor.fsh;
	}
}
technique GLOW
{
	pass P0
	{
		EnableCulling = FALSE;
		EnableDepthTest = TRUE;
		EnableDepthMask = TRUE;
		DepthFunc = LEQUAL;
		EnableBlending = FALSE;
		VertexShader = mesh-glow.vsh;
		PixelShader = vertexcolor.fsh;
	}
}
