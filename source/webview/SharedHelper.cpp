#include "SharedHelper.h"

namespace sv
{
std::shared_ptr<SharedHelper> SharedHelper::instance()
{
    static std::weak_ptr<SharedHelper> current;
    auto helper = current.lock();
    if (helper == nullptr)
    {
        helper = std::make_shared<SharedHelper>();
        current = helper;
    }
    return helper;
}

SharedHelper::~SharedHelper()
{
    // Closing the socket ends the helper; frames still queued for the message thread
    // find no helper and are dropped.
    process.reset();
}

bool SharedHelper::ensureRunning()
{
    if (process != nullptr && process->isConnected())
        return true;

    process.reset();
    handlers.clear(); // views of a helper that died are gone with it
    process = HelperProcess::start (HelperProcess::shippedProgram(),
                                    [this] (frames::Frame&& frame, HelperProcess& from) { handleFrameFromReader (std::move (frame), from); });
    return process != nullptr;
}

std::uint32_t SharedHelper::openView (WebView::ResourceProvider resourceProvider, ViewHandler handler)
{
    if (! ensureRunning())
        return 0;

    {
        std::lock_guard<std::mutex> guard (providerLock);
        provider = std::move (resourceProvider);
    }
    const auto view = nextView++;
    handlers[view] = std::move (handler);
    process->send (frames::Type::openView, frames::withId (view, {}));
    return view;
}

void SharedHelper::closeView (std::uint32_t view)
{
    if (handlers.erase (view) != 0 && process != nullptr)
        process->send (frames::Type::closeView, frames::withId (view, {}));
}

void SharedHelper::send (frames::Type type, std::uint32_t view, std::string_view rest)
{
    if (process != nullptr && handlers.count (view) != 0)
        process->send (type, frames::withId (view, rest));
}

void SharedHelper::sendLatest (frames::Type type, std::uint32_t view, std::string_view rest)
{
    if (process != nullptr && handlers.count (view) != 0)
        process->sendLatest (type, frames::withId (view, rest), view);
}

pid_t SharedHelper::getPid() const
{
    return process != nullptr ? process->getPid() : -1;
}

// Reader thread. Resources are answered right here (the provider only reads constant
// data); everything else goes to the message thread in arrival order.
void SharedHelper::handleFrameFromReader (frames::Frame&& frame, HelperProcess& from)
{
    if (frame.type == frames::Type::resourceRequest)
    {
        if (frame.payload.size() < 4)
            return;

        const auto id = frames::readU32 (frame.payload, 0);
        const auto path = juce::String::fromUTF8 (frame.payload.data() + 4, (int) frame.payload.size() - 4);
        WebView::ResourceProvider answer;
        {
            std::lock_guard<std::mutex> guard (providerLock);
            answer = provider;
        }
        const auto resource = answer != nullptr ? answer (path) : std::nullopt;

        const std::string_view body = resource ? std::string_view (reinterpret_cast<const char*> (resource->data.data()),
                                                                   resource->data.size())
                                               : std::string_view();
        const auto mimeType = resource ? resource->mimeType.toStdString() : std::string();
        from.send (frames::Type::resourceAnswer, frames::resourceAnswer (id, mimeType, body));
        return;
    }

    juce::MessageManager::callAsync ([weakThis = weak_from_this(), message = std::move (frame)]
    {
        if (auto helper = weakThis.lock())
            helper->deliver (message);
    });
}

void SharedHelper::deliver (const frames::Frame& frame)
{
    if (frame.payload.size() < 4)
        return;
    const auto found = handlers.find (frames::readU32 (frame.payload, 0));
    if (found != handlers.end())
        found->second (frame);
}
} // namespace sv
