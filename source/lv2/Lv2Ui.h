#pragma once

#include "Lv2MessageThread.h"
#include "Lv2Plugin.h"
#include "ParentFit.h"

#include <lv2/ui/ui.h>

#include <atomic>
#include <memory>

namespace sv
{

/** The editor as the plug-in's X11 UI, inside the host's parent window. The host's UI
    thread is the message thread while it is open and drives it through idle().

    Parameter changes made here (the page, the shared oversampling choice, a restored
    state) go to the host through its port-writing function, with touch around a
    gesture, so the host records them; the host's own port values reach the processor
    on the next run() and from there the page, so they are never written back.

    Every size the editor takes (the page's size choice) goes to the host through its
    ui:resize feature, so the host's window follows. */
class Lv2Ui : private juce::AudioProcessorListener,
              private juce::ComponentListener
{
public:
    Lv2Ui (Lv2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller, void* parentWindow,
           const LV2UI_Resize* resize, const LV2UI_Touch* touch);
    ~Lv2Ui() override;

    LV2UI_Widget widget() const;

    /** The host's UI thread: runs the message loop, then reports changed parameters. */
    void idle();

private:
    Lv2MessageThread::HostDriven loop;
    Lv2Plugin& plugin;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch;
    const LV2UI_Resize* resize;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    ParentFit parentFit;
    const int numControls;
    std::unique_ptr<std::atomic<bool>[]> unreported;

    void reportChanges();
    void reportSize();

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

} // namespace sv
