#include "PluginEditor.h"
#include "PluginProcessor.h"

WebUiEditor::WebUiEditor (VcaProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    setResizable (false, false);
    setSize (width, height);
}

WebUiEditor::~WebUiEditor() = default;

void WebUiEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1b1b));
}
