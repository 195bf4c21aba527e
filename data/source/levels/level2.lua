-- Level 2: two planets whose fields overlap, with a tower, a shelf and blocks on both.
theme = "space"
gravityForceMultiplier = 2.5
quibStart = { x = 90, y = 200 }
world = {
  bigPlanet = { definition = "PLANET_BIG", x = 330, y = 400 },
  smallPlanet = { definition = "PLANET_SMALL", x = 640, y = 200 },
  baseLeft = { definition = "WOOD_BOX", x = 330, y = 289 },
  baseUpper = { definition = "WOOD_BOX", x = 330, y = 248 },
  shelf = { definition = "WOOD_PLANK", x = 330, y = 217 },
  shelfGlassLeft = { definition = "GLASS_BOX", x = 310, y = 186 },
  shelfGlassRight = { definition = "GLASS_BOX", x = 350, y = 186 },
  capStone = { definition = "STONE_BOX", x = 330, y = 145 },
  sideWood = { definition = "WOOD_BOX", x = 441, y = 400 },
  sideGlass = { definition = "GLASS_BOX", x = 482, y = 400 },
  farStone = { definition = "STONE_BOX", x = 559, y = 200 },
  farWood = { definition = "WOOD_BOX", x = 518, y = 200 },
  underGlass = { definition = "GLASS_BOX", x = 640, y = 281 },
  leftWood = { definition = "WOOD_BOX", x = 219, y = 400 },
  leftGlass = { definition = "GLASS_BOX", x = 178, y = 400 },
}
