#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XErrorTrap.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
int ignoreError (::Display*, ::XErrorEvent*) { return 0; }
} // namespace
#endif

void XErrorTrap::around (const std::function<void()>& calls)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
    {
        calls();
        return;
    }
    auto& x11 = *juce::X11Symbols::getInstance();
    // Errors of earlier calls still go to the handler in place, and those of these calls
    // have all come back before it is put back.
    x11.xSync (display, False);
    const auto previous = x11.xSetErrorHandler (ignoreError);
    calls();
    x11.xSync (display, False);
    x11.xSetErrorHandler (previous);
   #else
    calls();
   #endif
}
} // namespace sv
