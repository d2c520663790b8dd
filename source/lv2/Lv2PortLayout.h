#pragma once

#include <cstdint>

namespace sv
{

/** Where each port of one plug-in variant sits. Saved sessions name ports by index, so
    an index, once given, stays. The rule: the first fourteen parameters (those of the
    first release) have ports 0-13 in the parameter table's order; then come the host's
    free-wheeling switch (14), the latency report (15), the audio inputs and outputs, and
    the side-chain inputs (one per audio input, added before any port had followed the
    outputs); every parameter added since takes the next index after the side-chain
    inputs, in the table's order. New parameters therefore go at the table's end. The
    stereo and the mono variant differ only in their channel count, so the first fourteen
    controls keep their index in both. */
struct Lv2PortLayout
{
    static constexpr int firstReleaseControls = 14;

    int numControls = 0;
    int numChannels = 2;

    uint32_t control (int parameterIndex) const noexcept
    {
        return parameterIndex < firstReleaseControls ? (uint32_t) parameterIndex
                                                     : sideChainIn (numChannels) + (uint32_t) (parameterIndex - firstReleaseControls);
    }
    /** The parameter index of a control port, or -1 for any other port. */
    int parameterAt (uint32_t port) const noexcept
    {
        if (port < (uint32_t) leadingControls())
            return (int) port;
        const auto added = (int64_t) port - (int64_t) sideChainIn (numChannels);
        return added >= 0 && added < numControls - leadingControls() ? leadingControls() + (int) added : -1;
    }
    uint32_t freeWheeling() const noexcept { return (uint32_t) leadingControls(); }
    uint32_t latency() const noexcept { return freeWheeling() + 1; }
    uint32_t audioIn (int channel) const noexcept { return latency() + 1 + (uint32_t) channel; }
    uint32_t audioOut (int channel) const noexcept { return audioIn (numChannels) + (uint32_t) channel; }
    uint32_t sideChainIn (int channel) const noexcept { return audioOut (numChannels) + (uint32_t) channel; }
    uint32_t numPorts() const noexcept { return sideChainIn (numChannels) + (uint32_t) (numControls - leadingControls()); }

private:
    int leadingControls() const noexcept { return numControls < firstReleaseControls ? numControls : firstReleaseControls; }
};

} // namespace sv
