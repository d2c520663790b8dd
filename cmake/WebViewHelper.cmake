# The web view helper program (WebKitGTK in a process of its own) and its copies beside
# each plug-in binary, where the editor looks for it.
pkg_check_modules (KELVANE_WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)

add_executable (kelvane-webview source/webview/helper/KelvaneWebViewHelper.cpp)
target_link_libraries (kelvane-webview PRIVATE PkgConfig::KELVANE_WEBKIT X11)

set (kelvane_helper_copies)
foreach (format VST3 LV2 Standalone)
    list (APPEND kelvane_helper_copies
          COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:kelvane-webview> $<TARGET_FILE_DIR:Kelvane_${format}>)
endforeach ()

add_custom_target (KelvaneWebViewHelperCopies ALL ${kelvane_helper_copies}
                   DEPENDS kelvane-webview Kelvane_VST3 Kelvane_LV2 Kelvane_Standalone
                   COMMENT "Placing kelvane-webview beside the plug-in binaries")
