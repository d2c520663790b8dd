#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "SizeHints.h"

namespace sv
{
void SizeHints::keep (const juce::Component& editor)
{
    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return;

   #if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;
    auto& x11 = *juce::X11Symbols::getInstance();
    const auto scale = peer->getPlatformScaleFactor();
    const auto width = juce::roundToInt (editor.getWidth() * scale), height = juce::roundToInt (editor.getHeight() * scale);

    const auto window = (::Window) peer->getNativeHandle();
    // No least size: suil's GTK 2 wrapper (Ardour's) would make it the host widget's
    // fixed size request once mapped, and the host window could follow no later size.
    constexpr long pinned = PSize | PBaseSize | PMaxSize;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* hints = x11.xAllocSizeHints();
    if (hints == nullptr)
        return;
    long supplied = 0;
    // The framework's own X symbols have no call for reading them.
    const bool current = XGetWMNormalHints (display, window, hints, &supplied) != 0 && (hints->flags & pinned) == pinned
                         && hints->base_width == width && hints->base_height == height && hints->max_width == width
                         && hints->max_height == height;
    if (current)
    {
        x11.xFree (hints);
        return;
    }
    hints->flags = pinned;
    hints->width = hints->base_width = hints->max_width = width;
    hints->height = hints->base_height = hints->max_height = height;
    x11.xSetWMNormalHints (display, window, hints);
    x11.xFree (hints);
    x11.xFlush (display);
   #endif
}
} // namespace sv
