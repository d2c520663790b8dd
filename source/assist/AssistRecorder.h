#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace sv
{

/** The assist's recording of the input, and the state of the pass listening to it. The
    processor owns one, so a pass still listening outlives the editor that started it.

    The recording's memory exists only while a pass records: begin() takes it on the
    message thread before the audio thread may write, takeRecording() hands it to the
    analysis and discard() frees it. The audio thread's capture() never allocates, locks
    or waits; the message thread's stop waits only while a capture() that saw the
    recording armed is still writing (one block). */
class AssistRecorder
{
public:
    /** The longest recording a pass holds. */
    static constexpr double capacitySeconds = 14.0;

    /** What a pass recorded: per sample the mono input and its mean square over the
        channels, at the rate the recorder was prepared for. */
    struct Recording
    {
        std::vector<float> mono, meanSquare;
        double sampleRate = 48000.0;
    };

    AssistRecorder() = default;
    ~AssistRecorder() = default;

    /** The rate of what later passes record; drops any recording (a pass still listening
        then has no audio). Set-up thread, with the audio thread not running. */
    void prepare (double sampleRate);

    /** Drops any recording, takes fresh memory for capacitySeconds at the rate, clears the
        position and peak and arms: the audio thread then records from its next block.
        Message thread. Throws std::bad_alloc when the memory cannot be had. */
    void begin();

    /** Disarms and frees the recording. Message thread. */
    void discard() noexcept;

    /** Disarms and hands over what was recorded; the recorder holds no memory
        afterwards, and recordedSamples() and peak() still tell of it. Message thread. */
    Recording takeRecording() noexcept;

    /** Records the block as the host delivered it while armed (channels 0 and 1 at most);
        a full recording ignores the rest. Audio thread: no allocation, no lock. */
    void capture (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Samples recorded so far in the current pass (acquire, so the samples below it are
        complete). Message thread. */
    [[nodiscard]] int recordedSamples() const noexcept { return writePos.load (std::memory_order_acquire); }

    /** The largest magnitude recorded so far in the current pass. Message thread. */
    [[nodiscard]] float peak() const noexcept { return peakLevel.load (std::memory_order_acquire); }

    /** True while the audio thread records. Any thread. */
    [[nodiscard]] bool isArmed() const noexcept { return armed.load (std::memory_order_acquire); }

    /** The rate the recorder was prepared for, in Hz. */
    [[nodiscard]] double sampleRate() const noexcept { return rate; }

    /** The recording so far; empty when no pass holds memory. Message thread, for the
        recorded part only. */
    [[nodiscard]] const std::vector<float>& monoSamples() const noexcept { return recording.mono; }
    [[nodiscard]] const std::vector<float>& meanSquareSamples() const noexcept { return recording.meanSquare; }

    // The listening pass, on the message thread: its length, its deadline, when it
    // started (millisecond counter) and whether it is listening.
    double listenSec = 10.0, deadlineSec = 12.0, startMs = 0.0;
    bool listening = false;

private:
    Recording recording;
    double rate = 48000.0;
    std::atomic<int> writePos { 0 };
    std::atomic<float> peakLevel { 0.0f };
    // Both sides use sequentially consistent order on these two: the audio thread raises
    // writing before it looks at armed, the message thread lowers armed before it looks at
    // writing, so once stop() sees writing low no capture() can still touch the memory.
    std::atomic<bool> armed { false }, writing { false };

    /** Disarms; returns once no capture() is writing. */
    void stop() noexcept;

    JUCE_DECLARE_NON_COPYABLE (AssistRecorder)
};

} // namespace sv
