#pragma once

#include <cstddef>
#include <iterator>

namespace sv
{
/** Every parameter, in the order hosts list them. A new parameter goes at the end: the
    order is the hosts' parameter order and decides LV2 port indices (Lv2PortLayout). */
enum class Param
{
    inputGain,
    outputGain,
    threshold,
    attack,
    release,
    releaseAuto,
    scHpFreq,
    ratio,
    mixWetDry,
    osLive,
    osRender,
    osGlobal,
    vuRef,
    assistDepth,
    scSource,
    scListen,
    stereoLink,
    count
};

/** One parameter as the processor, the hosts, the command line and the page see it.
    Ranges and defaults are in the parameter's own units: dB, ms, Hz, the wet share;
    for a choice, its index; for a switch, 0 or 1. */
struct ParameterSpec
{
    enum class Kind
    {
        number,
        toggle,
        choice
    };

    /** How positions along the range map to values: evenly, or with the geometric mean
        of the ends in the middle (times and frequencies). */
    enum class Scale
    {
        linear,
        geometric
    };

    /** How the page writes the value (PageValue) and how the editor takes what it sends. */
    enum class PageForm
    {
        number,       // a number with `decimals` decimals
        releaseTime,  // a number; the page's 'AUTO' leaves it as it is
        autoSwitch,   // 'AUTO' on the same key as a time: the key shows 'AUTO' while on
        choiceName,   // the choice's name, quoted
        factor,       // an oversampling choice, written "4×"; picked through the shared choice
        sharedSwitch, // true/false; switched on, the instance takes the shared choice
        wholeDb,      // a reference's whole dB (-18 for "-18 dBFS")
        depthIndex,   // the choice's index; taken from digits or a depth's name
        onOff         // true/false both ways
    };

    struct Choices
    {
        const char* const* names = nullptr;
        int size = 0;
    };

    Param param;
    const char* id;
    const char* name;
    Kind kind;
    float minimum, maximum, step, defaultValue;
    Scale scale;
    const char* unit;
    Choices choices;
    const char* bind; // the page control's key
    PageForm page;
    int decimals;     // the page's decimals for PageForm::number and releaseTime
};

/** The width of the compressor's soft knee around the threshold, in dB. */
inline constexpr float kneeWidthDb = 6.0f;

namespace parameterChoices
{
inline constexpr const char* ratio[] = { "1.5", "2", "4", "8", "10" };
inline constexpr const char* osLive[] = { "Off", "2x", "4x", "8x", "16x" };
inline constexpr const char* osRender[] = { "Off", "2x", "4x", "8x", "16x", "32x", "64x", "128x" };
inline constexpr const char* vuRef[] = { "-18 dBFS", "-21 dBFS", "-24 dBFS", "-27 dBFS", "-30 dBFS" };
inline constexpr const char* assistDepth[] = { "Mild", "Moderate", "Aggressive" };
inline constexpr const char* scSource[] = { "Internal", "External" };
/** The per-hit gain reduction each ASSIST depth aims at, in dB, by choice. */
inline constexpr int assistDepthTargetsDb[] = { 2, 4, 6 };
static_assert (std::size (assistDepthTargetsDb) == std::size (assistDepth), "one target per depth");

template <size_t size>
constexpr ParameterSpec::Choices of (const char* const (&names)[size]) { return { names, (int) size }; }
} // namespace parameterChoices

namespace parameterRows
{
using K = ParameterSpec::Kind;
using S = ParameterSpec::Scale;
using F = ParameterSpec::PageForm;
namespace c = parameterChoices;

constexpr ParameterSpec number (Param p, const char* id, const char* name, float minimum, float maximum, float step,
                                float defaultValue, S scale, const char* unit, const char* bind, F page, int decimals)
{
    return { p, id, name, K::number, minimum, maximum, step, defaultValue, scale, unit, {}, bind, page, decimals };
}

constexpr ParameterSpec toggle (Param p, const char* id, const char* name, const char* bind, F page)
{
    return { p, id, name, K::toggle, 0.0f, 1.0f, 1.0f, 0.0f, S::linear, "", {}, bind, page, 0 };
}

constexpr ParameterSpec choice (Param p, const char* id, const char* name, ParameterSpec::Choices choices,
                                int defaultIndex, const char* bind, F page)
{
    return { p, id, name, K::choice, 0.0f, (float) (choices.size - 1), 1.0f, (float) defaultIndex, S::linear, "",
             choices, bind, page, 0 };
}

inline constexpr ParameterSpec table[] = {
    // clang-format off
    number (Param::inputGain, "inputGain", "Input Gain", -24.0f, 24.0f, 0.1f, 0.0f, S::linear, "dB", "input.gain", F::number, 2),
    number (Param::outputGain, "outputGain", "Output Gain", -24.0f, 24.0f, 0.1f, 0.0f, S::linear, "dB", "output.gain", F::number, 2),
    number (Param::threshold, "threshold", "Threshold", -48.0f, 0.0f, 0.1f, -18.0f, S::linear, "dB", "comp.threshold", F::number, 1),
    number (Param::attack, "attack", "Attack", 0.1f, 100.0f, 0.0f, 5.0f, S::geometric, "ms", "comp.attack", F::number, 2),
    number (Param::release, "release", "Release", 50.0f, 2000.0f, 0.0f, 200.0f, S::geometric, "ms", "comp.release", F::releaseTime, 1),
    toggle (Param::releaseAuto, "releaseAuto", "Release Auto", "comp.release", F::autoSwitch),
    number (Param::scHpFreq, "scHpFreq", "SC HP Filter", 20.0f, 500.0f, 0.0f, 20.0f, S::geometric, "Hz", "sc.hpfilter", F::number, 1),
    choice (Param::ratio, "ratio", "Ratio", c::of (c::ratio), 2, "comp.ratio", F::choiceName),
    number (Param::mixWetDry, "mixWetDry", "Mix", 0.0f, 1.0f, 0.001f, 1.0f, S::linear, "", "mix.wetdry", F::number, 3),
    choice (Param::osLive, "osLive", "Oversampling (Live)", c::of (c::osLive), 2, "os.live", F::factor),
    choice (Param::osRender, "osRender", "Oversampling (Render)", c::of (c::osRender), 4, "os.render", F::factor),
    toggle (Param::osGlobal, "osGlobal", "Oversampling Global", "os.global", F::sharedSwitch),
    choice (Param::vuRef, "vuRef", "0 VU Ref", c::of (c::vuRef), 0, "vu.ref", F::wholeDb),
    choice (Param::assistDepth, "assistDepth", "ASSIST Depth", c::of (c::assistDepth), 1, "assist.intensity", F::depthIndex),
    choice (Param::scSource, "scSource", "SC Source", c::of (c::scSource), 0, "sc.source", F::choiceName),
    toggle (Param::scListen, "scListen", "SC Listen", "sc.listen", F::onOff),
    number (Param::stereoLink, "stereoLink", "Stereo Link", 0.0f, 100.0f, 1.0f, 100.0f, S::linear, "%", "sc.link", F::number, 0),
    // clang-format on
};
} // namespace parameterRows

/** The one description of every parameter, row i describing Param i. */
inline constexpr const auto& parameterTable = parameterRows::table;

inline constexpr int numParameters = (int) Param::count;
static_assert (sizeof (parameterTable) / sizeof (parameterTable[0]) == (size_t) numParameters, "one row per Param");

/** The row describing p. */
constexpr const ParameterSpec& spec (Param p) { return parameterTable[(int) p]; }

/** The name of p's default choice. */
constexpr const char* defaultChoice (Param p) { return spec (p).choices.names[(int) spec (p).defaultValue]; }

constexpr bool rowsAreInParamOrder()
{
    for (int i = 0; i < numParameters; ++i)
        if ((int) parameterTable[i].param != i)
            return false;
    return true;
}
static_assert (rowsAreInParamOrder(), "row i describes Param i");

/** The number a choice's name starts with ("1.5" -> 1.5f, "-18 dBFS" -> -18), for names
    that are numbers: decimal digits with an optional sign and point. */
constexpr float leadingNumber (const char* name)
{
    const bool negative = *name == '-';
    if (negative)
        ++name;
    float value = 0.0f, scale = 1.0f;
    bool fraction = false;
    for (; (*name >= '0' && *name <= '9') || (*name == '.' && ! fraction); ++name)
    {
        if (*name == '.')
            fraction = true;
        else if (fraction)
            value += (float) (*name - '0') * (scale /= 10.0f);
        else
            value = value * 10.0f + (float) (*name - '0');
    }
    return negative ? -value : value;
}
} // namespace sv
