#pragma once

#include "lv2/ControlPortInfo.h"
#include "lv2/InlineDisplayExtension.h"
#include "lv2/Lv2PortLayout.h"
#include "params/ParameterSpec.h"

#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace test
{
/** The stereo LV2 plug-in as a host drives it, through its descriptor: a URID map and,
    when asked, Ardour's queue_draw feature, which counts its calls; every control port
    connected at its default, the audio ports to buffers of the largest block. */
class Lv2TestHost
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr uint32_t maxBlock = 4096;

    explicit Lv2TestHost (bool offerQueueDraw)
    {
        const LV2_Feature mapFeature { LV2_URID__map, &map };
        const LV2_Feature drawFeature { sv::inlineDisplay::queueDrawUri, &queueDraw };
        const LV2_Feature* features[] { &mapFeature, offerQueueDraw ? &drawFeature : nullptr, nullptr };
        instance = descriptor->instantiate (descriptor, sampleRate, "", features);

        for (const auto& row : sv::parameterTable)
        {
            controls.push_back (sv::ControlPortInfo::describe (row).defaultValue);
            controlIndex[row.id] = (int) controls.size() - 1;
        }
        for (int i = 0; i < (int) controls.size(); ++i)
            descriptor->connect_port (instance, layout.control (i), &controls[(size_t) i]);
        descriptor->connect_port (instance, layout.freeWheeling(), &freeWheeling);
        descriptor->connect_port (instance, layout.latency(), &latency);
        for (int c = 0; c < layout.numChannels; ++c)
        {
            descriptor->connect_port (instance, layout.audioIn (c), input[(size_t) c].data());
            descriptor->connect_port (instance, layout.audioOut (c), output[(size_t) c].data());
        }
        descriptor->activate (instance);
    }

    ~Lv2TestHost()
    {
        descriptor->deactivate (instance);
        descriptor->cleanup (instance);
    }

    /** A control port's value, by its parameter's id, in the parameter's own units. */
    void set (const char* id, float value) { controls[(size_t) controlIndex.at (id)] = value; }

    /** Plays seconds of a 220 Hz sine of the given peak in blocks of blockSize. */
    void play (double seconds, float peak, uint32_t blockSize)
    {
        for (auto left = (uint32_t) (seconds * sampleRate); left > 0;)
        {
            const auto n = std::min (left, blockSize);
            for (uint32_t i = 0; i < n; ++i, ++played)
                for (auto& channel : input)
                    channel[i] = peak * (float) std::sin (2.0 * M_PI * 220.0 * (double) played / sampleRate);
            descriptor->run (instance, n);
            left -= n;
        }
    }

    /** The plug-in's inline display interface, or nullptr. */
    const LV2_Inline_Display_Interface* inlineDisplay() const
    {
        return static_cast<const LV2_Inline_Display_Interface*> (descriptor->extension_data (sv::inlineDisplay::interfaceUri));
    }

    LV2_Inline_Display_Image_Surface* render (uint32_t width, uint32_t maxHeight)
    {
        return inlineDisplay()->render (instance, width, maxHeight);
    }

    int drawRequests = 0;

private:
    const LV2_Descriptor* descriptor = lv2_descriptor (0);
    const sv::Lv2PortLayout layout { (int) sv::numParameters, 2 };
    LV2_Handle instance = nullptr;
    std::vector<std::string> uris;
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID {
                          auto& known = static_cast<Lv2TestHost*> (handle)->uris;
                          for (size_t i = 0; i < known.size(); ++i)
                              if (known[i] == uri)
                                  return (LV2_URID) i + 1;
                          known.emplace_back (uri);
                          return (LV2_URID) known.size();
                      } };
    LV2_Inline_Display queueDraw { this, [] (void* handle) { ++static_cast<Lv2TestHost*> (handle)->drawRequests; } };
    std::vector<float> controls;
    std::map<std::string, int> controlIndex;
    float freeWheeling = 0.0f, latency = 0.0f;
    std::vector<std::vector<float>> input { 2, std::vector<float> (maxBlock) }, output { 2, std::vector<float> (maxBlock) };
    uint64_t played = 0;
};
} // namespace test
