/*
 * Shows the processor's editor inside the host's parent window and passes parameter changes to the
 * host as control-port writes. The constructor parents and shows the editor, reports its size and
 * only then registers as listener on the editor and the processor; the destructor removes both
 * listeners before handing the editor back. Parameter changes may come from any thread and only
 * raise a per-parameter flag. idle(), on the host's UI thread, pumps the message loop, keeps the
 * size hints and the parent fit, then writes each flagged value.
 */
#include "Lv2Ui.h"
#include "SizeHints.h"

namespace sv
{

Lv2Ui::Lv2Ui (Lv2Plugin& owner, LV2UI_Write_Function writeFunction, LV2UI_Controller hostController,
              void* parentWindow, const LV2UI_Resize* resizeFeature, const LV2UI_Touch* touchFeature)
    : plugin (owner),
      write (writeFunction),
      controller (hostController),
      touch (touchFeature),
      resize (resizeFeature),
      editor (plugin.getProcessor().createEditorIfNeeded()),
      parentFit (parentWindow),
      numControls (plugin.getLayout().numControls),
      unreported (std::make_unique<std::atomic<bool>[]> ((size_t) numControls))
{
    editor->setOpaque (true);
    editor->addToDesktop (0, parentWindow);
    editor->setVisible (true);
    // The first size is sent explicitly, since the component listener added next only reports
    // later resizes.
    reportSize();
    editor->addComponentListener (this);
    plugin.getProcessor().addListener (this);
}

Lv2Ui::~Lv2Ui()
{
    plugin.getProcessor().removeListener (this);
    editor->removeComponentListener (this);
    // The processor is told before the editor is destroyed, so it drops its reference first.
    plugin.getProcessor().editorBeingDeleted (editor.get());
    editor.reset();
}

LV2UI_Widget Lv2Ui::widget() const
{
    return editor->getWindowHandle();
}

void Lv2Ui::idle()
{
    loop.dispatchPending();
    SizeHints::keep (*editor);
    parentFit.idle (*editor);
    reportChanges();
}

void Lv2Ui::reportSize()
{
    SizeHints::keep (*editor);
    if (resize != nullptr && resize->ui_resize != nullptr)
        resize->ui_resize (resize->handle, editor->getWidth(), editor->getHeight());
}

void Lv2Ui::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        reportSize();
}

void Lv2Ui::reportChanges()
{
    const auto& parameters = plugin.getProcessor().getParameters();
    for (int i = 0; i < numControls; ++i)
    {
        // exchange() reads and clears the flag in one step. A change arriving after it sets the
        // flag again and is written on the next idle, so no change is lost.
        if (! unreported[(size_t) i].exchange (false))
            continue;
        const auto* parameter = static_cast<const juce::RangedAudioParameter*> (parameters[i]);
        // Ports carry plain values within the range declared in dsp.ttl, so the normalised value
        // is converted back. Format 0 marks a plain float control value.
        const float value = parameter->convertFrom0to1 (parameter->getValue());
        write (controller, plugin.getLayout().control (i), sizeof (float), 0, &value);
    }
}

// Any thread (a state may be restored on the host's own); written on the UI thread in idle().
void Lv2Ui::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    // Changes arising from the host's own port values are not flagged, so they are never written
    // back. Indices beyond the control ports are ignored.
    if (juce::isPositiveAndBelow (index, numControls) && ! plugin.getPortSync().isPassingOnPortValues())
        unreported[(size_t) index] = true;
}

void Lv2Ui::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    // Touch is sent only on the message thread, where the host's UI functions may be called.
    if (touch != nullptr && juce::isPositiveAndBelow (index, numControls)
        && juce::MessageManager::getInstance()->isThisTheMessageThread())
        touch->touch (touch->handle, plugin.getLayout().control (index), true);
}

void Lv2Ui::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (touch != nullptr && juce::isPositiveAndBelow (index, numControls)
        && juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        reportChanges(); // the gesture's last value belongs inside it
        touch->touch (touch->handle, plugin.getLayout().control (index), false);
    }
}

} // namespace sv
