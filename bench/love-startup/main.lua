-- The start-up peer of bench/demo_bench.cpp: a small game of its own, like the demo's
-- first frame (a sprite image made in code, a 22-pixel font, a physics world with a few
-- bodies, sprites and a line of text), that quits once its first frame is presented.
local image, font, world, bodies
local drawn = false

function love.load()
  local data = love.image.newImageData(64, 64)
  data:mapPixel(function(x, y)
    local dx, dy = x - 31.5, y - 31.5
    local a = (dx * dx + dy * dy) < 32 * 32 and 1 or 0
    return 0.2 * a, 0.47 * a, 0.78 * a, a
  end)
  image = love.graphics.newImage(data)
  font = love.graphics.newFont(22)
  world = love.physics.newWorld(0, 0, true)
  bodies = {}
  for i = 1, 15 do
    local body = love.physics.newBody(world, i * 40, 200, "dynamic")
    love.physics.newFixture(body, love.physics.newRectangleShape(2, 2), 1)
    bodies[i] = body
  end
end

function love.update(dt)
  if drawn then
    love.event.quit()
  end
  world:update(1 / 35)
end

function love.draw()
  love.graphics.clear(10 / 255, 12 / 255, 34 / 255)
  for i, body in ipairs(bodies) do
    love.graphics.draw(image, body:getX(), body:getY())
  end
  love.graphics.setFont(font)
  love.graphics.print("Level 1   Score 0   Best 0   Quibs 3", 12, 8)
  drawn = true
end
