-- Limits of the demo game, read into the table "starTable" before the main script compiles.
shotsPerLevel = 3
-- Longest flight of one quib, in seconds, before the next quib is readied.
longestFlight = 7
-- Seconds between clearing a level and starting the next one.
levelPause = 2
