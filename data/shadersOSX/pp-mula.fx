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
		BlendFuncSrc = DST_COLOR;
		BlendFuncDst = ZERO;
		VertexShader = pp-quad.vsh;
		PixelShader = pp-texture.fsh;
	}
}
