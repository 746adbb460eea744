-- 200000 texts built from a number, searched and cut.
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
common.best(5, function()
  local total = 0
  for i = 1, 200000 do
    local s = "item" .. tostring(i) .. "_x"
    local k = string.find(s, "_", 1, true)
    local t = string.sub(s, 1, k - 1)
    total = total + #t
  end
  return total
end)
