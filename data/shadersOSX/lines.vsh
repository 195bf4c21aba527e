// Line sets: positions in the line set's space, vertex colours red, green, blue, alpha.
attribute vec4 DT_POSITION;
attribute vec4 DT_DIFFUSE;
uniform mat4 TOTALTM;
varying vec4 colour;

void main()
{
	colour = DT_DIFFUSE;
	gl_Position = TOTALTM * vec4(DT_POSITION.xyz, 1.0);
}
