#pragma once

#include <functional>

namespace sv
{
/** Runs calls on the framework's X connection with their X errors ignored. A window of
    another process can be gone by the time the plug-in calls on it (the helper's plug,
    when the helper has died), and a host's own X error handler may end the process on
    such an error (GTK's does); the framework installs none of its own in a plug-in.
    Message thread. */
struct XErrorTrap
{
    static void around (const std::function<void()>& calls);
};
} // namespace sv
