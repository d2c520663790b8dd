#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace sv
{
/** One parameter as a native control beside its name: a switch for an on/off
    parameter, a menu for a choice, a slider with its value for the rest. The
    framework's attachments keep it in step with the parameter and report each drag,
    pick or click to the host as a change gesture. Its component ID is the parameter's
    ID. Message thread. */
class ParameterControl final : public juce::Component
{
public:
    explicit ParameterControl (juce::RangedAudioParameter& parameter);

    /** The switch, menu or slider. */
    juce::Component& getControl() noexcept { return *control; }

    void resized() override;

private:
    juce::Label name;
    std::unique_ptr<juce::Component> control;
    // After the control: an attachment goes before the control it listens to.
    std::unique_ptr<juce::ButtonParameterAttachment> switchLink;
    std::unique_ptr<juce::ComboBoxParameterAttachment> choiceLink;
    std::unique_ptr<juce::SliderParameterAttachment> sliderLink;

    JUCE_DECLARE_NON_COPYABLE (ParameterControl)
};
} // namespace sv
