-- World attributes applied at every level load.
defaultGravityForceMultiplier = 2
simulationIterations = 60
simulationTimeStepMultiplier = 1
simulationStorePointsSampler = 3
-- One aiming dot per stored point: spawn time × speed = 1 curve segment.
simulationAimSpawnTime = 0.5
simulationAimSpeed = 2
