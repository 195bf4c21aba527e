#version 120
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
		VertexShader = lines.vsh;
		PixelShader = vertexcolor.fsh;
	}
}
