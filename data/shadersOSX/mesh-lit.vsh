// Lit meshes: diffuse colour DIFFUSEC lit per vertex by the eight light slots over the
// ambient colour AMBIENTC, then faded into the fog colour by view depth. FOG_RANGE is
// (start, end, 1 / (end - start), 0) and FOG_COLOR (red, green, blue, 1) with fog on;
// both are zero without fog, which leaves the colour as lit.
#include "mesh-position.glsl"
#include "mesh-lights.glsl"

attribute vec3 DT_NORMAL;
uniform mat4 VIEWTM;
uniform vec4 DIFFUSEC;
uniform vec4 AMBIENTC;
uniform vec4 FOG_RANGE;
uniform vec4 FOG_COLOR;
varying vec4 colour;

void main()
{
	vec4 object = objectPosition();
	vec3 world = (WORLDTM * object).xyz;
	vec3 normal = normalize(mat3(WORLDTM) * DT_NORMAL);
	vec3 lit = DIFFUSEC.rgb * (AMBIENTC.rgb + diffuseLight(world, normal));
	float depth = (VIEWTM * vec4(world, 1.0)).z;
	float fog = clamp((depth - FOG_RANGE.x) * FOG_RANGE.z, 0.0, 1.0) * FOG_COLOR.w;
	colour = vec4(mix(lit, FOG_COLOR.rgb, fog), DIFFUSEC.a);
	gl_Position = TOTALTM * object;
}
