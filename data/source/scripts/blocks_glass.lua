-- Glass blocks: light and brittle.
glass = {
  { definition = "GLASS_BOX", type = "box", sprite = "BLOCK_GLASS", width = 40, height = 40,
    material = "glass", strength = 5, defence = 1, damageFactors = "block", zOrder = 20 },
}
