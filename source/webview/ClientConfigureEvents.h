#pragma once

namespace sv
{
/** Keeps the framework's X connection from hearing an embedded window's configure
    events. The framework's embedding answers each of them with an asynchronous call on
    itself that nothing cancels, so one still queued when the embedding goes (a closed
    editor, a restarted helper) runs on freed memory. Those calls only put the client
    back to the bounds its embedder sets anyway. Message thread. */
struct ClientConfigureEvents
{
    /** Call after the embedding has taken the window: it selects the events it wants. */
    static void ignore (unsigned long window);
};
} // namespace sv
