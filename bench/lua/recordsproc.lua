-- An array of 500 records, fields updated 2000 times over, the array and the
-- counters local to a function.
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
local function run()
  local balls = {}
  for i = 0, 499 do
    balls[i] = {x = i, y = 2 * i, vx = 1 + i % 3, vy = 2 - i % 5}
  end
  for _ = 1, 2000 do
    for i = 0, 499 do
      balls[i].x = balls[i].x + balls[i].vx
      balls[i].y = balls[i].y + balls[i].vy
      if balls[i].x > 1000 then balls[i].vx = -3 end
      if balls[i].x < 0 then balls[i].vx = 3 end
    end
  end
  local sum = 0
  for i = 0, 499 do sum = sum + balls[i].x + balls[i].y end
  return sum
end
common.best(5, run)
