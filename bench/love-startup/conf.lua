-- The start-up peer of bench/demo_bench.cpp: a window as large as the demo's.
function love.conf(t)
  t.window.title = "love-startup"
  t.window.width = 1024
  t.window.height = 600
  t.window.vsync = 0
  t.modules.joystick = false
  t.modules.video = false
end
