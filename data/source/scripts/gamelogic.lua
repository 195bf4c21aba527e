-- The engine's demo game. Quibs are launched with the mouse at structures of blocks that
-- stand on planets; each planet pulls through its gravity field. Destroyed blocks score,
-- and the best score of every level is kept in the high scores between runs.
--
-- Press the left mouse button anywhere, drag away from the quib and release: the quib
-- flies in the direction opposite to the drag, faster the longer the drag. While
-- dragging, the predicted path is shown as dots. Escape quits.
--
-- This script runs with the game object's table as its environment: the engine's
-- functions are global names here, the interpreter's own libraries are reached through _G.

local math, pairs, ipairs, pcall, type = _G.math, _G.pairs, _G.ipairs, _G.pcall, _G.type
local match = _G.string.match
local floor, sqrt, min, max = math.floor, math.sqrt, math.min, math.max

-- World units (pixels at zoom 1) per physics unit.
local WORLD = 20
-- Longest drag, in pixels, and the launch speed per pixel of drag (physics units/s).
local LONGEST_DRAG = 150
local SPEED_PER_PIXEL = 0.17
-- The engine's material names for rolling sounds, by our material names.
local ENGINE_MATERIAL = { wood = "wood", stone = "rock", glass = "light", immovable = "immovable" }

local audioOn = false
local levelName = ""
local quibName = nil
local quibCount = 0
local flightTime = 0
local trailTimer = 0
local pauseTimer = 0
local hitThisShot = false
local pressed = false
local hud = {
  visible = true, scaleX = 1, scaleY = 1, font = "dejavu22", x = 12, y = 8,
  hanchor = "LEFT", vanchor = "TOP", group = "", text = "",
}
local banner = {
  visible = false, scaleX = 1, scaleY = 1, font = "dejavu22", x = 400, y = 60,
  hanchor = "HCENTER", vanchor = "TOP", group = "", text = "",
}
-- Seconds a notice stays on screen, and the text table that draws them at the foot of the
-- screen, at three quarters of the font's size, each wrapped to the window's width.
local NOTICE_TIME = 8
local NOTICE_SCALE = 0.75
local NOTICE_LINE = 20
local NOTICE_MARGIN = 12
local noticeLine = {
  visible = true, scaleX = NOTICE_SCALE, scaleY = NOTICE_SCALE, font = "dejavu22",
  x = NOTICE_MARGIN, y = 0, hanchor = "LEFT", vanchor = "BOTTOM", group = "", text = "",
}
-- One character of UTF-8 text.
local CHARACTER = "[%z\1-\127\194-\244][\128-\191]*"

-- What the player is told for a while: a save that could not be read, which starts
-- afresh (its file set aside when it could be). Each entry is { text, timeLeft, lines },
-- lines being the text as last drawn; global, so that the end-to-end tests can read it.
notices = {}

local function notify(text)
  notices[#notices + 1] = { text = text, timeLeft = NOTICE_TIME }
end

-- Tells the terminal too, where the whole of what went wrong can be read.
local function report(text)
  _G.io.stderr:write(text, "\n")
end

-- The notice text at the notice size fits width (pixels).
local function fits(text, width)
  return res.getStringWidth(text) * NOTICE_SCALE <= width
end

-- The text in lines no wider than width, broken between words; a word wider than a whole
-- line (a long file name) is broken between characters.
local function wrapped(text, width)
  res.useFont(noticeLine.font)
  local lines = {}
  local line = ""
  for word in text:gmatch("%S+") do
    local joined = line == "" and word or line .. " " .. word
    if fits(joined, width) then
      line = joined
    else
      if line ~= "" then
        lines[#lines + 1] = line
      end
      line = ""
      for character in word:gmatch(CHARACTER) do
        if line ~= "" and not fits(line .. character, width) then
          lines[#lines + 1] = line
          line = ""
        end
        line = line .. character
      end
    end
  end
  if line ~= "" then
    lines[#lines + 1] = line
  end
  return lines
end

-- The save files as the player knows them: what became of them when they could not be
-- read, and what is no longer kept when the file cannot be written over.
local SAVES = {
  ["highscores.lua"] = { lost = "The high scores could not be read and were reset",
                         kept = "new scores" },
  ["settings.lua"] = { lost = "The settings could not be read and were reset",
                       kept = "new settings" },
}

-- The player's words for the engine's "File Unreadable:<file> (<fate>)". The engine's
-- own words (an errno, a full path) go to the terminal only.
local function unreadableNotice(file, fate)
  local save = SAVES[file] or { lost = file .. " could not be read and was reset",
                                kept = "changes" }
  local copy = fate and match(fate, "^kept as (.*)$")
  if copy then
    return save.lost .. ". The old file is kept as " .. copy .. " in the save folder."
  end
  local why = fate and match(fate, "^not replaced: (.*)$")
  if not why then
    return save.lost .. "."
  end
  local left
  if why == "it cannot be copied" then
    left = "The old file cannot be copied, so it is left as it was"
  elseif match(why, "^every copy name") then
    left = "The save folder holds too many old copies, so the old file is left as it was"
  elseif match(why, "^its copy failed:") then
    local errno = match(why, "with errno (%d+)$")
    -- ENOSPC and EDQUOT; anything else that stops a new file is the folder's.
    local cause = (errno == "28" or errno == "122") and "The disk is full"
                  or "The save folder cannot be written"
    left = cause .. ", so the old file is left as it was"
  else
    left = "The old file is left as it was"
  end
  return save.lost .. ". " .. left .. " and " .. save.kept .. " are not saved."
end

local function play(name)
  if audioOn then
    res.playAudio(name, 1, false, 1)
  end
end

local function definitionOf(name)
  return blockTable.blocks[name]
end

-- The quib's launch velocity (physics units/s) for the cursor at (x, y), or nil when the
-- drag is too short to count.
local function launchVelocity(x, y)
  local start = loadedObjects.quibStart
  local dx, dy = start.x - x, start.y - y
  local length = sqrt(dx * dx + dy * dy)
  if length < 10 then
    return nil
  end
  local scale = min(length, LONGEST_DRAG) / length
  return dx * scale * SPEED_PER_PIXEL, dy * scale * SPEED_PER_PIXEL
end

-- Makes one level object from its level entry and block definition; positions in world units.
local function createObject(name, entry)
  local def = definitionOf(entry.definition)
  local material = materialTable[def.material] or materialTable.wood
  local x, y = entry.x / WORLD, entry.y / WORLD
  if def.type == "circle" then
    createCircle(name, def.sprite, x, y, def.radius / WORLD, material.density,
                 material.friction, material.restitution, true, false, def.zOrder)
  else
    createBox(name, def.sprite, x, y, def.width / WORLD, def.height / WORLD, material.density,
              material.friction, material.restitution, true, false, def.zOrder)
  end
  if def.scale then
    setScale(name, def.scale, def.scale)
  end
  if entry.angle then
    setRotation(name, entry.angle)
  end
  setMaterial(name, ENGINE_MATERIAL[def.material] or "")
  local object = objects.world[name]
  object.definition = entry.definition
  object.material = def.material
  object.damageFactors = def.damageFactors
  if def.strength then
    object.strength = def.strength
    object.defence = def.defence or 0
    object.isTarget = true
    demo.targets = demo.targets + 1
  end
  if def.field then
    -- The planet's gravity field: a static sensor circle around it, tracked so that the
    -- aiming prediction feels it too.
    local field = name .. "Field"
    createCircle(field, "", x, y, def.field.radius / WORLD, 0, 0, 0, true, false, 0)
    setAsSensor(field, true)
    setObjectParameter(field, 21, 2)
    setObjectParameter(field, 25, def.field.minForce)
    setObjectParameter(field, 26, def.field.maxForce)
    setObjectParameter(field, 27, def.field.radius / WORLD)
    setObjectParameter(field, 32, 1)
    setVisible(field, false)
  end
end

-- Readies the next quib at the level's start, inactive until it is launched.
local function readyQuib()
  local def = definitionOf("QUIB_RED")
  local material = materialTable[def.material]
  local start = loadedObjects.quibStart
  quibCount = quibCount + 1
  quibName = "quib" .. quibCount
  createCircle(quibName, def.sprite, start.x / WORLD, start.y / WORLD, def.radius / WORLD,
               material.density, material.friction, material.restitution, true, true,
               def.zOrder)
  local quib = objects.world[quibName]
  quib.definition = "QUIB_RED"
  quib.material = def.material
  quib.damageFactors = def.damageFactors
  flightTime = 0
  hitThisShot = false
  demo.state = "ready"
end

-- Starts level index of the level list (the first after the last). Global, so that tests
-- and benchmarks can start a level directly.
function startLevel(index)
  local list = levelList
  if index > #list then
    index = 1
  end
  demo.level = index
  levelName = list[index]
  objects.world = {}
  objects.joints = {}
  for name in pairs(deadBlocks) do
    deadBlocks[name] = nil
  end
  loadLevel(levelName, false)
  clearParticlesNative()
  setTheme(loadedObjects.theme)
  setTopLeft(0, 0)
  setWorldScale(1)
  setLevelLimits(-30, -30, 70, 60)
  setPhysicsEnabled(true)
  scoreTable.blocks.score = 0
  demo.score = 0
  demo.targets = 0
  demo.destroyed = 0
  demo.shotsLeft = starTable.shotsPerLevel
  demo.best = highscores["level" .. index] or 0
  for name, entry in pairs(loadedObjects.world) do
    createObject(name, entry)
  end
  -- The simulated quib of the aiming prediction: never drawn, never in the world step.
  local def = definitionOf("QUIB_RED")
  local start = loadedObjects.quibStart
  createCircle("QuibSimulation", "", start.x / WORLD, start.y / WORLD, def.radius / WORLD,
               materialTable.quib.density, 0, 0, false, true, 0)
  setVisible("QuibSimulation", false)
  quibCount = 0
  readyQuib()
  banner.text = "Level " .. index
  banner.visible = true
  pauseTimer = 1.5
end

local function keepHighScore()
  local key = "level" .. demo.level
  if demo.score > (highscores[key] or 0) then
    highscores[key] = demo.score
    demo.best = demo.score
  end
  if demo.score > (highscores.best or 0) then
    highscores.best = demo.score
  end
end

local function predictPath(vx, vy)
  local start = loadedObjects.quibStart
  setPosition("QuibSimulation", start.x / WORLD, start.y / WORLD)
  setVelocity("QuibSimulation", vx, vy)
  ClearSimulationTrajectory()
  setSelectedQuibDuringSimulation("QuibSimulation")
  updateQuibTrajectoryTable()
  populateAimingAid()
end

local function launch(vx, vy)
  setActive(quibName, true)
  setVelocity(quibName, vx, vy)
  setObjectParameter(quibName, 1, 1)
  startNewTrajectory()
  setNormalTrailSprite("TRAIL_DOT")
  setSpecialTrailSprite("TRAIL_PUFF")
  enableAimingAid(false)
  clearAimingAid(1)
  demo.shotsLeft = demo.shotsLeft - 1
  demo.launched = demo.launched + 1
  demo.state = "flying"
  trailTimer = 0
  play("launch")
end

-- Ends the flight of the current quib: the next one, a cleared level or a retry.
local function endFlight()
  if quibName and objects.world[quibName] then
    removeObject(quibName)
    objects.world[quibName] = nil
  end
  quibName = nil
  if demo.targets - demo.destroyed <= 0 then
    demo.state = "cleared"
    banner.text = "Level cleared!"
    banner.visible = true
    pauseTimer = starTable.levelPause
    keepHighScore()
    -- A save that fails (a full disk, a high-score file the engine will not replace) does
    -- not end the game: the player is told, and the save at exit tries again.
    local saved, problem = pcall(savePersistentLuaFile, "highscores.lua", "highscores")
    if not saved then
      -- An error of the engine reaches a script as a value without a text form; only a
      -- script's own error is text.
      local why = type(problem) == "string" and ": " .. problem or ""
      report("Saving highscores.lua failed" .. why)
      notify("The high scores could not be saved")
    end
  elseif demo.shotsLeft > 0 then
    readyQuib()
  else
    demo.state = "failed"
    banner.text = "Out of quibs"
    banner.visible = true
    pauseTimer = starTable.levelPause
  end
end

-- Engine callbacks --------------------------------------------------------------------

function updateValues()
  paused = false
  deadBlocks = {}
  scoreTable = { blocks = { score = 0 } }
  screen = { x = 0, y = 0 }
  -- The game's state, also read by the end-to-end tests.
  demo = { level = 0, score = 0, best = 0, targets = 0, destroyed = 0, shotsLeft = 0,
           launched = 0, hits = 0, state = "starting" }
end

function createStartUpAssets()
  -- Without a sound device the game runs silent.
  audioOn = pcall(res.createAudioOutput, 2, 16, 22050)
  res.createSpriteSheet("images/demo.spr")
  res.createBitmapFont("fonts/dejavu22.fnt")
  res.useFont("dejavu22")
  if audioOn then
    for _, name in ipairs({ "launch", "hit", "break", "wood_rolling" }) do
      res.createAudio("audio/" .. name .. ".wav", name, false)
    end
  end
  loadBlockData()
  materialTable = blockTable.materials
  -- Physics units to world units for the aiming stream's points (and theme sprites).
  setPhysicsSimulationScale(WORLD)
  setAimingAidSprite("AIM_DOT")
  -- The aiming dots flow only while the player aims.
  enableAimingAid(false)
  enableInGameParticlesNative(true)
  startLevel(1)
end

function onLoadLuaFileFail(message)
  -- A first start ("File Created:<file>") is nothing to tell.
  if match(message, "^File Created:") then
    return
  end
  report(message)
  -- "File Unreadable:<file>", with what became of the file in brackets when the engine
  -- says.
  local file = match(message, "^File Unreadable:(.*)$")
  if file then
    local name, fate = match(file, "^(.-) %((.*)%)$")
    notify(unreadableNotice(name or file, fate))
  end
end

function gameResumed()
  paused = false
end

function gamePaused()
  paused = true
end

function applyForcesAtPhysicsStep()
end

function clearLuaForceFunctions()
end

function selectObjectAnimation(name, speed, direction, dt)
end

function enterCollision(a, b)
end

function exitCollision(a, b)
end

function quibCollision(quib, other, impact, damage)
  if damage > 0 then
    scoreTable.blocks.score = scoreTable.blocks.score + floor(damage) * 10
  end
  if not hitThisShot and objects.world[quib] then
    hitThisShot = true
    local q = objects.world[quib]
    addPuffToTrajectory(0, q.x * WORLD, q.y * WORLD)
  end
  local target = objects.world[other]
  if target and impact > 1 then
    demo.hits = demo.hits + 1
    _G.particles.addParticles("impact", min(12, 2 + floor(impact)), target.x * WORLD,
                              target.y * WORLD, 10, 10, 0)
    play("hit")
  end
end

function blockCollision(a, b, impact, damaged, unused)
end

-- Takes a block out of the world; a target scores and counts as destroyed.
local function destroyBlock(name, object)
  removeObject(name)
  objects.world[name] = nil
  if object.isTarget then
    demo.destroyed = demo.destroyed + 1
    scoreTable.blocks.score = scoreTable.blocks.score + 500
  end
end

-- Objects whose strength ran out during the last physics step.
function removeBlocks()
  for name, object in pairs(deadBlocks) do
    deadBlocks[name] = nil
    if objects.world[name] then
      _G.particles.addParticles("debris", 16, object.x * WORLD, object.y * WORLD, 30, 30, 0)
      destroyBlock(name, object)
      play("break")
    end
  end
end

-- Blocks knocked past the level's limits, which the engine reports frozen: nothing brings
-- them back, so they leave the world, and a target among them is as good as destroyed.
-- The quib in flight is left to its flight's end.
local function removeBlocksOutside()
  local outside = {}
  for name, object in pairs(objects.world) do
    if object.frozen and object.definition and name ~= quibName then
      outside[name] = object
    end
  end
  for name, object in pairs(outside) do
    destroyBlock(name, object)
  end
end

function update(dt)
  if keyPressed.ESCAPE then
    requestExit()
  end
  if paused then
    return
  end
  removeBlocksOutside()
  demo.score = scoreTable.blocks.score
  keepHighScore()

  for i = #notices, 1, -1 do
    notices[i].timeLeft = notices[i].timeLeft - dt
    if notices[i].timeLeft <= 0 then
      _G.table.remove(notices, i)
    end
  end

  if pauseTimer > 0 then
    pauseTimer = pauseTimer - dt
    if pauseTimer <= 0 then
      banner.visible = false
      if demo.state == "cleared" then
        startLevel(demo.level + 1)
      elseif demo.state == "failed" then
        startLevel(demo.level)
      end
    end
  end

  if (demo.state == "ready" or demo.state == "aiming") and demo.targets - demo.destroyed <= 0 then
    -- The last target broke or left the level after the flight had ended: the quib
    -- waiting at the start is not needed.
    pressed = false
    enableAimingAid(false)
    clearAimingAid(1)
    endFlight()
  end

  if demo.state == "ready" or demo.state == "aiming" then
    if keyPressed.LBUTTON then
      pressed = true
    end
    if pressed then
      local vx, vy = launchVelocity(cursor.x, cursor.y)
      if vx then
        demo.state = "aiming"
        enableAimingAid(true)
        predictPath(vx, vy)
      end
      if keyReleased.LBUTTON or not keyHold.LBUTTON then
        pressed = false
        if vx then
          launch(vx, vy)
        else
          demo.state = "ready"
          enableAimingAid(false)
          clearAimingAid(1)
        end
      end
    end
  elseif demo.state == "flying" then
    flightTime = flightTime + dt
    local quib = objects.world[quibName]
    trailTimer = trailTimer + dt
    if trailTimer >= 0.05 then
      trailTimer = 0
      addToTrajectory(0, quib.x * WORLD, quib.y * WORLD)
    end
    local done = flightTime > starTable.longestFlight or quib.frozen
    if flightTime > 1 and quib.sleeping then
      done = true
    end
    if flightTime > 1.5 and getVelocity(quibName) < 0.5 then
      done = true
    end
    if demo.targets - demo.destroyed <= 0 and flightTime > 0.5 then
      done = true
    end
    if done then
      endFlight()
    end
  end
end

function draw()
  drawBackgroundNative()
  drawGameNative()
  drawForeground()
  setRenderState(0, 0, 1, 1, 0, 0, 0)
  hud.text = "Level " .. demo.level .. "   Score " .. demo.score .. "   Best " .. demo.best
             .. "   Quibs " .. demo.shotsLeft
  drawUITextNative(hud, 0, 0)
  if banner.visible then
    banner.x = screenWidth / 2
    drawUITextNative(banner, 0, 0)
  end
  -- The newest notice lowest; each wrapped again when the window's width changed.
  local width = screenWidth - 2 * NOTICE_MARGIN
  local y = screenHeight - 8
  for i = #notices, 1, -1 do
    local notice = notices[i]
    if notice.width ~= width then
      notice.lines = wrapped(notice.text, width)
      notice.width = width
    end
    for j = #notice.lines, 1, -1 do
      noticeLine.text = notice.lines[j]
      noticeLine.y = y
      drawUITextNative(noticeLine, 0, 0)
      y = y - NOTICE_LINE
    end
  end
end
