# Framework configuration shared by everything that compiles against the plug-in's code.
function (kelvane_configure_juce target)
    target_compile_definitions (${target} PUBLIC
        JUCE_WEB_BROWSER=0                # the editor hosts its own web view
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_FLAC=1                   # the system's libFLAC, linked in CMakeLists.txt
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_LAME_AUDIO_FORMAT=0
        JUCE_USE_WINDOWS_MEDIA_FORMAT=0)
endfunction ()
