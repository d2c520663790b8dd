#pragma once

#include <memory>

namespace sv
{

/** The framework's message loop for a plug-in inside a host on Linux, as its own plug-in
    clients run it: a thread of its own while no editor is open, and while one is, the
    host's UI thread, which drives the loop through the editor's idle calls. */
class Lv2MessageThread
{
public:
    /** Keeps the shared message thread alive for a plug-in instance. */
    class Owner
    {
    public:
        Owner();
        ~Owner();

    private:
        struct Shared;
        std::unique_ptr<Shared> shared;
    };

    /** While it exists, the calling (host UI) thread is the message thread. */
    class HostDriven
    {
    public:
        HostDriven();
        ~HostDriven();

        /** Dispatches every message waiting for the message thread. */
        void dispatchPending();

    private:
        struct Shared;
        std::unique_ptr<Shared> shared;
    };
};

} // namespace sv
