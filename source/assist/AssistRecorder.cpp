/*
 * Records the input of an assist pass into mono and mean-square buffers. begin() sizes those
 * buffers on the message thread and arms the recorder, the audio thread's capture() fills them,
 * and takeRecording() or discard() disarms and then hands over or frees the memory. The armed and
 * writing flags form a handshake, so stop() returns only once no block is mid-write. writePos is
 * published last with a release store, so a reader that loads it with acquire sees the samples
 * below it complete.
 */
#include "AssistRecorder.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace sv
{

void AssistRecorder::prepare (double sampleRate)
{
    // Discarding first disarms, so no recording made at the old rate survives into the new one.
    discard();
    rate = sampleRate;
    writePos.store (0, std::memory_order_relaxed);
    peakLevel.store (0.0f, std::memory_order_relaxed);
}

void AssistRecorder::begin()
{
    discard();
    // At 48000 Hz the 14 s capacity gives 672000 samples; the max keeps at least one sample when
    // the rate is zero or tiny.
    const auto size = (size_t) std::max ((int) (rate * capacitySeconds), 1);
    recording.mono.assign (size, 0.0f);
    recording.meanSquare.assign (size, 0.0f);
    recording.sampleRate = rate;
    writePos.store (0, std::memory_order_relaxed);
    peakLevel.store (0.0f, std::memory_order_relaxed);
    // Arming comes last, after the sizing and the cleared position, so a capture() that sees armed
    // true finds the memory ready.
    armed.store (true, std::memory_order_seq_cst);
}

void AssistRecorder::stop() noexcept
{
    armed.store (false, std::memory_order_seq_cst);
    while (writing.load (std::memory_order_seq_cst))
        std::this_thread::yield();
}

void AssistRecorder::discard() noexcept
{
    stop();
    recording = {}; // a moved-in empty recording, so the memory goes, not only the contents
}

AssistRecorder::Recording AssistRecorder::takeRecording() noexcept
{
    stop();
    // Assigning a fresh Recording after the move leaves the recorder with no memory of its own.
    auto taken = std::move (recording);
    recording = {};
    // writePos is not cleared here, so recordedSamples() and peak() still describe the taken
    // recording.
    const auto kept = (size_t) std::clamp (recordedSamples(), 0, (int) taken.mono.size());
    taken.mono.resize (kept);
    taken.meanSquare.resize (kept);
    return taken;
}

void AssistRecorder::capture (const juce::AudioBuffer<float>& buffer) noexcept
{
    // writing goes high before armed is read; this is one half of the handshake that stop() relies
    // on.
    writing.store (true, std::memory_order_seq_cst);
    if (! armed.load (std::memory_order_seq_cst))
    {
        writing.store (false, std::memory_order_release);
        return;
    }

    // Armed: the memory and the position stay as begin() left them until writing is low.
    const int c = buffer.getNumChannels(), n = buffer.getNumSamples();
    const int pos = writePos.load (std::memory_order_relaxed);
    const int size = (int) recording.mono.size();
    // Once pos reaches size, the recording is full and later blocks write nothing.
    if (c > 0 && n > 0 && pos < size)
    {
        const float* x0 = buffer.getReadPointer (0);
        const float* x1 = c != 1 ? buffer.getReadPointer (1) : nullptr;
        // w is 1 for one channel and 0.5 for two or more: left 0.4 and right 0.2 give mono 0.3 and
        // meanSquare (0.16 + 0.04) / 2 = 0.1.
        const float w = 1.0f / (float) std::min (c, 2);
        // With 100 samples of room left and a 512-sample block, only 100 samples are written and
        // pos then equals size.
        const int count = std::min (n, size - pos);
        float peak = peakLevel.load (std::memory_order_relaxed);
        float* mono = recording.mono.data() + pos;
        float* meanSquare = recording.meanSquare.data() + pos;
        for (int i = 0; i < count; ++i)
        {
            float s = x0[i], q = x0[i] * x0[i];
            peak = std::max (peak, std::abs (x0[i]));
            if (x1 != nullptr)
            {
                s += x1[i];
                q += x1[i] * x1[i];
                peak = std::max (peak, std::abs (x1[i]));
            }
            mono[i] = w * s;
            meanSquare[i] = w * q;
        }
        peakLevel.store (peak, std::memory_order_release);
        writePos.store (pos + count, std::memory_order_release);
    }
    writing.store (false, std::memory_order_release);
}

} // namespace sv
