/*
 * Keeps one helper process and routes frames between it and the numbered views of Client objects.
 * Views are registered on the message thread. start() spawns the process and reopens every
 * registered view; ended() hands the exit to the supervisor, then either restarts or gives up. The
 * run counter tags the callbacks of each spawn, so work posted by a run that has ended is dropped.
 * The reader thread answers resource requests itself, reading the provider under providerLock.
 * Everything else is posted to the message thread through a weak pointer.
 */
#include "SharedHelper.h"

#include <iostream>

namespace sv
{
std::shared_ptr<SharedHelper> SharedHelper::instance()
{
    // The weak pointer does not keep the helper alive. Once every holder lets go, the next call
    // makes a fresh, unstarted helper.
    static std::weak_ptr<SharedHelper> current;
    auto helper = current.lock();
    if (helper == nullptr)
    {
        helper = std::make_shared<SharedHelper>();
        current = helper;
    }
    return helper;
}

SharedHelper::SharedHelper (juce::File programToRun) : program (std::move (programToRun)) {}

SharedHelper::~SharedHelper()
{
    // Closing the socket ends the helper; frames still queued for the message thread
    // find no helper and are dropped.
    process.reset();
}

// Each call replaces the provider with the caller's. Numbers start at 1, so 0 can mean failure.
std::uint32_t SharedHelper::openView (Client& client, WebView::ResourceProvider resourceProvider)
{
    serveFrom (std::move (resourceProvider));
    const auto view = nextView++;
    // The view is registered before any start. This lets start() send openView for it, and lets a
    // failed start's giveUp tell this client why.
    views[view] = &client;

    if (process != nullptr)
        process->send (frames::Type::openView, frames::withId (view, {}));
    else if (! startSupervised())
        return 0;
    return view;
}

void SharedHelper::warmUp (WebView::ResourceProvider resourceProvider)
{
    if (run != 0) // running, or started before
        return;
    serveFrom (std::move (resourceProvider));
    startSupervised();
}

void SharedHelper::serveFrom (WebView::ResourceProvider resourceProvider)
{
    // The reader thread copies the provider under the same lock.
    std::lock_guard<std::mutex> guard (providerLock);
    provider = std::move (resourceProvider);
}

bool SharedHelper::startSupervised()
{
    // A start after giving up tries afresh: the user may have fixed the cause.
    if (supervisor == nullptr)
        supervisor = std::make_unique<HelperSupervisor> (program);
    return start();
}

void SharedHelper::closeView (std::uint32_t view)
{
    if (views.erase (view) != 0 && process != nullptr)
        process->send (frames::Type::closeView, frames::withId (view, {}));
}

void SharedHelper::send (frames::Type type, std::uint32_t view, std::string_view rest)
{
    if (process != nullptr && views.count (view) != 0)
        process->send (type, frames::withId (view, rest));
}

void SharedHelper::sendLatest (frames::Type type, std::uint32_t view, std::string_view rest)
{
    if (process != nullptr && views.count (view) != 0)
        process->sendLatest (type, frames::withId (view, rest), view);
}

pid_t SharedHelper::getPid() const
{
    return process != nullptr ? process->getPid() : -1;
}

bool SharedHelper::start()
{
    supervisor->starting();
    // Both callbacks capture this run number. An end notice or frame from an earlier run finds a
    // different run and is ignored.
    const auto thisRun = ++run;
    int spawnError = 0;
    process = HelperProcess::start (
        program,
        [this, thisRun] (frames::Frame&& frame, HelperProcess& from) { handleFrameFromReader (std::move (frame), from, thisRun); },
        [weakThis = weak_from_this(), thisRun]
        {
            juce::MessageManager::callAsync ([weakThis, thisRun]
            {
                if (auto helper = weakThis.lock(); helper != nullptr && helper->run == thisRun)
                    helper->ended();
            });
        },
        &spawnError);

    // The spawn error goes to the supervisor, which turns it into the failure that every
    // registered view hears.
    if (process == nullptr)
    {
        giveUp (supervisor->cannotStart (spawnError));
        return false;
    }
    // This covers every registered view: the one openView just added, or all the open views after
    // a restart.
    for (const auto& [view, client] : views)
        process->send (frames::Type::openView, frames::withId (view, {}));
    return true;
}

void SharedHelper::ended()
{
    if (process == nullptr)
        return;

    // The process is reset before the supervisor rules. Until a new start, getPid returns -1 and
    // send and sendLatest drop frames.
    const auto ending = process->finish();
    process.reset();

    const auto failure = supervisor->ended (ending.waitStatus,
                                            juce::String::fromUTF8 (ending.errorOutput.data(), (int) ending.errorOutput.size()),
                                            juce::Time::getMillisecondCounterHiRes());
    // A failure value means the supervisor will not allow another run.
    if (failure.has_value())
    {
        giveUp (*failure);
        return;
    }
    // With no views there is no restart. The next openView starts the helper, because process is
    // null. A failed start has already told the clients through giveUp.
    if (views.empty() || ! start())
        return;

    // Copied first: a client may close its view while it hears the news.
    const auto open = views;
    for (const auto& [view, client] : open)
        if (views.count (view) != 0)
            client->restarted();
}

void SharedHelper::giveUp (const HelperSupervisor::Failure& failure)
{
    std::cerr << failure.line() << std::endl;
    supervisor.reset();
    // The views are emptied before anyone hears, so a client that calls closeView from givenUp
    // sends nothing.
    const auto open = std::exchange (views, {});
    for (const auto& [view, client] : open)
        client->givenUp (failure);
}

// Reader thread. Resources are answered right here (the provider only reads constant
// data); everything else goes to the message thread in arrival order.
void SharedHelper::handleFrameFromReader (frames::Frame&& frame, HelperProcess& from, int fromRun)
{
    if (frame.type == frames::Type::resourceRequest)
    {
        // The payload is a 4-byte request id followed by the UTF-8 path.
        if (frame.payload.size() < 4)
            return;

        const auto id = frames::readU32 (frame.payload, 0);
        const auto path = juce::String::fromUTF8 (frame.payload.data() + 4, (int) frame.payload.size() - 4);
        WebView::ResourceProvider answer;
        {
            std::lock_guard<std::mutex> guard (providerLock);
            // The provider is copied under the lock and called outside it, so a slow provider
            // never blocks serveFrom.
            answer = provider;
        }
        // With no provider or no resource, the answer has an empty MIME type and body. The helper
        // finishes such a request as not found.
        const auto resource = answer != nullptr ? answer (path) : std::nullopt;

        const std::string_view body = resource ? std::string_view (reinterpret_cast<const char*> (resource->data.data()),
                                                                   resource->data.size())
                                               : std::string_view();
        const auto mimeType = resource ? resource->mimeType.toStdString() : std::string();
        from.send (frames::Type::resourceAnswer, frames::resourceAnswer (id, mimeType, body));
        return;
    }

    // The frame moves into the posted call. A helper destroyed or restarted by then drops it.
    juce::MessageManager::callAsync ([weakThis = weak_from_this(), fromRun, message = std::move (frame)]
    {
        if (auto helper = weakThis.lock(); helper != nullptr && helper->run == fromRun)
            helper->deliver (message);
    });
}

void SharedHelper::deliver (const frames::Frame& frame)
{
    // Every delivered payload starts with the 4-byte view number.
    if (frame.payload.size() < 4)
        return;
    // A window up for any view, closed since or not, shows that this run works.
    if (frame.type == frames::Type::ready)
        supervisor->up();
    const auto found = views.find (frames::readU32 (frame.payload, 0));
    if (found == views.end())
        return;

    const auto rest = juce::String::fromUTF8 (frame.payload.data() + 4, (int) frame.payload.size() - 4);
    // Frame types other than ready and event are ignored here.
    if (frame.type == frames::Type::ready)
        found->second->windowUp (rest);
    else if (frame.type == frames::Type::event)
        found->second->pageEvent (rest);
}
} // namespace sv
