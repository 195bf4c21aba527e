#version 120
priority = 0;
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
		VertexShader = console.vsh;
		PixelShader = textured-vertexcolor.fsh;
	}
}
