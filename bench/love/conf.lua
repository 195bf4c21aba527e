-- The sprite scene of bench/sprite_bench.cpp: an 800 x 600 window without vsync.
function love.conf(t)
  t.identity = "vx-sprite-bench"
  t.window.title = "sprite bench"
  t.window.width = 800
  t.window.height = 600
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
  t.modules.touch = false
  t.modules.video = false
end
