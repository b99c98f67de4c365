-- wrk script: score posts and country top-30 requests as the game sends them.
-- POST_SHARE (env, 0..1) is the share of score posts; PLAYERS and COUNTRIES
-- match the seeded database (player n lives in country n % COUNTRIES).
local countries = {
  "US", "RU", "FR", "DE", "ES", "PT", "SA", "JP", "KR", "CN", "VN", "ZA", "BY", "BJ", "HK",
  "DK", "BE", "EE", "FU", "FI", "JR", "IL", "HU", "IS", "ID", "IT", "LV", "LT", "NO", "PL",
  "RO", "SP", "SK", "SI", "SE", "TH", "TR", "UA", "GB", "CA", "BR", "MX", "AR", "IN", "AU",
  "NZ", "NL", "AT", "CH", "IE"}
local postShare = tonumber(os.getenv("POST_SHARE") or "0.5")
local players = tonumber(os.getenv("PLAYERS") or "1000000")
local countryCount = tonumber(os.getenv("COUNTRIES") or "50")
local headers = {["Content-Type"] = "application/x-www-form-urlencoded"}
-- GET_PATH (env) sends plain GETs of that path instead (/healthz).
local getPath = os.getenv("GET_PATH")

local threadIndex = 0
setup = function(thread)
  threadIndex = threadIndex + 1
  thread:set("seed", threadIndex)
end

init = function(args)
  math.randomseed(os.time() * 1000 + (seed or 0))
end

request = function()
  if getPath and getPath ~= "" then
    return wrk.format("GET", getPath)
  end
  if math.random() < postShare then
    local n = math.random(0, players - 1)
    local body = "table=useVelmora&idUser=bench" .. n .. "&name=Player" .. n ..
        "&avatar=Null&score=" .. math.random(0, 5000000) ..
        "&country=" .. countries[(n % countryCount) + 1] .. "&win=0&lose=0&fail=0"
    return wrk.format("POST", "/PostScoreVelmora.php", headers, body)
  end
  local c = countries[math.random(1, countryCount)]
  return wrk.format("POST", "/GetScoreCountryVelmora.php", headers,
                    "table=useVelmora&limit=30&country=" .. c)
end

done = function(summary, latency, requests)
  local e = summary.errors
  io.write(string.format(
      '{"requests": %d, "duration_us": %d, "p50_us": %d, "p99_us": %d, ' ..
      '"socket_errors": %d, "non_2xx": %d}\n',
      summary.requests, summary.duration, latency:percentile(50), latency:percentile(99),
      e.connect + e.read + e.write + e.timeout, e.status))
end
