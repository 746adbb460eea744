-- Load-and-run cycle of a small event procedure: the item script is loaded from
-- its precompiled chunk for every call (as the game loads the item's container
-- for every event), then ONMOUSEOVER runs with two text parameters.
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")

local src = [[
local PlaySound, GetItemKeyword, SetItemVisible, ShowTip = ...
local count, name, visits, lastPath, flags = 0, "", 0, "", 0
function ONCLICK(held, lens)
  if held == "TOOL_KEY" then PlaySound("unlock") else ShowTip("locked") end
end
function ONMOUSEOVER(held, lens)
  if held == "TOOL_KEY" then count = count + 1 end
  if lens ~= "" then name = lens .. "_view" end
  visits = visits + 1
  if GetItemKeyword("door") >= 0 then SetItemVisible("door", 1) end
end
function ONPATHEND(path)
  lastPath = path
  flags = flags + 1
end
]]
local chunk = string.dump(load(src))
local function PlaySound(s) end
local function GetItemKeyword(s) return 3 end
local function SetItemVisible(s, v) end
local function ShowTip(s) end

local N = 100000
common.best(5, function()
  local total = 0
  for _ = 1, N do
    local env = {}
    local f = load(chunk, "item", "b", env)
    f(PlaySound, GetItemKeyword, SetItemVisible, ShowTip)
    local proc = env["ONMOUSEOVER"]
    if proc then
      proc("TOOL_KEY", "normal")
      total = total + 1
    end
  end
  return total
end)
