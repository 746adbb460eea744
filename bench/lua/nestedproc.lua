-- Two nested integer loops with an IF in the body, the variables local to a
-- function.
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
local function run()
  local s = 0
  for i = 1, 3000 do
    for j = 1, 3000 do
      if (i + j) % 3 == 0 then s = s + 3 else s = s - 1 end
    end
  end
  return s
end
common.best(5, run)
