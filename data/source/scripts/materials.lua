-- Materials of the demo's blocks: body settings per material name.
wood = { density = 1.0, friction = 0.8, restitution = 0.05 }
stone = { density = 2.5, friction = 0.9, restitution = 0.0 }
glass = { density = 0.8, friction = 0.4, restitution = 0.1 }
immovable = { density = 0, friction = 1.0, restitution = 0.0 }
quib = { density = 4.0, friction = 0.6, restitution = 0.2 }
