-- 20,000 keys made by concatenation, found by linear search among 100 names.
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
common.best(5, function()
  local keys, vals = {}, {}
  for i = 0, 99 do
    keys[i] = "item_" .. tostring(i)
    vals[i] = i * 3
  end
  local total = 0
  for k = 1, 20000 do
    local key = "item_" .. tostring(k % 100)
    local found = -1
    local j = 0
    while found < 0 and j < 100 do
      if keys[j] == key then found = j end
      j = j + 1
    end
    if found >= 0 then total = total + vals[found] end
  end
  return total
end)
