-- Run by ardour-session.sh in Ardour's headless Lua session tool, for the plug-in format
-- FORMAT ("LV2" or "VST3"). MODE "dry": a session of its own with only the test tone on a
-- stereo track, exported, not saved (the input the renderer gets). MODE "create": a new
-- session with the test tone into the plug-in on a stereo track, a few parameters moved,
-- kept as a user preset, exported, saved; MODE "reopen": the saved session loaded again
-- and exported again; MODE "preset": the saved session loaded, the parameters moved away,
-- the preset loaded into the running plug-in and exported again.
-- Each mode with the plug-in prints one line per parameter as Ardour sees it:
-- name|value|lower|upper|enumeration|integer|toggled|logarithmic
-- a line with the threshold in dB, and a line for each step done, so the caller can tell a
-- finished run from one that died and from one that hangs in a step ("STEP x" without
-- "DONE x").
dofile(os.getenv("HOSTS_DIR") .. "/ardour-common.lua")
local dir, mode = os.getenv("SESSION_DIR"), os.getenv("MODE")
local presetName = "Kelvane test"

-- The parameters the test moves, in the plug-in's own units: the value kept in the preset
-- and the one it is moved to before the preset is loaded back. The ranges are the ones
-- the LV2 shows, which the caller checks against its expected rows.
local settings = {
    { name = "Threshold", kept = -30, moved = -6, lower = -48, upper = 0 },
    { name = "Release", kept = 450, moved = 100, lower = 50, upper = 2000, log = true },
    { name = "Release Auto", kept = 1, moved = 0, lower = 0, upper = 1 },
    { name = "Ratio", kept = 3, moved = 1, lower = 0, upper = 4 },
    { name = "Oversampling (Render)", kept = 6, moved = 1, lower = 0, upper = 7 },
}

local session
if mode == "create" or mode == "dry" then
    session = create_session(dir, "kelvane", 48000)
else
    session = load_session(dir, "kelvane")
end
if not session then fail("Ardour cannot " .. mode .. " the session") end

local insert
if mode == "create" or mode == "dry" then
    local track = newSourceTrack(session, "Drums", "Tone")
    if mode == "dry" then
        export(session)
        close_session()
        return
    end
    insert = insertPlugin(session, track)
else
    insert = session:route_by_name("Drums"):nth_plugin(1):to_insert()
end
if insert:type() ~= ARDOUR.PluginType[format] then fail("the plug-in on the track is not the " .. format) end

local plugin = insert:plugin(0)
local inputs, index = inputControls(plugin)
local function set (which) setControls(insert, index, settings, which) end
local function threshold ()
    return fromHost(settings[1], ARDOUR.LuaAPI.get_plugin_insert_param(insert, index["Threshold"]))
end

if mode == "create" then
    set("kept")
    print("STEP save_preset")
    if not plugin:save_preset(presetName).valid then fail("Ardour cannot save a preset") end
    print("DONE save_preset")
elseif mode == "preset" then
    set("moved")
    print(string.format("THRESHOLD moved %.2f", threshold()))
    local preset = plugin:preset_by_label(presetName)
    if preset == nil then fail("Ardour does not find the preset") end
    print("STEP load_preset")
    if not plugin:load_preset(preset) then fail("Ardour cannot load the preset") end
    print("DONE load_preset")
    sleep(0.5)
end
print(string.format("THRESHOLD %s %.2f", mode, threshold()))

for _, c in ipairs(inputs) do
    local _, described = plugin:get_parameter_descriptor(c.port, ARDOUR.ParameterDescriptor())
    local d = described[2]
    print(string.format("PARAM %s|%g|%g|%g|%s|%s|%s|%s", plugin:parameter_label(c.port),
                        ARDOUR.LuaAPI.get_plugin_insert_param(insert, c.nth), d.lower, d.upper,
                        tostring(d.enumeration), tostring(d.integer_step), tostring(d.toggled),
                        tostring(d.logarithmic)))
end

export(session)

if mode == "create" then
    session:save_state("", false, false, false, false, false)
    print("DONE save")
end
close_session()
