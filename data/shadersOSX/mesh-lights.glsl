// Diffuse light of up to eight point lights at a world position: the scene sets each
// light's world position and colour (LIGHTP0..7, LIGHTC0..7); a slot never set has colour
// zero and adds nothing.
uniform vec4 LIGHTP0;
uniform vec4 LIGHTP1;
uniform vec4 LIGHTP2;
uniform vec4 LIGHTP3;
uniform vec4 LIGHTP4;
uniform vec4 LIGHTP5;
uniform vec4 LIGHTP6;
uniform vec4 LIGHTP7;
uniform vec4 LIGHTC0;
uniform vec4 LIGHTC1;
uniform vec4 LIGHTC2;
uniform vec4 LIGHTC3;
uniform vec4 LIGHTC4;
uniform vec4 LIGHTC5;
uniform vec4 LIGHTC6;
uniform vec4 LIGHTC7;

vec3 pointLight(vec3 position, vec3 normal, vec4 lightPosition, vec4 lightColour)
{
	vec3 toLight = lightPosition.xyz - position;
	float distanceSquared = dot(toLight, toLight);
	if (distanceSquared < 1e-12)
		return vec3(0.0);
	return lightColour.rgb * max(dot(normal, toLight * inversesqrt(distanceSquared)), 0.0);
}

vec3 diffuseLight(vec3 position, vec3 normal)
{
	return pointLight(position, normal, LIGHTP0, LIGHTC0) +
		pointLight(position, normal, LIGHTP1, LIGHTC1) +
		pointLight(position, normal, LIGHTP2, LIGHTC2) +
		pointLight(position, normal, LIGHTP3, LIGHTC3) +
		pointLight(position, normal, LIGHTP4, LIGHTC4) +
		pointLight(position, normal, LIGHTP5, LIGHTC5) +
		pointLight(position, normal, LIGHTP6, LIGHTC6) +
		pointLight(position, normal, LIGHTP7, LIGHTC7);
}
