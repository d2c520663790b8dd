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
local dir, mode, format = os.getenv("SESSION_DIR"), os.getenv("MODE"), os.getenv("FORMAT")
local exportDir, exportPreset = os.getenv("EXPORT_DIR"), os.getenv("EXPORT_PRESET")
local exportSamples = 2 * 48000
local presetName = "Kelvane test"
io.stdout:setvbuf("line")
AudioEngine:set_backend("None (Dummy)", "", "")

local function fail(message) print("FAIL: " .. message); os.exit(1) end

-- The parameters the test moves, in the plug-in's own units: the value kept in the preset
-- and the one it is moved to before the preset is loaded back. Ardour shows a VST3
-- parameter as the plug-in's normalised value (0...1) and an LV2 control port in the
-- plug-in's units; a VST3 value is placed in its range as the plug-in does it (linear, or
-- geometric for a logarithmic range; a choice's index over the last index). The ranges
-- are the ones the LV2 shows, which the caller checks against its expected rows.
local settings = {
    { name = "Threshold", kept = -30, moved = -6, lower = -48, upper = 0 },
    { name = "Release", kept = 450, moved = 100, lower = 50, upper = 2000, log = true },
    { name = "Release Auto", kept = 1, moved = 0, lower = 0, upper = 1 },
    { name = "Ratio", kept = 3, moved = 1, lower = 0, upper = 4 },
    { name = "Oversampling (Render)", kept = 6, moved = 1, lower = 0, upper = 7 },
}
local function toHost (s, value)
    if format ~= "VST3" then return value end
    if s.log then return math.log (value / s.lower) / math.log (s.upper / s.lower) end
    return (value - s.lower) / (s.upper - s.lower)
end
local function fromHost (s, value)
    if format ~= "VST3" then return value end
    if s.log then return s.lower * (s.upper / s.lower) ^ value end
    return s.lower + value * (s.upper - s.lower)
end

local session
if mode == "create" or mode == "dry" then
    session = create_session(dir, "kelvane", 48000)
else
    session = load_session(dir, "kelvane")
end
if not session then fail("Ardour cannot " .. mode .. " the session") end

-- The first two seconds of the session through the master bus, as 32-bit float without
-- dither.
local function export ()
    local exporter = session:simple_export()
    if not exporter:set_preset(exportPreset) then fail("Ardour does not find the export preset") end
    exporter:set_folder(exportDir)
    exporter:set_range(0, exportSamples)
    if not (exporter:check_outputs() and exporter:run_export()) then fail("Ardour's export failed") end
    print("DONE export")
end

local function newPlugin ()
    if format == "LV2" then
        return ARDOUR.LuaAPI.new_plugin(session, "https://solvarin.com/plugins/kelvane", ARDOUR.PluginType.LV2, "")
    end
    -- A VST3 is known by its class id, which Ardour has from its scan of the bundle.
    for info in ARDOUR.LuaAPI.list_plugins():iter() do
        if info.type == ARDOUR.PluginType.VST3 and info.name == "Kelvane" and info.creator == "SOLVARIN" then
            return ARDOUR.LuaAPI.new_plugin(session, info.unique_id, ARDOUR.PluginType.VST3, "")
        end
    end
    return nil
end

local insert
if mode == "create" or mode == "dry" then
    local track = session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order,
                                          ARDOUR.TrackMode.Normal, true):front()
    local tone = ARDOUR.LuaAPI.new_luaproc(session, "Kelvane Test Tone")
    if tone:isnil() then fail("Ardour does not find the test tone") end
    track:add_processor_by_index(tone, 0, nil, true)
    if mode == "dry" then
        export()
        close_session()
        return
    end
    local plugin = newPlugin()
    if plugin == nil or plugin:isnil() then fail("Ardour does not find the " .. format .. " plug-in") end
    track:add_processor_by_index(plugin, 1, nil, true)
    insert = plugin:to_insert()
else
    insert = session:route_by_name("Drums"):nth_plugin(1):to_insert()
end
if insert:type() ~= ARDOUR.PluginType[format] then fail("the plug-in on the track is not the " .. format) end

-- The input controls in port order: each one's port (or parameter) number, and its place
-- among all the plug-in's controls, inputs and outputs, which is the number Ardour's Lua
-- calls take to get and set a value (the two differ after the first port that is not an
-- input control: the LV2's latency output, its audio ports).
local plugin = insert:plugin(0)
local inputs, index = {}, {}
local nth = 0
for i = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_is_control(i) then
        if plugin:parameter_is_input(i) then
            inputs[#inputs + 1] = { port = i, nth = nth }
            index[plugin:parameter_label(i)] = nth
        end
        nth = nth + 1
    end
end
for _, s in ipairs(settings) do
    if not index[s.name] then fail("the plug-in has no parameter \"" .. s.name .. "\"") end
end
local function set (which)
    for _, s in ipairs(settings) do ARDOUR.LuaAPI.set_plugin_insert_param(insert, index[s.name], toHost(s, s[which])) end
    -- The plug-in takes the change in its next process cycles, later on a busy machine: wait
    -- until it reports every value (ten seconds at most), then a few cycles more.
    for _ = 1, 100 do
        local taken = true
        for _, s in ipairs(settings) do
            local value = ARDOUR.LuaAPI.get_plugin_insert_param(insert, index[s.name])
            if math.abs(value - toHost(s, s[which])) > 1e-4 then taken = false end
        end
        if taken then break end
        sleep(0.1)
    end
    sleep(0.5)
end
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

export()

if mode == "create" then
    session:save_state("", false, false, false, false, false)
    print("DONE save")
end
close_session()
