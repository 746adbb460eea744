-- A loop calling a small function and two small procedures with value and VAR
-- parameters (Lua has no VAR parameters: the functions return the new values).
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
local function add(x, y)
  return x + y
end
local function bump(x, d)
  return x + d
end
local function swap(x, y)
  return y, x
end
common.best(5, function()
  local total, a, b = 0, 1, 2
  for i = 1, 1000000 do
    total = add(total, i) % 1000
    a = bump(a, i % 3)
    a, b = swap(a, b)
  end
  return total + a + b
end)
