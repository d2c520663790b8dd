#!/usr/bin/env python3
"""The side-chain fixture of the LV2 tests: writes KEY.wav, a stereo 1 kHz burst at -6 dBFS
from 0.5 s to 1.5 s (or silence with --silent), as long as IN.wav, and JOINED.wav, IN's
channels followed by KEY's: the four inputs of the stereo plug-in, side chain included.
Both as 32-bit float WAV.
usage: side-chain-fixture.py IN.wav KEY.wav JOINED.wav [--silent]"""
import math
import struct
import sys

BURST = (0.5, 1.5)
BURST_PEAK = 0.5
BURST_HZ = 1000.0


def read_wav(path):
    """The rate and the channels (lists of floats) of a PCM or float WAV."""
    data = open(path, 'rb').read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        sys.exit(f'{path}: not a WAV file')
    pos, samples = 12, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b'fmt ':
            tag, channels, rate = struct.unpack('<HHI', body[:8])
            bits = struct.unpack('<H', body[14:16])[0]
            if tag == 0xFFFE:  # extensible: the format is the sub-format's first two bytes
                tag = struct.unpack('<H', body[24:26])[0]
        elif chunk == b'data':
            samples = body
        pos += 8 + size + (size & 1)
    width = bits // 8
    frames = len(samples) // (width * channels)
    if tag == 3:
        values = struct.unpack(f'<{frames * channels}f', samples[:frames * channels * 4])
    else:
        scale = 2.0 ** (bits - 1)
        values = [int.from_bytes(samples[i:i + width], 'little', signed=True) / scale
                  for i in range(0, frames * channels * width, width)]
    return rate, [values[c::channels] for c in range(channels)]


def write_wav(path, rate, channels):
    frames = len(channels[0])
    interleaved = [channels[c][i] for i in range(frames) for c in range(len(channels))]
    data = struct.pack(f'<{len(interleaved)}f', *interleaved)
    fmt = struct.pack('<HHIIHH', 3, len(channels), rate, rate * 4 * len(channels), 4 * len(channels), 32)
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(data)) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<I', len(fmt)) + fmt)
        f.write(b'data' + struct.pack('<I', len(data)) + data)


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    rate, main_channels = read_wav(sys.argv[1])
    silent = sys.argv[4:] == ['--silent']
    frames = len(main_channels[0])
    burst = [BURST_PEAK * math.sin(2.0 * math.pi * BURST_HZ * i / rate)
             if not silent and BURST[0] * rate <= i < BURST[1] * rate else 0.0 for i in range(frames)]
    # The key as it will be read back: rounded to single precision.
    burst = list(struct.unpack(f'<{frames}f', struct.pack(f'<{frames}f', *burst)))
    write_wav(sys.argv[2], rate, [burst, burst])
    write_wav(sys.argv[3], rate, main_channels + [burst, burst])


main()
