#pragma once

namespace sv
{
/** The editor's sizes in percent of its design size, smallest first. The editor offers
    them, and the page's build writes them into the page, which shows them. */
inline constexpr int editorSizeChoices[] = { 75, 100, 125, 150, 200 };
} // namespace sv
