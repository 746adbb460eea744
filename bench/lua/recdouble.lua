-- An array of 1,000 records of float fields, moved 1,000 steps.
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
common.best(5, function()
  local bodies = {}
  for i = 0, 999 do
    bodies[i] = {x = i + 0.0, y = i * 0.5, vx = 1.5, vy = -0.25}
  end
  for _ = 1, 1000 do
    for i = 0, 999 do
      bodies[i].x = bodies[i].x + bodies[i].vx * 0.01
      bodies[i].y = bodies[i].y + bodies[i].vy * 0.01
      bodies[i].vy = bodies[i].vy - 0.001
    end
  end
  local sum = 0.0
  for i = 0, 999 do sum = sum + bodies[i].x + bodies[i].y end
  return string.format("%.6f", sum)
end)
