#include "OsGlobalRequest.h"

namespace sv
{

void OsGlobalRequest::post (int live, int render) noexcept
{
    // The leading 1 keeps 0 free to mean empty. For example, live 2 and render 4 pack to 21.
    pending.store (1 + live * renderChoices + render, std::memory_order_release);
}

std::optional<std::pair<int, int>> OsGlobalRequest::take() noexcept
{
    // The exchange empties the mailbox, so each wish is taken once. 21 unpacks as 20 / 8 = 2 and
    // 20 % 8 = 4.
    const int packed = pending.exchange (0, std::memory_order_acquire);
    if (packed == 0)
        return std::nullopt;
    return std::pair { (packed - 1) / renderChoices, (packed - 1) % renderChoices };
}

OsGlobalRequest& OsGlobalRequest::instance() noexcept
{
    static OsGlobalRequest request;
    return request;
}

} // namespace sv
