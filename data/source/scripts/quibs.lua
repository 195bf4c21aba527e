-- The quib the player launches.
quibs = {
  { definition = "QUIB_RED", type = "circle", sprite = "QUIB", radius = 12,
    material = "quib", damageFactors = "quib", zOrder = 40 },
}
