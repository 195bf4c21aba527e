// A mesh vertex's object-space position: stored positions are scaled and offset by the
// primitive's scale-bias (position = stored * SCALEBIAS.x + SCALEBIAS.yzw).
attribute vec4 DT_POSITION;
uniform vec4 SCALEBIAS;
uniform mat4 TOTALTM;
uniform mat4 WORLDTM;

vec4 objectPosition()
{
	return vec4(DT_POSITION.xyz * SCALEBIAS.x + SCALEBIAS.yzw, 1.0);
}
