#include "OsGlobalChoice.h"

namespace sv
{

OsGlobalChoice& OsGlobalChoice::instance() noexcept
{
    // A function-local static, built once on the first call from any thread.
    static OsGlobalChoice choice;
    return choice;
}

} // namespace sv
