-- world: bare
-- A compound body whose polygon part had a denormal density: its convex pieces reached
-- Box2D without the mass check, which aborted summing the body's inertia.
_G.pcall(createCompoundBodyFromTable, {name='k', x=0, y=0, angle=0, material={density=1e-45, friction=0.5, restitution=0.1}, children={{x=0, y=0, angle=0, blockData={type='polygon', sprite=''}, worldVertices={{0,0},{10,0},{0,10}}}}})
--frame
