-- Level 1: one planet with a tower on top and two blocks on its near side.
-- Positions are world units (pixels at zoom 1); the quib starts at quibStart.
theme = "space"
quibStart = { x = 120, y = 340 }
world = {
  planet = { definition = "PLANET_BIG", x = 540, y = 340 },
  nearGlass = { definition = "GLASS_BOX", x = 388, y = 340 },
  nearWood = { definition = "WOOD_BOX", x = 429, y = 340 },
  towerWood = { definition = "WOOD_BOX", x = 540, y = 229 },
  towerStone = { definition = "STONE_BOX", x = 540, y = 188 },
  towerGlass = { definition = "GLASS_BOX", x = 540, y = 147 },
}
