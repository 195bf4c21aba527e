-- Damage-factor sets: how hard an object of this set hits each material, and how much of
-- its speed a quib keeps after breaking through a block of that material.
quib = {
  damageMultiplier = { wood = 1.5, stone = 0.7, glass = 3.0 },
  velocityMultiplier = { wood = 0.6, stone = 0.3, glass = 0.9 },
}
block = {
  damageMultiplier = { wood = 1.0, stone = 0.5, glass = 2.0, immovable = 0.2 },
  velocityMultiplier = {},
}
planet = {
  damageMultiplier = { wood = 0.1, stone = 0.05, glass = 0.2 },
  velocityMultiplier = {},
}
