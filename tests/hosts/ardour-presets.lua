-- Run by ardour-presets.sh in Ardour's headless Lua session tool, for the plug-in format
-- FORMAT. MODE "dry": the test tone on a stereo track, exported (the renderer's input).
-- MODE "factory": the plug-in after the tone, each factory preset named in FACTORY_PRESETS
-- (names apart by ";") found by its label and loaded; once the inputs listed for it in the
-- file FACTORY_EXPECTED (preset|name|value) read as listed (ten seconds at most), one line
-- "FACTORY preset|name|value" per input; the session exported after the last.
dofile(os.getenv("HOSTS_DIR") .. "/ardour-common.lua")
local mode = os.getenv("MODE")

local session = create_session(os.getenv("SESSION_DIR"), "kelvane-presets", 48000)
if not session then fail("Ardour cannot create the session") end
local track = newSourceTrack(session, "Tone", "Tone")
if mode == "dry" then
    export(session)
    close_session()
    return
end

local insert = insertPlugin(session, track)
local plugin = insert:plugin(0)
local inputs = inputControls(plugin)

local expected = {}
for line in io.lines(os.getenv("FACTORY_EXPECTED")) do
    local key, value = line:match("^(.*)|([^|]*)$")
    expected[key] = tonumber(value)
end
local function arrived (name)
    for _, c in ipairs(inputs) do
        local want = expected[name .. "|" .. plugin:parameter_label(c.port)]
        local value = ARDOUR.LuaAPI.get_plugin_insert_param(insert, c.nth)
        if want and math.abs(value - want) > 1e-4 * (1 + math.abs(want)) then return false end
    end
    return true
end

sleep(1) -- the new plug-in a second in the running session, as when a user opens its menu
local n = 0
for name in string.gmatch(os.getenv("FACTORY_PRESETS"), "[^;]+") do
    n = n + 1
    local preset = plugin:preset_by_label(name)
    if preset == nil then fail("Ardour does not list the factory preset \"" .. name .. "\"") end
    print("STEP load_factory_" .. n)
    if not plugin:load_preset(preset) then fail("Ardour cannot load the factory preset \"" .. name .. "\"") end
    print("DONE load_factory_" .. n)
    for _ = 1, 100 do
        if arrived(name) then break end
        sleep(0.1)
    end
    for _, c in ipairs(inputs) do
        print(string.format("FACTORY %s|%s|%.6g", name, plugin:parameter_label(c.port),
                            ARDOUR.LuaAPI.get_plugin_insert_param(insert, c.nth)))
    end
end
export(session)
close_session()
