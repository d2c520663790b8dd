-- Run by ardour-sidechain.sh in Ardour's headless Lua session tool, for the plug-in format
-- FORMAT. Two stereo tracks: "Music", the test tone, and "Key", a burst.
-- MODE "dry": each track exported alone (the other muted), into EXPORT_DIR/music and
-- EXPORT_DIR/key: the inputs the renderer gets. MODE "keyed": the plug-in on Music with
-- its side-chain input (Ardour makes one when it adds a plug-in that has side-chain
-- inputs and is told to), Key's output taken from the master bus and connected to that
-- input, the plug-in set to detect on its side chain, and the session exported.
dofile(os.getenv("HOSTS_DIR") .. "/ardour-common.lua")
local mode = os.getenv("MODE")

-- Side-chain source External, threshold -30 dB, ratio 8:1 (its fourth choice).
local settings = {
    { name = "SC Source", value = 1, lower = 0, upper = 1 },
    { name = "Threshold", value = -30, lower = -48, upper = 0 },
    { name = "Ratio", value = 3, lower = 0, upper = 4 },
}

local session = create_session(os.getenv("SESSION_DIR"), "kelvane-sidechain", 48000)
if not session then fail("Ardour cannot create the session") end
local music = newSourceTrack(session, "Music", "Tone")
local key = newSourceTrack(session, "Key", "Key")

local function setMuted (track, muted)
    track:mute_control():set_value(muted and 1 or 0, PBD.GroupControlDisposition.NoGroup)
end

if mode == "dry" then
    setMuted(key, true)
    export(session, "music")
    setMuted(key, false)
    setMuted(music, true)
    export(session, "key")
    close_session()
    return
end

ARDOUR.config():set_setup_sidechain(true)
local insert = insertPlugin(session, music)
if not insert:has_sidechain() then fail("Ardour gave the " .. format .. " no side-chain input") end
local sidechain = insert:sidechain_input()
print(string.format("SIDECHAIN %d inputs", sidechain:n_ports():n_audio()))

key:output():disconnect_all(nil)
for c = 0, sidechain:n_ports():n_audio() - 1 do
    if sidechain:audio(c):connect(key:output():audio(c):name()) ~= 0 then
        fail("Ardour cannot connect Key to the side-chain input " .. sidechain:audio(c):name())
    end
end

local _, index = inputControls(insert:plugin(0))
setControls(insert, index, settings, "value")
export(session)
close_session()
