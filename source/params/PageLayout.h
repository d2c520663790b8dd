#pragma once

#include <cstddef>
#include <string>

namespace sv
{
/** The layout message the page takes its parameters from: one JSON object by parameter
    id, each with its range, step, default, scale, kind, the page control's bind key and,
    for a choice, its names (the ASSIST depth also its reduction targets). The editor
    sends it when the page announces itself, and the build writes it into the page as
    its starting layout. Plain C++, so that the build can run it before the plug-in. */
std::string pageLayoutJson();

/** The programs' names as the page's preset menu lists them, "Default" first, as a JSON
    list. */
std::string programNamesJson();

/** Whole numbers as a JSON list: "[75,100,125]". */
template <std::size_t size>
std::string jsonList (const int (&values)[size])
{
    std::string list;
    for (const auto value : values)
        list += (list.empty() ? "" : ",") + std::to_string (value);
    return "[" + list + "]";
}
} // namespace sv
