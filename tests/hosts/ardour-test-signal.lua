ardour {
	["type"]    = "dsp",
	name        = "Kelvane Test Signal",
	category    = "Utility",
	description = [[A test signal computed from the transport position, so every export of the same range gets the same samples; silent while the transport stands. "Tone": a 110 Hz tone swelling at 3 Hz, silent for the first quarter second, so a plug-in after it meets the tone from rest, as a renderer starting on the exported tone does (Ardour runs its plug-ins before an export starts). "Key": a 1 kHz burst at -6 dBFS from 0.75 s to 1.25 s, for a side-chain input.]]
}

-- Installed by ardour-host.sh into the test's private Ardour configuration.
function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_params ()
	return { { ["type"] = "input", name = "Signal", min = 0, max = 1, default = 0, enum = true,
	           scalepoints = { ["Tone"] = 0, ["Key"] = 1 } } }
end

function dsp_init (rate)
	sample_rate = rate
end

local function tone (t)
	if t < 0.25 then return 0 end
	return 0.5 * math.sin (2 * math.pi * 110 * t) * (0.5 + 0.5 * math.sin (2 * math.pi * 3 * t))
end

local function key (t)
	if t < 0.75 or t >= 1.25 then return 0 end
	return 0.5 * math.sin (2 * math.pi * 1000 * t)
end

function dsp_run (ins, outs, n_samples)
	local signal = CtrlPorts:array ()[1] == 1 and key or tone
	local start = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	local samples = {}
	for s = 1, n_samples do
		samples[s] = rolling and signal ((start + s - 1) / sample_rate) or 0
	end
	for c = 1, #outs do
		outs[c]:set_table (samples, n_samples)
	end
end
