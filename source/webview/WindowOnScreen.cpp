// Requires the component to be showing and to have a peer. On X11 it then asks the server whether
// the peer's window is viewable. Elsewhere, or when X cannot answer, it trusts those flags.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowOnScreen.h"

namespace sv
{
bool WindowOnScreen::check (const juce::Component& component)
{
    auto* peer = component.getPeer();
    if (! component.isShowing() || peer == nullptr)
        return false;

   #if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return true;
    XWindowAttributes attributes {};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) peer->getNativeHandle(), &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
   #else
    return true;
   #endif
}
} // namespace sv
