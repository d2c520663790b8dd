// Stops an X window from reporting its structure events, configure notifications among them, to
// this client by removing StructureNotifyMask from the mask it selected and keeping the other
// bits. A missing display, a zero window or a failed attribute read does nothing. The whole step
// runs inside an X error trap, and on other platforms it does nothing.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ClientConfigureEvents.h"
#include "XErrorTrap.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
void ClientConfigureEvents::ignore (unsigned long window)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr || window == 0)
        return;
    auto& x11 = *juce::X11Symbols::getInstance();
    XErrorTrap::around ([&]
    {
        XWindowAttributes attributes {};
        if (x11.xGetWindowAttributes (display, (::Window) window, &attributes) != 0)
            x11.xSelectInput (display, (::Window) window, attributes.your_event_mask & ~StructureNotifyMask);
    });
   #else
    (void) window;
   #endif
}
} // namespace sv
