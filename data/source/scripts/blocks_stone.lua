-- Stone blocks: heavy and hard to break.
stone = {
  { definition = "STONE_BOX", type = "box", sprite = "BLOCK_STONE", width = 40, height = 40,
    material = "stone", strength = 22, defence = 2, damageFactors = "block", zOrder = 20 },
}
