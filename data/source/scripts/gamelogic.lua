-- The engine's minimal game: it clears the screen to a colour that drifts slowly through
-- the hues. Escape quits. The demo game replaces this folder's scripts.

local hue = 0
local elapsed = 0

-- Red, green and blue (0..255) of a hue in 0..1 at full saturation and value.
local function colourOf(h)
  local sector = _G.math.floor(h * 6) % 6
  local f = h * 6 - _G.math.floor(h * 6)
  local up, down = 255 * f, 255 * (1 - f)
  if sector == 0 then return 255, up, 0 end
  if sector == 1 then return down, 255, 0 end
  if sector == 2 then return 0, 255, up end
  if sector == 3 then return 0, down, 255 end
  if sector == 4 then return up, 0, 255 end
  return 255, 0, down
end

function updateValues()
  paused = false
end

function createStartUpAssets()
  setBGColor(colourOf(hue))
end

function onLoadLuaFileFail(message)
  print("Message: " .. message .. "\n")
end

function gameResumed()
  paused = false
end

function gamePaused()
  paused = true
end

function update(dt)
  if keyPressed.ESCAPE then
    requestExit()
  end
  if paused then
    return
  end
  elapsed = elapsed + dt
  hue = (elapsed / (starTable.secondsPerCycle or 20)) % 1
  setBGColor(colourOf(hue))
end

function draw()
end
