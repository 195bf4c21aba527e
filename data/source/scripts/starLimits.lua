-- Limits of the minimal game, read into the table "starTable".
secondsPerCycle = 20
