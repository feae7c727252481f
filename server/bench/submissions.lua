-- wrk script: every request is a new, valid result in its own name, escaped the way
-- the game escapes it. Used by scripts/bench-server.sh, which passes a run number after
-- "--" so that no two runs send the same line (a line sent again is stored only once).
local path = "/games/tesmora/fortaklya/game_save.php?Code="
local thread_count = 0

function setup(thread)
  thread_count = thread_count + 1
  thread:set("thread_id", thread_count)
end

local counter = 0
local prefix

function init(args)
  prefix = "b" .. tostring(args[1] or 0) .. "t" .. tostring(thread_id or 0) .. "x"
end

function request()
  counter = counter + 1
  local name = prefix .. counter
  local score = tostring(counter % 999999 + 1)
  local line = " 1" .. string.rep(" ", 50 - #name) .. name .. string.rep(" ", 10 - #score) .. score
  return wrk.format("GET", path .. line:gsub(" ", "%%20"))
end
