-- The same scene as bench/sprite_bench.cpp: N moving 32 x 32 sprites with premultiplied
-- alpha from one image, no frame pacing. Prints one line per sprite count with the
-- median frame time, the median time before present and the draw calls per frame, then
-- the most sprites whose median frame stays within 16.7 ms.
--
--   love bench/love [counts...]   (default: 1000 2000 4000 8000 16000, then the search)

local WIDTH, HEIGHT, SPRITE = 800, 600, 32
local WARM_FRAMES, MEASURED_FRAMES = 20, 100
local BUDGET_MS = 1000 / 60

local image

local function makeImage()
  local data = love.image.newImageData(SPRITE, SPRITE)
  data:mapPixel(function(x, y)
    local dx = x + 0.5 - SPRITE / 2
    local dy = y + 0.5 - SPRITE / 2
    local d = math.sqrt(dx * dx + dy * dy) / (SPRITE / 2)
    local a = math.max(0, math.min(1, 1.2 - d))
    return a, a * 160 / 255, a * 40 / 255, a
  end)
  return love.graphics.newImage(data)
end

local function makeSprites(count)
  local sprites = {}
  local seed = 12345
  local function nextValue()
    seed = (seed * 1664525 + 1013904223) % 4294967296
    return math.floor(seed / 256) / 16777216
  end
  for i = 1, count do
    sprites[i] = {
      x = nextValue() * (WIDTH - SPRITE),
      y = nextValue() * (HEIGHT - SPRITE),
      vx = (nextValue() - 0.5) * 4,
      vy = (nextValue() - 0.5) * 4,
    }
  end
  return sprites
end

local function frame(sprites)
  local getTime = love.timer.getTime
  local start = getTime()
  love.event.pump()
  for _ in love.event.poll() do end
  for i = 1, #sprites do
    local s = sprites[i]
    s.x = s.x + s.vx
    s.y = s.y + s.vy
    if s.x < 0 or s.x > WIDTH - SPRITE then s.vx = -s.vx end
    if s.y < 0 or s.y > HEIGHT - SPRITE then s.vy = -s.vy end
  end
  love.graphics.origin()
  love.graphics.clear(0x20 / 255, 0x30 / 255, 0x40 / 255, 1)
  love.graphics.setBlendMode("alpha", "premultiplied")
  local draw = love.graphics.draw
  for i = 1, #sprites do
    local s = sprites[i]
    draw(image, s.x, s.y)
  end
  local beforePresent = getTime()
  local draws = love.graphics.getStats().drawcalls
  love.graphics.present()
  local finish = getTime()
  return (finish - start) * 1000, (beforePresent - start) * 1000, draws
end

local function median(values)
  table.sort(values)
  return values[math.floor(#values / 2) + 1]
end

local function runScene(count)
  local sprites = makeSprites(count)
  for _ = 1, WARM_FRAMES do frame(sprites) end
  local frames, before, draws = {}, {}, 0
  for i = 1, MEASURED_FRAMES do
    frames[i], before[i], draws = frame(sprites)
  end
  return median(frames), median(before), draws
end

function love.run()
  image = makeImage()
  local counts = {}
  for _, a in ipairs(arg or {}) do
    if tonumber(a) then counts[#counts + 1] = tonumber(a) end
  end
  if #counts == 0 then counts = {1000, 2000, 4000, 8000, 16000} end
  for _, count in ipairs(counts) do
    local frameMs, beforeMs, draws = runScene(count)
    print(string.format("love sprites=%d median_frame_ms=%.3f before_present_ms=%.3f draws_per_frame=%d",
      count, frameMs, beforeMs, draws))
    io.stdout:flush()
  end
  -- Doubled until a frame is too slow, then halved in between to within 2 percent.
  local low, high = 0, 500
  while runScene(high) <= BUDGET_MS and high < 1048576 do
    low, high = high, high * 2
  end
  while high - low > math.max(50, math.floor(low / 50)) do
    local middle = math.floor((low + high) / 2)
    if runScene(middle) <= BUDGET_MS then low = middle else high = middle end
  end
  print(string.format("love held_at_60hz=%d", low))
  io.stdout:flush()
  return function() return 0 end
end
