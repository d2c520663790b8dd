-- Loaded by the Ardour host tests' scripts (dofile): what they share. FORMAT ("LV2" or
-- "VST3") names the plug-in's format; EXPORT_DIR and EXPORT_PRESET say where an export
-- goes and as what (ardour-host.sh makes the preset: 32-bit float WAV without dither).
format = os.getenv("FORMAT")
io.stdout:setvbuf("line")
AudioEngine:set_backend("None (Dummy)", "", "")

function fail (message) print("FAIL: " .. message); os.exit(1) end

-- The first two seconds of the session through the master bus, into EXPORT_DIR, or into
-- its sub-folder when one is named.
function export (session, folder)
    local exporter = session:simple_export()
    if not exporter:set_preset(os.getenv("EXPORT_PRESET")) then fail("Ardour does not find the export preset") end
    exporter:set_folder(os.getenv("EXPORT_DIR") .. (folder and ("/" .. folder) or ""))
    exporter:set_range(0, 2 * 48000)
    if not (exporter:check_outputs() and exporter:run_export()) then fail("Ardour's export failed") end
    print("DONE export" .. (folder and (" " .. folder) or ""))
end

-- A new stereo track with the test signal ("Tone" or "Key") as its source.
local signals = { Tone = 0, Key = 1 }
function newSourceTrack (session, name, signal)
    local track = session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                          ARDOUR.TrackMode.Normal, true):front()
    local source = ARDOUR.LuaAPI.new_luaproc(session, "Kelvane Test Signal")
    if source:isnil() then fail("Ardour does not find the test signal") end
    ARDOUR.LuaAPI.set_processor_param(source, 0, signals[signal])
    track:add_processor_by_index(source, 0, nil, true)
    return track
end

function newPlugin (session)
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

-- The plug-in's input controls in port order: each one's port (or parameter) number, and
-- its place among all the plug-in's controls, inputs and outputs, which is the number
-- Ardour's Lua calls take to get and set a value (the two differ after the first port
-- that is not an input control: the LV2's latency output, its audio ports). Returns the
-- list and a table from each control's label to that place.
-- The plug-in after the track's first processor (its signal); returns the insert.
function insertPlugin (session, track)
    local plugin = newPlugin(session)
    if plugin == nil or plugin:isnil() then fail("Ardour does not find the " .. format .. " plug-in") end
    track:add_processor_by_index(plugin, 1, nil, true)
    return plugin:to_insert()
end

function inputControls (plugin)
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
    return inputs, index
end

-- A value in the plug-in's own units as Ardour takes it for a control s (its lower and
-- upper ends, log for a logarithmic range): an LV2 control port takes it as it is, a VST3
-- parameter as its place in the range, 0...1 (geometric for a logarithmic range; a
-- choice's index over the last index).
function toHost (s, value)
    if format ~= "VST3" then return value end
    if s.log then return math.log (value / s.lower) / math.log (s.upper / s.lower) end
    return (value - s.lower) / (s.upper - s.lower)
end
function fromHost (s, value)
    if format ~= "VST3" then return value end
    if s.log then return s.lower * (s.upper / s.lower) ^ value end
    return s.lower + value * (s.upper - s.lower)
end

-- Sets each control s of settings (by its name) to s[which] and waits until the plug-in
-- reports every value (ten seconds at most: it takes a change in its next process
-- cycles, later on a busy machine), then a few cycles more.
function setControls (insert, index, settings, which)
    for _, s in ipairs(settings) do
        if not index[s.name] then fail("the plug-in has no parameter \"" .. s.name .. "\"") end
        ARDOUR.LuaAPI.set_plugin_insert_param(insert, index[s.name], toHost(s, s[which]))
    end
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
