-- Planets: static circles the blocks rest on, each with its gravity field.
planets = {
  { definition = "PLANET_BIG", type = "circle", sprite = "PLANET", radius = 90,
    material = "immovable", damageFactors = "planet", zOrder = 10,
    field = { radius = 300, minForce = 0, maxForce = 160 } },
  { definition = "PLANET_SMALL", type = "circle", sprite = "PLANET", radius = 60, scale = 0.6667,
    material = "immovable", damageFactors = "planet", zOrder = 10,
    field = { radius = 200, minForce = 0, maxForce = 110 } },
}
