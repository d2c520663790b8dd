#pragma once

#include <cstdint>

namespace sv
{

/** Where each port of one plug-in variant sits. The parameters' control ports come first
    (in the processor's parameter order), then the host's free-wheeling switch, the
    latency report, and the audio inputs and outputs. The stereo and the mono variant
    differ only in their channel count, so every control keeps its index in both. */
struct Lv2PortLayout
{
    int numControls = 0;
    int numChannels = 2;

    uint32_t control (int parameterIndex) const noexcept { return (uint32_t) parameterIndex; }
    uint32_t freeWheeling() const noexcept { return (uint32_t) numControls; }
    uint32_t latency() const noexcept { return (uint32_t) numControls + 1; }
    uint32_t audioIn (int channel) const noexcept { return latency() + 1 + (uint32_t) channel; }
    uint32_t audioOut (int channel) const noexcept { return audioIn (numChannels) + (uint32_t) channel; }
    uint32_t numPorts() const noexcept { return audioOut (numChannels); }
};

} // namespace sv
