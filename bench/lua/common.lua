-- Shared by the benchmark scripts: runs a task a few times and prints the best
-- time in milliseconds, the way bench/vm_bench.cpp measures the script VM.
local M = {}
-- A first argument on the command line sets the number of rounds.
function M.best(rounds, task)
  rounds = tonumber(arg and arg[1]) or rounds
  local best = math.huge
  local check
  for _ = 1, rounds do
    local t0 = os.clock()
    check = task()
    local ms = (os.clock() - t0) * 1000
    if ms < best then best = ms end
  end
  print(string.format("%.1f %s", best, tostring(check)))
end
return M
