-- Times Lua's load (parse and compile, no run) of the file named by the first
-- argument, the way bench/compile_bench.cpp times the script compiler: the best
-- of three rounds in processor time, printed in milliseconds.
local f = assert(io.open(arg[1], "rb"))
local text = f:read("a")
f:close()
local best = math.huge
for _ = 1, 3 do
  local t0 = os.clock()
  local chunk = assert(load(text))
  local ms = (os.clock() - t0) * 1000
  if ms < best then best = ms end
  chunk = nil
end
print(string.format("%.2f", best))
