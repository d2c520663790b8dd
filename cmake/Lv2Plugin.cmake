# The LV2 plug-in: our own wrapper (source/lv2) around the processor, on the system's LV2
# headers, and its description written at build time from the processor's parameters.
# The bundle lands where the other formats' artefacts are.
find_path (LV2_INCLUDE_DIR lv2/core/lv2.h REQUIRED) # Debian's lv2-dev

set (kelvane_lv2_bundle ${CMAKE_BINARY_DIR}/Kelvane_artefacts/$<CONFIG>/LV2/Kelvane.lv2)

add_library (kelvane_lv2 STATIC
    source/lv2/ControlPortInfo.cpp
    source/lv2/ControlPortSync.cpp
    source/lv2/InlineDisplay.cpp
    source/lv2/Lv2InlineDisplay.cpp
    source/lv2/Lv2MessageThread.cpp
    source/lv2/Lv2Plugin.cpp
    source/lv2/Lv2Turtle.cpp
    source/lv2/Lv2Ui.cpp
    source/lv2/ParentFit.cpp
    source/lv2/SizeHints.cpp)
# The plug-in's shared code as kelvane_core gives it, less the framework's own copy of the
# LV2 headers (for its plug-in hosting), so the system's are the ones compiled against.
target_include_directories (kelvane_lv2 PUBLIC
    source
    $<FILTER:$<TARGET_PROPERTY:Kelvane,INCLUDE_DIRECTORIES>,EXCLUDE,/LV2_SDK>)
target_compile_definitions (kelvane_lv2 PUBLIC
    $<TARGET_PROPERTY:Kelvane,COMPILE_DEFINITIONS>
    KELVANE_LV2_URI="${kelvane_lv2_uri}")
target_link_libraries (kelvane_lv2 PUBLIC Kelvane)

add_executable (kelvane-lv2-ttl tools/lv2-ttl/Main.cpp)
target_link_libraries (kelvane-lv2-ttl PRIVATE kelvane_lv2)

add_library (Kelvane_LV2 MODULE source/lv2/Lv2Entry.cpp)
target_link_libraries (Kelvane_LV2 PRIVATE kelvane_lv2)
set_target_properties (Kelvane_LV2 PROPERTIES
    PREFIX ""
    OUTPUT_NAME Kelvane
    LIBRARY_OUTPUT_DIRECTORY ${kelvane_lv2_bundle}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    JUCE_PLUGIN_ARTEFACT_FILE ${kelvane_lv2_bundle})
# Only the two descriptor functions leave the binary.
target_link_options (Kelvane_LV2 PRIVATE -Wl,--exclude-libs,ALL)
add_dependencies (Kelvane_LV2 kelvane-lv2-ttl)
add_custom_command (TARGET Kelvane_LV2 POST_BUILD
    COMMAND kelvane-lv2-ttl $<TARGET_FILE_DIR:Kelvane_LV2> $<TARGET_FILE_NAME:Kelvane_LV2>
    VERBATIM)
