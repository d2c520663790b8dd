#pragma once

#include "ParameterControl.h"

#include <memory>
#include <vector>

namespace sv
{
/** What the editor shows when its web page cannot run: what went wrong and what to do,
    drawn natively, and below it a native control for every parameter of the
    processor, laid out in columns that fit the panel. Message thread. */
class FallbackPanel final : public juce::Component
{
public:
    FallbackPanel (juce::AudioProcessor& processor, juce::String what, juce::String remedy);

    /** The control row of the parameter with this ID, or null. */
    ParameterControl* findControl (const juce::String& parameterId) const;

    /** The problem and the remedy as shown. */
    const juce::String& getWhat() const noexcept { return what; }
    const juce::String& getRemedy() const noexcept { return remedy; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr const char* headline = "The control page cannot be shown";

private:
    const juce::String what, remedy;
    std::vector<std::unique_ptr<ParameterControl>> controls;

    juce::Rectangle<int> messageArea() const;

    JUCE_DECLARE_NON_COPYABLE (FallbackPanel)
};
} // namespace sv
