# The framework's code compiles without our warnings: its modules folder is a system
# include folder for every target of the project (so <juce_core/juce_core.h> and all it
# includes are system headers), and its module sources (the framework's own translation
# units, compiled into whichever target links a module) are compiled with -w. The
# project's own sources keep juce_recommended_warning_flags.
#
# Runs once every directory has been added (deferred to the end of the top directory),
# so it reaches the targets of tests/, tools/ and bench/ as well.
function (kelvane_quiet_framework)
    set (modules "${JUCE_MODULES_DIR}")
    if (NOT modules)
        return ()
    endif ()

    # The framework's translation units: each module's top-level sources.
    file (GLOB units LIST_DIRECTORIES false "${modules}/*/*.cpp" "${modules}/*/*.c")

    # Every directory of the project.
    set (directories "${CMAKE_SOURCE_DIR}")
    set (pending "${CMAKE_SOURCE_DIR}")
    while (pending)
        list (POP_FRONT pending dir)
        get_property (subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
        list (APPEND directories ${subdirs})
        list (APPEND pending ${subdirs})
    endwhile ()

    set_source_files_properties (${units} DIRECTORY ${directories} PROPERTIES COMPILE_OPTIONS "-w")

    foreach (dir IN LISTS directories)
        get_property (targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach (target IN LISTS targets)
            get_target_property (type ${target} TYPE)
            if (NOT type STREQUAL "UTILITY" AND NOT type STREQUAL "INTERFACE_LIBRARY")
                target_include_directories (${target} SYSTEM PRIVATE "${modules}")
            endif ()
        endforeach ()
    endforeach ()
endfunction ()

cmake_language (DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL kelvane_quiet_framework)
