-- Run by ardour-session.sh in Ardour's headless Lua session tool. MODE "create": a new
-- session with a test tone into the LV2 on a stereo track, a few parameters moved, kept
-- as a user preset, exported, saved; MODE "reopen": the saved session loaded again and
-- exported again; MODE "preset": the saved session loaded, the parameters moved away,
-- the preset loaded into the running plug-in and exported again.
-- Each mode prints one line per parameter as Ardour sees it:
-- name|value|lower|upper|enumeration|integer|toggled|logarithmic
-- and a line for each step done, so the caller can tell a finished run from one that died.
local dir, mode = os.getenv("SESSION_DIR"), os.getenv("MODE")
local exportDir, exportPreset = os.getenv("EXPORT_DIR"), os.getenv("EXPORT_PRESET")
local exportSamples = 2 * 48000
local presetName = "Kelvane test"
io.stdout:setvbuf("line")
AudioEngine:set_backend("None (Dummy)", "", "")

local session
if mode == "create" then
    session = create_session(dir, "kelvane", 48000)
else
    session = load_session(dir, "kelvane")
end
if not session then print("FAIL: Ardour cannot " .. mode .. " the session"); os.exit(1) end

local insert
if mode == "create" then
    local track = session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order,
                                          ARDOUR.TrackMode.Normal, true):front()
    local tone = ARDOUR.LuaAPI.new_luaproc(session, "Kelvane Test Tone")
    if tone:isnil() then print("FAIL: Ardour does not find the test tone"); os.exit(1) end
    track:add_processor_by_index(tone, 0, nil, true)
    local plugin = ARDOUR.LuaAPI.new_plugin(session, "https://solvarin.com/plugins/kelvane", ARDOUR.PluginType.LV2, "")
    if plugin:isnil() then print("FAIL: Ardour does not find the plug-in"); os.exit(1) end
    track:add_processor_by_index(plugin, 1, nil, true)
    insert = plugin:to_insert()
    -- Control port indices: threshold 2, release 4, releaseAuto 5, ratio 7, osRender 10.
    for index, value in pairs({ [2] = -30, [4] = 450, [5] = 1, [7] = 3, [10] = 6 }) do
        ARDOUR.LuaAPI.set_plugin_insert_param(insert, index, value)
    end
    if not insert:plugin(0):save_preset(presetName).valid then print("FAIL: Ardour cannot save a preset"); os.exit(1) end
else
    insert = session:route_by_name("Drums"):nth_plugin(1):to_insert()
end

local plugin = insert:plugin(0)
if mode == "preset" then
    for index, value in pairs({ [2] = -10, [4] = 100, [5] = 0, [7] = 1, [10] = 1 }) do
        ARDOUR.LuaAPI.set_plugin_insert_param(insert, index, value)
    end
    local preset = plugin:preset_by_label(presetName)
    if preset == nil or not plugin:load_preset(preset) then print("FAIL: Ardour cannot find or load the preset"); os.exit(1) end
end
for i = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_is_control(i) and plugin:parameter_is_input(i) then
        local _, described = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
        local d = described[2]
        print(string.format("PARAM %s|%g|%g|%g|%s|%s|%s|%s", plugin:parameter_label(i),
                            ARDOUR.LuaAPI.get_plugin_insert_param(insert, i), d.lower, d.upper,
                            tostring(d.enumeration), tostring(d.integer_step), tostring(d.toggled),
                            tostring(d.logarithmic)))
    end
end

-- The session's first two seconds through the master bus, as 32-bit float without dither.
local export = session:simple_export()
if not export:set_preset(exportPreset) then print("FAIL: Ardour does not find the export preset"); os.exit(1) end
export:set_folder(exportDir)
export:set_range(0, exportSamples)
if not (export:check_outputs() and export:run_export()) then print("FAIL: Ardour's export failed"); os.exit(1) end
print("DONE export")

if mode == "create" then
    session:save_state("", false, false, false, false, false)
    print("DONE save")
end
close_session()
