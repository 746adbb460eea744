-- String building: 20000 texts of 100 characters, each built by 50 appends.
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
common.best(5, function()
  local total = 0
  for _ = 1, 20000 do
    local s = ""
    for _ = 1, 50 do
      s = s .. "ab"
    end
    total = total + #s
  end
  return total
end)
