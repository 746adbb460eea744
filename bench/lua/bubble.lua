-- Bubble sort of 3000 integers in an array (filled by the same generator).
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
common.best(5, function()
  local n = 3000
  local a = {}
  local seed = 12345
  for i = 0, n - 1 do
    seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
    a[i] = seed % 100000
  end
  for i = 0, n - 2 do
    for j = 0, n - 2 - i do
      if a[j] > a[j + 1] then
        local t = a[j]
        a[j] = a[j + 1]
        a[j + 1] = t
      end
    end
  end
  return a[0] .. " " .. a[n - 1]
end)
