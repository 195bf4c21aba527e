// Positions arrive in the logical clip space of the 2D batcher; the projection turns
// them with the display orientation.
attribute vec4 DT_POSITION;
uniform mat4 PROJTM;

vec4 projectedPosition()
{
	return PROJTM * DT_POSITION;
}
