-- World attributes applied at every level load.
defaultGravityForceMultiplier = 2
simulationIterations = 60
simulationTimeStepMultiplier = 1
simulationStorePointsSampler = 3
simulationAimSpawnTime = 0.08
simulationAimSpeed = 1
