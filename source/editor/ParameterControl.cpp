/*
 * Builds one native row: the parameter's name right-aligned at the left, and a control picked by
 * the parameter's runtime type. Each control is linked to the parameter by the matching JUCE
 * attachment. That link sets the control's starting state and carries later changes both ways.
 */
#include "ParameterControl.h"

namespace sv
{
namespace
{
constexpr int nameWidth = 130, valueBoxWidth = 90, gap = 8, decimals = 2;
}

ParameterControl::ParameterControl (juce::RangedAudioParameter& parameter)
{
    // The parameter ID becomes the component ID, so the row can be found by it.
    setComponentID (parameter.getParameterID());
    name.setText (parameter.getName (64), juce::dontSendNotification);
    name.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (name);

    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        auto button = std::make_unique<juce::ToggleButton>();
        switchLink = std::make_unique<juce::ButtonParameterAttachment> (parameter, *button);
        control = std::move (button);
    }
    else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        auto menu = std::make_unique<juce::ComboBox>();
        // Item IDs start at 1 because a ComboBox treats ID 0 as no selection.
        menu->addItemList (choice->choices, 1);
        choiceLink = std::make_unique<juce::ComboBoxParameterAttachment> (parameter, *menu);
        control = std::move (menu);
    }
    else
    {
        auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, valueBoxWidth, 20);
        slider->setScrollWheelEnabled (false); // scrolling the page must not move values
        sliderLink = std::make_unique<juce::SliderParameterAttachment> (parameter, *slider);
        // The parameters' own texts carry every digit of a value without a step; the
        // attachment reads typed text back through the parameter, unit or not.
        slider->textFromValueFunction = [unit = parameter.getLabel()] (double value)
        { return (juce::String (value, decimals) + " " + unit).trim(); };
        // The text formatter was set after the attachment had already written the value, so the
        // box is redrawn with it.
        slider->updateText();
        control = std::move (slider);
    }

    // Gives the control its name as an accessibility title, since the label is a separate
    // component.
    control->setTitle (parameter.getName (64));
    addAndMakeVisible (*control);
}

void ParameterControl::resized()
{
    auto area = getLocalBounds();
    // The name takes 130 px and the gap 8; the control gets the rest. The control's height is
    // capped at 28 px and centred, so in a 40 px row it sits 6 px from the top.
    name.setBounds (area.removeFromLeft (nameWidth));
    area.removeFromLeft (gap);
    control->setBounds (area.withSizeKeepingCentre (area.getWidth(), juce::jmin (area.getHeight(), 28)));
}
} // namespace sv
