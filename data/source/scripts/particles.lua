-- Particle types (world units, seconds, degrees).
particles = {
  impact = { sprites = { "SPARK" }, minVel = 40, maxVel = 160, lifeTime = 0.5,
             minAngleEmitter = 0, maxAngleEmitter = 360, minScaleBegin = 1, maxScaleBegin = 1.6,
             minScaleEnd = 0.2, maxScaleEnd = 0.4 },
  debris = { sprites = { "DEBRIS", "SPARK" }, minVel = 60, maxVel = 220, lifeTime = 0.9,
             minAngleEmitter = 0, maxAngleEmitter = 360, minAngleVel = -6, maxAngleVel = 6,
             minScaleBegin = 1, maxScaleBegin = 2, minScaleEnd = 0.1, maxScaleEnd = 0.3,
             emitAreaScaleX = 1, emitAreaScaleY = 1 },
}
