-- Names the minimal game adds to the game object before its main script compiles.
gameTitle = "Minimal game"
