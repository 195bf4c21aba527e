#version 120
priority = 1;
technique Default
{
	pass P0
	{
		EnableCulling = FALSE;
		EnableDepthTest = TRUE;
		EnableDepthMask = FALSE;
		DepthFunc = LEQUAL;
		EnableBlending = TRUE;
		BlendEquation = FUNC_ADD;
		BlendFuncSrc = SRC_ALPHA;
		BlendFuncDst = ONE_MINUS_SRC_ALPHA;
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
		EnableDepthMask = FALSE;
		DepthFunc = LEQUAL;
		EnableBlending = TRUE;
		BlendEquation = FUNC_ADD;
		BlendFuncSrc = SRC_ALPHA;
		BlendFuncDst = ONE_MINUS_SRC_ALPHA;
		VertexShader = mesh-glow.vsh;
		PixelShader = vertexcolor.fsh;
	}
}
