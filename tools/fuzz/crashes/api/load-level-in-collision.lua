-- world: demo
-- A level loaded from inside a collision callback freed the bodies of the contact that
-- Box2D was still reporting.
do local old = enterCollision enterCollision = function(a, b, ...) _G.pcall(loadLevel, "levels/level2", false) if old then return old(a, b, ...) end end end
_G.pcall(setVelocity, "nearGlass", 50, 0)
--frame
--frame
--frame
--frame
