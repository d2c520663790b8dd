ardour {
	["type"]    = "dsp",
	name        = "Kelvane Test Tone",
	category    = "Utility",
	description = [[A 110 Hz tone swelling at 3 Hz, computed from the transport position, so every export of the same range gets the same samples. Silent while the transport stands and for the first quarter second, so a plug-in after it meets the tone from rest, as a renderer starting on the exported tone does (Ardour runs its plug-ins before an export starts).]]
}

-- Installed by ardour-session.sh into the test's private Ardour configuration.
function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	sample_rate = rate
end

function dsp_run (ins, outs, n_samples)
	local start = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	local samples = {}
	for s = 1, n_samples do
		local t = (start + s - 1) / sample_rate
		if rolling and t >= 0.25 then
			samples[s] = 0.5 * math.sin (2 * math.pi * 110 * t) * (0.5 + 0.5 * math.sin (2 * math.pi * 3 * t))
		else
			samples[s] = 0
		end
	end
	for c = 1, #outs do
		outs[c]:set_table (samples, n_samples)
	end
end
