-- Wooden blocks. Sizes are world units (pixels at zoom 1).
wood = {
  { definition = "WOOD_BOX", type = "box", sprite = "BLOCK_WOOD", width = 40, height = 40,
    material = "wood", strength = 10, defence = 1, damageFactors = "block", zOrder = 20 },
  { definition = "WOOD_PLANK", type = "box", sprite = "PLANK_WOOD", width = 80, height = 20,
    material = "wood", strength = 8, defence = 1, damageFactors = "block", zOrder = 20 },
}
