#version 120
technique Default
{
	pass P0
	{
		EnableCulling = FALSE;
		EnableDepthTest = FALSE;
		EnableDepthMask = FALSE;
		EnableBlending = TRUE;
		BlendEquation = FUNC_ADD;
		BlendFuncSrc = SRC_ALPHA;
		BlendFuncDst = ONE_MINUS_SRC_ALPHA;
		VertexShader = 2d-sprite-straightalpha.vsh;
		PixelShader = 2d-sprite-straightalpha.fsh;
	}
}
