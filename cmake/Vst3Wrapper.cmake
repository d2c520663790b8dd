# The VST3 is built on a copy of the framework's VST3 wrapper with our changes applied
# (cmake/patches/vst3-wrapper.patch), in place of the module's own source:
# - setComponentState tells the host that parameter values changed from a later turn of the
#   message loop instead of calling back into it: Ardour 7.3 holds a lock while it restores
#   a state, and its restartComponent waits for that lock, which froze it for good;
# - the buffer mapping no longer copies a channel map (a heap allocation) on every block.
# The wrapper includes the channel-mapping header by a path of its own, so the patched copy of
# that header serves the wrapper alone; nothing else in the plug-in compiles it.
find_program (PATCH_PROGRAM patch REQUIRED)

get_target_property (kelvane_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set (kelvane_vst3_patch ${CMAKE_CURRENT_SOURCE_DIR}/cmake/patches/vst3-wrapper.patch)
set (kelvane_vst3_wrapper_dir ${CMAKE_BINARY_DIR}/vst3-wrapper)
set (kelvane_vst3_wrapper_sources
    ${kelvane_juce_modules}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    ${kelvane_juce_modules}/juce_audio_processors/format_types/juce_VST3Common.h)

file (REMOVE_RECURSE ${kelvane_vst3_wrapper_dir})
foreach (original IN LISTS kelvane_vst3_wrapper_sources)
    # The framework's files have CRLF line ends; the patch is kept with plain ones.
    file (READ ${original} text)
    string (REPLACE "\r\n" "\n" text "${text}")
    get_filename_component (name ${original} NAME)
    file (WRITE ${kelvane_vst3_wrapper_dir}/${name} "${text}")
endforeach ()

execute_process (COMMAND ${PATCH_PROGRAM} --forward --batch --quiet -p1 -i ${kelvane_vst3_patch}
                 WORKING_DIRECTORY ${kelvane_vst3_wrapper_dir}
                 RESULT_VARIABLE patch_result OUTPUT_VARIABLE patch_output ERROR_VARIABLE patch_output)
if (NOT patch_result EQUAL 0)
    message (FATAL_ERROR "The VST3 wrapper patch does not apply to the framework in ${kelvane_juce_modules}:\n${patch_output}")
endif ()
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kelvane_vst3_patch} ${kelvane_vst3_wrapper_sources})

set_property (TARGET juce_audio_plugin_client_VST3 PROPERTY
              INTERFACE_SOURCES ${kelvane_vst3_wrapper_dir}/juce_VST3_Wrapper.cpp)
