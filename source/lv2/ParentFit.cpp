// The X11 headers are included so the parent's size can be read and changed. Each idle, while
// tries remain, the parent is grown to the editor's window size whenever it is smaller in either
// dimension. Once it holds the editor, the countdown drops to zero and no further idle tries.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ParentFit.h"

namespace sv
{

void ParentFit::idle (const juce::Component& editor)
{
    auto* peer = editor.getPeer();
    if (idlesLeft == 0 || peer == nullptr || parent == 0)
        return;
    // A try counts whenever a peer exists, even if the X calls below fail.
    --idlesLeft;

   #if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;
    auto& x11 = *juce::X11Symbols::getInstance();
    const auto window = (::Window) peer->getNativeHandle();
    XWindowAttributes parentAttributes {}, ownAttributes {};
    if (x11.xGetWindowAttributes (display, (::Window) parent, &parentAttributes) == 0
        || x11.xGetWindowAttributes (display, window, &ownAttributes) == 0)
        return;
    if (parentAttributes.width >= ownAttributes.width && parentAttributes.height >= ownAttributes.height)
    {
        idlesLeft = 0;
        return;
    }
    x11.xResizeWindow (display, (::Window) parent, (unsigned int) ownAttributes.width, (unsigned int) ownAttributes.height);
    x11.xFlush (display);
   #endif
}

} // namespace sv
