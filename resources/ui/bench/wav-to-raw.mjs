// Turns a WAV file (16/24/32-bit PCM or 32-bit float) into raw 16-bit stereo
// samples repeated to at least the given length, for ALSA's file capture in
// page-cost.sh. Usage: node bench/wav-to-raw.mjs IN.wav OUT.raw SECONDS
import { readFileSync, writeFileSync } from 'node:fs';

const [input, output, seconds] = process.argv.slice(2);
const wav = readFileSync(input);
let format = null;
let data = null;
for (let at = 12; at + 8 <= wav.length;) {
  const id = wav.toString('ascii', at, at + 4);
  const size = wav.readUInt32LE(at + 4);
  if (id === 'fmt ') format = { tag: wav.readUInt16LE(at + 8), channels: wav.readUInt16LE(at + 10), rate: wav.readUInt32LE(at + 12), bits: wav.readUInt16LE(at + 22) };
  if (id === 'data') data = wav.subarray(at + 8, at + 8 + size);
  at += 8 + size + (size & 1);
}
if (!format || !data) throw new Error(`${input}: no fmt or data chunk`);
const bytes = format.bits / 8;
const read = (offset) => {
  if (format.tag === 3) return wav.readFloatLE(data.byteOffset - wav.byteOffset + offset);
  const v = data.readIntLE(offset, bytes);
  return v / 2 ** (format.bits - 1);
};
const frames = Math.floor(data.length / (bytes * format.channels));
const wanted = Math.ceil(Number(seconds) * format.rate);
const out = Buffer.alloc(Math.max(wanted, frames) * 4);
for (let i = 0; i * 4 < out.length; i++) {
  const frame = i % frames;
  for (let c = 0; c < 2; c++) {
    const v = read((frame * format.channels + Math.min(c, format.channels - 1)) * bytes);
    out.writeInt16LE(Math.max(-32768, Math.min(32767, Math.round(v * 32767))), i * 4 + c * 2);
  }
}
writeFileSync(output, out);
console.log(`${output}: ${out.length / 4} frames at ${format.rate} Hz`);
