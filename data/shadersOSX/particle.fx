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
		BlendFuncDst = ONE;
		VertexShader = particle.vsh;
		PixelShader = textured-vertexcolor.fsh;
	}
}
