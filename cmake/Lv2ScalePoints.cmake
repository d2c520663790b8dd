# Run after the framework writes the LV2 description: cmake -DTTL=<dsp.ttl> -P Lv2ScalePoints.cmake
#
# The framework gives each choice parameter the range 0 to its last index but writes the
# scale points as normalised values (for five choices 0, 0.25 … 1), so a host that sets a
# choice by its label sends a value of the wrong scale ("8" would select "1.5"). Every
# scale point list is renumbered 0, 1, 2 … in its order, which is the choice's index.
cmake_minimum_required (VERSION 3.22)

file (READ "${TTL}" text)
set (fixed "")
while (TRUE)
    string (FIND "${text}" "lv2:scalePoint [" start)
    if (start EQUAL -1)
        break ()
    endif ()
    string (SUBSTRING "${text}" 0 ${start} head)
    string (SUBSTRING "${text}" ${start} -1 text)
    string (FIND "${text}" "] ." listEnd)
    if (listEnd EQUAL -1)
        message (FATAL_ERROR "${TTL}: a scale point list does not end")
    endif ()
    string (SUBSTRING "${text}" 0 ${listEnd} points)
    string (SUBSTRING "${text}" ${listEnd} -1 text)

    set (renumbered "")
    set (index 0)
    while (TRUE)
        string (FIND "${points}" "rdf:value " at)
        if (at EQUAL -1)
            break ()
        endif ()
        math (EXPR valueStart "${at} + 10")
        string (SUBSTRING "${points}" 0 ${valueStart} before)
        string (SUBSTRING "${points}" ${valueStart} -1 points)
        string (FIND "${points}" " ;" valueEnd)
        string (SUBSTRING "${points}" ${valueEnd} -1 points)
        string (APPEND renumbered "${before}${index}")
        math (EXPR index "${index} + 1")
    endwhile ()
    string (APPEND fixed "${head}${renumbered}${points}")
endwhile ()
string (APPEND fixed "${text}")
file (WRITE "${TTL}" "${fixed}")
