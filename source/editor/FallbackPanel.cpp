/*
 * Shows the problem and its remedy in a band at the top, and below it one ParameterControl for
 * each ranged parameter, created in the processor's parameter order. resized fills the columns top
 * to bottom, so the controls run down the first column and then the second. findControl searches
 * them linearly by component ID.
 */
#include "FallbackPanel.h"

namespace sv
{
namespace
{
constexpr int margin = 16, messageHeight = 84, columns = 2, columnGap = 32;
constexpr float headlineSize = 20.0f, textSize = 15.0f;
const juce::Colour background{ 0xff1c1d20 }, headlineColour{ 0xffffb74d }, textColour{ 0xffe6e6e6 };
} // namespace

FallbackPanel::FallbackPanel (juce::AudioProcessor& processor, juce::String whatWentWrong, juce::String whatToDo)
    : what (std::move (whatWentWrong))
    , remedy (std::move (whatToDo))
{
    setOpaque (true);
    for (auto* parameter : processor.getParameters())
    {
        // Parameters that are not ranged get no control.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            controls.push_back (std::make_unique<ParameterControl> (*ranged));
            addAndMakeVisible (*controls.back());
        }
    }
}

ParameterControl* FallbackPanel::findControl (const juce::String& parameterId) const
{
    for (const auto& control : controls)
        if (control->getComponentID() == parameterId)
            return control.get();
    return nullptr;
}

juce::Rectangle<int> FallbackPanel::messageArea() const
{
    return getLocalBounds().reduced (margin).removeFromTop (messageHeight);
}

void FallbackPanel::paint (juce::Graphics& g)
{
    g.fillAll (background);

    auto area = messageArea();
    g.setColour (headlineColour);
    g.setFont (juce::Font (headlineSize, juce::Font::bold));
    // The headline takes the top 28 pixels of the message band; the text below it wraps to at most
    // five lines.
    g.drawText (headline, area.removeFromTop (28), juce::Justification::centredLeft);

    g.setColour (textColour);
    g.setFont (textSize);
    g.drawFittedText (what + "\n" + remedy, area, juce::Justification::topLeft, 5);
}

void FallbackPanel::resized()
{
    auto area = getLocalBounds().reduced (margin);
    area.removeFromTop (messageHeight + margin);

    // Rows are rounded up: 5 controls in 2 columns give 3 rows, and control 3 then lands in column
    // 1, row 0.
    const auto rows = ((int) controls.size() + columns - 1) / columns;
    // With no controls nothing is laid out, which also keeps the row height from dividing by zero.
    if (rows == 0)
        return;

    const auto columnWidth = (area.getWidth() - columnGap * (columns - 1)) / columns;
    const auto rowHeight = area.getHeight() / rows;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto column = (int) i / rows, row = (int) i % rows;
        controls[i]->setBounds (area.getX() + column * (columnWidth + columnGap), area.getY() + row * rowHeight,
                                columnWidth, rowHeight);
    }
}
} // namespace sv
