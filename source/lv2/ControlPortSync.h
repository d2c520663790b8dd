#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class VcaProcessor;

namespace sv
{

/** Carries the host's control port values into the processor's parameters.

    On the audio thread, a port counts only when its value differs from the one last
    seen there: the new value goes straight into the parameter and into the raw value
    the signal path reads, without a lock or an allocation, so it is heard in the same
    run(). A value the processor or the editor set meanwhile (the page, the shared
    oversampling choice) therefore stays until the host really moves the port. The
    parameter's listeners (the editor, the parameter tree that the state is saved from)
    hear of the change on the message thread a timer tick later. */
class ControlPortSync : private juce::Timer
{
public:
    explicit ControlPortSync (VcaProcessor&);
    ~ControlPortSync() override;

    int size() const noexcept { return numControls; }
    void connect (int control, const float* port) noexcept;

    /** Audio thread: applies every connected port whose value changed since last seen.
        Non-finite values are ignored. */
    void applyChangedPorts() noexcept;

    /** After a restored state (never during run()): every port counts at the next run().
        Hosts save the ports' values with the state and give them back right after
        restore(), so the next run() plays the values the host shows, also where the
        state's own copy is older (a state saved before a run() took the host's last
        moves). */
    void takeEveryPortNextRun() noexcept;

    /** Tells the parameters' listeners of the changes applied on the audio thread.
        Message thread (or a host thread that saves the state). */
    void notifyListeners();

    /** True while notifyListeners() passes on values that came from the ports, so an
        editor need not report them back to the host. */
    bool isPassingOnPortValues() const noexcept { return passingOn.load(); }

private:
    struct Control
    {
        const float* port = nullptr;
        float lastSeen = 0.0f;
        bool seen = false;
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* raw = nullptr;
        std::atomic<bool> changed { false };
    };

    int numControls = 0;
    std::unique_ptr<Control[]> controls;
    std::atomic<bool> passingOn { false };

    void timerCallback() override { notifyListeners(); }

    static constexpr int notifyIntervalMs = 20;
};

} // namespace sv
