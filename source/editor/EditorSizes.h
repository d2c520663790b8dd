#pragma once

namespace sv
{
/** The editor's sizes in percent of its design size, smallest first. The editor offers
    them, and the page's build writes them into the page, which shows them. */
inline constexpr int editorSizeChoices[] = { 75, 100, 125, 150, 200 };

/** How much taller the editor is at 100 % while the page's graph panel is open: the
    panel's height (resources/ui/src/components/GraphPanel.css). */
inline constexpr int editorGraphHeight = 200;
} // namespace sv
