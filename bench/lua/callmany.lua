-- A million calls with three values changed for the caller and three passed in
-- (Lua has no VAR parameters: the function returns the new values).
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
local function mix(x, y, z, p, q, r)
  x = (x + p) % 1000
  y = (y + q + x) % 1000
  z = (z + r + y) % 1000
  return x, y, z
end
common.best(5, function()
  local a, b, c = 0, 0, 0
  for i = 1, 1000000 do
    a, b, c = mix(a, b, c, i % 7, 2, 1)
  end
  return a + b + c
end)
