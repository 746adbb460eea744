-- A 10-million-step integer loop.
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
common.best(5, function()
  local s = 0
  for i = 1, 10000000 do
    s = s + i
  end
  return s
end)
