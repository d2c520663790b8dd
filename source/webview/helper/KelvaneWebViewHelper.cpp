// kelvane-webview: shows the plug-in's page in a WebKitGTK view inside a GtkPlug, which
// the plug-in's editor embeds. It talks to the plug-in over the socket it inherits as
// file descriptor 3 and exits when that socket closes or its parent dies.

#include "../FrameCodec.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace frames = sv::frames;

constexpr int socketFd = 3;
constexpr const char* scheme = "juce";
constexpr const char* pageRoot = "juce://juce.backend/";
constexpr const char* handlerName = "__juce__";

// The page-side object the control page talks to; one message shape for every event.
constexpr const char* backendScript =
    "window.__JUCE__=window.__JUCE__||{};"
    "window.__JUCE__.backend={emitEvent:function(eventId,payload){"
    "window.webkit.messageHandlers.__juce__.postMessage("
    "JSON.stringify({eventId:eventId,payload:payload}));}};";

struct HelperState
{
    WebKitWebView* view = nullptr;
    frames::Decoder decoder;
    std::map<std::uint32_t, WebKitURISchemeRequest*> pendingRequests;
    std::uint32_t nextRequestId = 1;
};

HelperState state;

bool isOwnPage (const char* uri)
{
    return uri != nullptr && g_str_has_prefix (uri, pageRoot);
}

void quit()
{
    if (gtk_main_level() > 0)
        gtk_main_quit();
}

void onPlugDestroyed (GtkWidget*, gpointer)
{
    quit();
}

void send (frames::Type type, std::string_view payload)
{
    if (! frames::sendAll (socketFd, frames::encode (type, payload)))
        quit();
}

void answerResource (std::string_view payload)
{
    if (payload.size() < 8)
        return;

    const auto id = frames::readU32 (payload, 0);
    const auto mimeLength = frames::readU32 (payload, 4);
    const auto found = state.pendingRequests.find (id);

    if (found == state.pendingRequests.end() || mimeLength > payload.size() - 8)
        return;

    auto* request = found->second;
    state.pendingRequests.erase (found);

    if (mimeLength == 0)
    {
        GError* error = g_error_new_literal (G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error (request, error);
        g_error_free (error);
    }
    else
    {
        const std::string mimeType (payload.substr (8, mimeLength));
        const auto body = payload.substr (8 + mimeLength);
        GBytes* bytes = g_bytes_new (body.data(), body.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes (bytes);
        webkit_uri_scheme_request_finish (request, stream, (gint64) body.size(), mimeType.c_str());
        g_object_unref (stream);
        g_bytes_unref (bytes);
    }

    g_object_unref (request);
}

void handleFrame (const frames::Frame& frame)
{
    switch (frame.type)
    {
        case frames::Type::loadPage:
            if (isOwnPage (frame.payload.c_str()))
                webkit_web_view_load_uri (state.view, frame.payload.c_str());
            break;

        case frames::Type::evaluate:
            webkit_web_view_evaluate_javascript (state.view, frame.payload.data(), (gssize) frame.payload.size(),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
            break;

        case frames::Type::resourceAnswer:
            answerResource (frame.payload);
            break;

        default:
            break; // a newer plug-in may send more; ignore what we do not know
    }
}

gboolean onSocket (gint, GIOCondition, gpointer)
{
    char buffer[65536];
    const auto n = ::recv (socketFd, buffer, sizeof (buffer), 0);

    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return G_SOURCE_CONTINUE;

    if (n <= 0)
    {
        quit();
        return G_SOURCE_REMOVE;
    }

    state.decoder.append (buffer, (std::size_t) n);

    frames::Frame frame;
    while (state.decoder.next (frame))
        handleFrame (frame);

    if (state.decoder.isBroken())
    {
        quit();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

void onSchemeRequest (WebKitURISchemeRequest* request, gpointer)
{
    const auto id = state.nextRequestId++;
    state.pendingRequests[id] = WEBKIT_URI_SCHEME_REQUEST (g_object_ref (request));
    send (frames::Type::resourceRequest, frames::withId (id, webkit_uri_scheme_request_get_path (request)));
}

void onScriptMessage (WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer)
{
    JSCValue* value = webkit_javascript_result_get_js_value (result);
    if (! jsc_value_is_string (value))
        return;

    gchar* json = jsc_value_to_string (value);
    send (frames::Type::event, json);
    g_free (json);
}

// Only our own page may be shown: links, redirects and new windows are refused.
gboolean onDecidePolicy (WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;

    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    {
        auto* action = webkit_navigation_policy_decision_get_navigation_action (WEBKIT_NAVIGATION_POLICY_DECISION (decision));
        if (isOwnPage (webkit_uri_request_get_uri (webkit_navigation_action_get_request (action))))
        {
            webkit_policy_decision_use (decision);
            return TRUE;
        }
    }

    webkit_policy_decision_ignore (decision);
    return TRUE;
}

gboolean onContextMenu (WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    return TRUE;
}

void onWebProcessTerminated (WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer)
{
    webkit_web_view_reload (view);
}

WebKitWebView* makeWebView()
{
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme (context, scheme, onSchemeRequest, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure (webkit_web_context_get_security_manager (context), scheme);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new (backendScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script (content, script);
    webkit_user_script_unref (script);
    g_signal_connect (content, "script-message-received::__juce__", G_CALLBACK (onScriptMessage), nullptr);
    webkit_user_content_manager_register_script_message_handler (content, handlerName);

    auto* view = WEBKIT_WEB_VIEW (g_object_new (WEBKIT_TYPE_WEB_VIEW,
                                                "web-context", context,
                                                "user-content-manager", content,
                                                nullptr));
    g_object_unref (content);
    g_object_unref (context);

    const GdkRGBA black { 0.0, 0.0, 0.0, 1.0 };
    webkit_web_view_set_background_color (view, &black);

    // The page is small and its moving parts are small layers: painting just what
    // they sweep costs a fraction of compositing the whole view with OpenGL each
    // frame, which without a GPU (software GL) took a third of a core.
    webkit_settings_set_hardware_acceleration_policy (webkit_web_view_get_settings (view),
                                                      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    g_signal_connect (view, "decide-policy", G_CALLBACK (onDecidePolicy), nullptr);
    g_signal_connect (view, "context-menu", G_CALLBACK (onContextMenu), nullptr);
    g_signal_connect (view, "web-process-terminated", G_CALLBACK (onWebProcessTerminated), nullptr);
    return view;
}

bool inheritedSocketIsUsable()
{
    struct stat info {};
    if (fstat (socketFd, &info) != 0 || ! S_ISSOCK (info.st_mode))
        return false;

    // WebKit's own child processes must not keep our end open.
    return fcntl (socketFd, F_SETFD, FD_CLOEXEC) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    // The plug-in may die without closing anything (a crashed or killed host).
    prctl (PR_SET_PDEATHSIG, SIGTERM);
    std::signal (SIGPIPE, SIG_IGN);

    if (! inheritedSocketIsUsable())
    {
        std::fprintf (stderr, "kelvane-webview: started by the Kelvane plug-in only (expects its socket as descriptor 3)\n");
        return 2;
    }

    // The plug-in died between starting us and the death signal being set up.
    if (getppid() == 1)
        return 0;

    gdk_set_allowed_backends ("x11"); // XEmbed exists only on X11
    if (! gtk_init_check (&argc, &argv))
    {
        std::fprintf (stderr, "kelvane-webview: cannot open the X display\n");
        return 1;
    }

    state.view = makeWebView();

    GtkWidget* plug = gtk_plug_new (0);
    gtk_container_add (GTK_CONTAINER (plug), GTK_WIDGET (state.view));
    g_signal_connect (plug, "destroy", G_CALLBACK (onPlugDestroyed), nullptr);
    gtk_widget_show_all (plug);
    gtk_widget_realize (plug);

    g_unix_fd_add (socketFd, (GIOCondition) (G_IO_IN | G_IO_HUP | G_IO_ERR), onSocket, nullptr);
    send (frames::Type::ready, std::to_string ((unsigned long) gtk_plug_get_id (GTK_PLUG (plug))));

    gtk_main();
    return 0;
}
