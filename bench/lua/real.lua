-- A WHILE loop of floating-point arithmetic (3 million rounds).
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
common.best(5, function()
  local x, y, t, dt = 1.0, 0.0, 0.0, 0.001
  while t < 3000.0 do
    x = x + y * dt
    y = y - x * dt
    t = t + dt
  end
  return string.format("%.6f", x)
end)
