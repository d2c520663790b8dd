-- Run by scripts/package-roundtrip.sh in Ardour's headless Lua session tool: a new session
-- on the dummy backend, and Kelvane as LV2 and as VST3, each as Ardour found it in the
-- system's plug-in folders, inserted on a track. One line per format:
-- LOADED format|URI or path|parameters, or FAIL.
local dir = os.getenv("SESSION_DIR")
io.stdout:setvbuf("line")
AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session(dir, "kelvane", 48000)
if not session then print("FAIL: Ardour cannot create a session"); os.exit(1) end
local track = session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()

for _, format in ipairs({ { "LV2", ARDOUR.PluginType.LV2 }, { "VST3", ARDOUR.PluginType.VST3 } }) do
    local found = nil
    for info in ARDOUR.LuaAPI.list_plugins():iter() do
        local named = format[1] == "LV2" and info.unique_id == "https://solvarin.com/plugins/kelvane"
                      or format[1] == "VST3" and info.name == "Kelvane"
        if info.type == format[2] and named then found = info end
    end
    if found == nil then
        print("FAIL: Ardour lists no " .. format[1] .. " Kelvane")
    else
        local plugin = ARDOUR.LuaAPI.new_plugin(session, found.unique_id, format[2], "")
        if plugin:isnil() then
            print("FAIL: Ardour cannot load the " .. format[1] .. " from " .. found.path)
        else
            track:add_processor_by_index(plugin, 0, nil, true)
            -- An LV2's path is not its bundle: its URI says which plug-in it is.
            local where = format[1] == "LV2" and found.unique_id or found.path
            print(string.format("LOADED %s|%s|%d", format[1], where, plugin:to_insert():plugin(0):parameter_count()))
        end
    end
end
close_session()
