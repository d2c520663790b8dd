-- Run by ardour-session.sh in Ardour's headless Lua session tool. MODE "create": a new
-- session with the LV2 on a stereo track, a few parameters moved, saved; MODE "reopen":
-- the saved session loaded again. Both print one line per parameter as Ardour sees it:
-- name|value|lower|upper|enumeration|integer|toggled|logarithmic
local dir, mode = os.getenv("SESSION_DIR"), os.getenv("MODE")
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
    local plugin = ARDOUR.LuaAPI.new_plugin(session, "https://solvarin.com/plugins/kelvane", ARDOUR.PluginType.LV2, "")
    if plugin:isnil() then print("FAIL: Ardour does not find the plug-in"); os.exit(1) end
    track:add_processor_by_index(plugin, 0, nil, true)
    insert = plugin:to_insert()
    -- Control port indices: threshold 2, release 4, releaseAuto 5, ratio 7, osRender 10.
    for index, value in pairs({ [2] = -30, [4] = 450, [5] = 1, [7] = 3, [10] = 6 }) do
        ARDOUR.LuaAPI.set_plugin_insert_param(insert, index, value)
    end
else
    insert = session:route_by_name("Drums"):nth_plugin(0):to_insert()
end

local plugin = insert:plugin(0)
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
session:save_state("", false, false, false, false, false)
close_session()
