-- A million calls of a procedure that changes two of its caller's variables
-- (Lua has no VAR parameters: the procedure returns the new values).
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
local function step(x, y, d)
  x = x + d
  y = x - y
  return x, y
end
common.best(5, function()
  local a, b = 0, 0
  for _ = 1, 1000000 do
    a, b = step(a, b, 1)
  end
  return b
end)
