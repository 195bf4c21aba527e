-- Names the demo game adds to the game object before its main script compiles.
gameTitle = "Demo"
-- The levels in playing order (level names as loadLevel takes them).
levelList = { "levels/level1", "levels/level2" }
