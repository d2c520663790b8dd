// The framework's message-thread helpers need its X declarations, which only the first
// inclusion of its GUI module in a translation unit can bring in.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "Lv2MessageThread.h"

namespace sv
{

struct Lv2MessageThread::Owner::Shared
{
    juce::SharedResourcePointer<juce::MessageThread> thread;
};

Lv2MessageThread::Owner::Owner() : shared (std::make_unique<Shared>()) {}
Lv2MessageThread::Owner::~Owner() = default;

struct Lv2MessageThread::HostDriven::Shared
{
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
};

Lv2MessageThread::HostDriven::HostDriven() : shared (std::make_unique<Shared>()) {}
Lv2MessageThread::HostDriven::~HostDriven() = default;

void Lv2MessageThread::HostDriven::dispatchPending()
{
    shared->loop->processPendingEvents();
}

} // namespace sv
