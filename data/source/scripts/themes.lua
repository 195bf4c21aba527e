-- The demo's one theme: a starry sky behind the world and drifting dust in front of it.
space = {
  skyColor = { r = 10, g = 12, b = 34 },
  groundColor = { r = 20, g = 24, b = 46 },
  bgLayers = {
    { "sky", "BG_SKY", 0.2, 1, 0, bgLayer = true, scaleSpeed = 0 },
  },
  fgLayers = {
    { "dust", "FG_DUST", 1.3, 1, 0.4, offsetY = 0.93 },
  },
}
