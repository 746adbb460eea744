-- Recursive calls: fib(30), 2692537 calls.
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local common = require("common")
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
common.best(5, function() return fib(30) end)
