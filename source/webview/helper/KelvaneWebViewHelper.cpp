// kelvane-webview: shows the plug-in's page in WebKitGTK views, each inside a GtkPlug that
// one of the plug-in's editors embeds. One helper serves every editor of a host process;
// the view of a closed editor is kept, page loaded, for the next one. It talks to the
// plug-in over the socket it inherits as file descriptor 3 and exits when that socket
// closes or its parent dies.

#include "../FrameCodec.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// The editor's surface colour, shown until the page has drawn itself.
constexpr GdkRGBA surfaceColour { 0x2d / 255.0, 0x2d / 255.0, 0x2d / 255.0, 1.0 };
constexpr unsigned long surfacePixel = 0x2d2d2d;

// The page fills the whole plug: no margins, scroll bars or focus rings. A user style
// sheet applies from the first paint, before any script has run.
constexpr const char* embedStyle =
    "html,body{margin:0!important;padding:0!important;overflow:hidden!important;background:#2d2d2d!important;}"
    "::-webkit-scrollbar{width:0!important;height:0!important;display:none!important;}"
    ":focus{outline:none!important;}"
    "div:has(> #op-root){margin:0!important;width:100%!important;overflow:hidden!important;background:#2d2d2d!important;}"
    "#op-root{overflow:hidden!important;border-radius:0!important;box-shadow:none!important;clip-path:none!important;}";

// A kept page already runs when a new editor takes it: it is asked to announce itself
// again, so that the editor sends it every value.
constexpr const char* announceAgain = "if(window.SV&&window.SV.announce)window.SV.announce();";

// A kept page waits unseen: it is asked to stop its own clock, which would otherwise
// redraw its meters twenty times a second for no one. The announce request wakes it.
constexpr const char* restScript = "if(window.SV&&window.SV.rest)window.SV.rest();";

// The page's event asking for the keyboard while one of its text fields is being
// edited ({"wanted": true}) and giving it back when the field closes (false).
constexpr const char* keyboardEvent = "svkeyboard";

// Tests count the scripts that reach the pages: with this variable set, the helper keeps
// the number evaluated so far in the file it names.
constexpr const char* scriptCountVariable = "KELVANE_WEBVIEW_SCRIPT_COUNT";

/** A web view and the editor view it serves now (0 while kept for the next editor). */
struct Page
{
    WebKitWebView* web = nullptr;
    GtkWidget* frame = nullptr; // holds the web view, which may be larger than the plug
    std::uint32_t viewId = 0;
    std::string shownUri;
    int largestWidth = 0, largestHeight = 0; // in device pixels, as the editor sends them
};

// A size beyond any screen is not a size an editor can take.
constexpr int largestSizeLimit = 16384;

/** An editor's view: its plug and the page inside. */
struct View
{
    GtkWidget* plug = nullptr;
    Page* page = nullptr;
};

struct HelperState
{
    WebKitWebContext* context = nullptr;
    frames::Decoder decoder;
    std::map<std::uint32_t, WebKitURISchemeRequest*> pendingRequests;
    std::uint32_t nextRequestId = 1;
    std::map<std::uint32_t, View> views;
    View spare; // the last closed view, its page loaded, for the next editor to embed
    unsigned long scriptsEvaluated = 0;
    bool keysLent = false;
    Window keysReturnTo = None; // the focus the keyboard goes back to after a text field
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

WebKitWebView* makeWebView (Page* page);

/** Runs a script in a page, not waiting for what it returns. */
void runScript (WebKitWebView* web, std::string_view script)
{
    webkit_web_view_evaluate_javascript (web, script.data(), (gssize) script.size(), nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Key presses over the page belong to the host: with no key events selected on the
// plug's X window, the server hands them on to the embedding window.
void passKeysToTheEmbedder (GtkWidget* plug)
{
    auto* window = gtk_widget_get_window (plug);
    if (window == nullptr)
        return;
    auto* display = GDK_WINDOW_XDISPLAY (window);
    const auto xid = GDK_WINDOW_XID (window);
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, xid, &attributes) != 0)
        XSelectInput (display, xid, attributes.your_event_mask & ~(KeyPressMask | KeyReleaseMask));
    XSetWindowBackground (display, xid, surfacePixel);
}

// While the page edits a text field it needs the keys: the plug selects them again and
// takes the keyboard focus, and hands it back to where it was (the host) when the
// field closes, unless the user has put it elsewhere meanwhile.
void lendKeys (const View& view, bool wanted)
{
    auto* window = gtk_widget_get_window (view.plug);
    if (window == nullptr || wanted == state.keysLent)
        return;
    auto* gdkDisplay = gdk_window_get_display (window);
    auto* display = GDK_WINDOW_XDISPLAY (window);
    const auto xid = GDK_WINDOW_XID (window);
    constexpr long keyMask = KeyPressMask | KeyReleaseMask;

    gdk_x11_display_error_trap_push (gdkDisplay);
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus (display, &focus, &revertTo);
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, xid, &attributes) != 0)
    {
        if (wanted)
        {
            XSelectInput (display, xid, attributes.your_event_mask | keyMask);
            state.keysReturnTo = focus;
            XSetInputFocus (display, xid, RevertToParent, CurrentTime);
            gtk_widget_grab_focus (GTK_WIDGET (view.page->web));
        }
        else
        {
            XSelectInput (display, xid, attributes.your_event_mask & ~keyMask);
            if (focus == xid)
                XSetInputFocus (display, state.keysReturnTo, RevertToParent, CurrentTime);
        }
        state.keysLent = wanted;
    }
    gdk_x11_display_error_trap_pop_ignored (gdkDisplay);
}

gboolean onPlugMapped (GtkWidget* plug, GdkEvent*, gpointer)
{
    passKeysToTheEmbedder (plug);
    return FALSE;
}

// The embedder letting go of the plug is not the end of the view: the plug-in says
// when it is done (closeView), and the page is kept for the next editor.
gboolean onPlugDeleted (GtkWidget*, GdkEvent*, gpointer)
{
    return TRUE;
}

/** Paints widget's own background in the surface colour until the page draws. */
void paintSurface (GtkWidget* widget)
{
    auto* colour = gdk_rgba_to_string (&surfaceColour);
    auto* css = g_strdup_printf ("* { background-color: %s; }", colour);
    auto* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data (provider, css, -1, nullptr);
    gtk_style_context_add_provider (gtk_widget_get_style_context (widget), GTK_STYLE_PROVIDER (provider),
                                    GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref (provider);
    g_free (css);
    g_free (colour);
}

// The web view is laid out at the largest size its editor may take, whatever the plug's
// size now: the plug shows its top left corner, and a growing editor uncovers a page
// WebKit has drawn already. Resized with the plug, the view would show an empty (black)
// area until WebKit had drawn it at the new size, a tenth of a second in a busy host.
void fitPage (Page* page)
{
    const auto scale = std::max (1, gtk_widget_get_scale_factor (page->frame));
    const auto atLeast = [scale] (int shown, int largest) { return std::max (shown, (largest + scale - 1) / scale); };
    const auto width = atLeast (gtk_widget_get_allocated_width (page->frame), page->largestWidth);
    const auto height = atLeast (gtk_widget_get_allocated_height (page->frame), page->largestHeight);
    int wantedWidth = 0, wantedHeight = 0;
    gtk_widget_get_size_request (GTK_WIDGET (page->web), &wantedWidth, &wantedHeight);
    if (width != wantedWidth || height != wantedHeight)
        gtk_widget_set_size_request (GTK_WIDGET (page->web), width, height);
}

void onFrameAllocated (GtkWidget*, GdkRectangle*, gpointer page)
{
    fitPage (static_cast<Page*> (page));
}

/** Takes the editor's "width height", ignoring anything else. */
void takeLargestSize (Page* page, const std::string& text)
{
    int width = 0, height = 0;
    char extra = 0;
    if (std::sscanf (text.c_str(), "%d %d %c", &width, &height, &extra) != 2 || width <= 0 || height <= 0
        || width > largestSizeLimit || height > largestSizeLimit)
        return;
    page->largestWidth = width;
    page->largestHeight = height;
    fitPage (page);
}

View makeView()
{
    auto* page = new Page();
    page->web = makeWebView (page);
    auto* plug = gtk_plug_new (0);
    paintSurface (plug);
    // A layout does not ask for its children's size: the plug stays the size it is given.
    page->frame = gtk_layout_new (nullptr, nullptr);
    paintSurface (page->frame);
    gtk_container_add (GTK_CONTAINER (plug), page->frame);
    gtk_layout_put (GTK_LAYOUT (page->frame), GTK_WIDGET (page->web), 0, 0);
    g_signal_connect (page->frame, "size-allocate", G_CALLBACK (onFrameAllocated), page);
    g_signal_connect (plug, "delete-event", G_CALLBACK (onPlugDeleted), nullptr);
    g_signal_connect (plug, "map-event", G_CALLBACK (onPlugMapped), nullptr);
    gtk_widget_show_all (plug);
    gtk_widget_realize (plug);
    passKeysToTheEmbedder (plug);
    return View { plug, page };
}

void openView (std::uint32_t id)
{
    if (state.views.count (id) != 0)
        return;

    // The kept view is embedded as it is: its page is loaded already and only repaints.
    const bool kept = state.spare.plug != nullptr;
    const auto view = kept ? state.spare : makeView();
    state.spare = {};
    view.page->viewId = id;
    state.views[id] = view;

    send (frames::Type::ready, frames::withId (id, std::to_string ((unsigned long) gtk_plug_get_id (GTK_PLUG (view.plug)))));
    if (kept)
        runScript (view.page->web, announceAgain);
}

void countScript()
{
    ++state.scriptsEvaluated;
    const char* path = std::getenv (scriptCountVariable);
    if (path == nullptr)
        return;
    // Written beside and renamed, so a reader never sees a half-written number.
    const auto partial = std::string (path) + ".part";
    if (FILE* file = std::fopen (partial.c_str(), "w"))
    {
        std::fprintf (file, "%lu\n", state.scriptsEvaluated);
        std::fclose (file);
        std::rename (partial.c_str(), path);
    }
}

// A view kept for the next editor, its page loaded, so that it only repaints when the
// next editor embeds it. It comes back shown (its editor may have hidden it) and resting.
void keep (const View& view)
{
    gtk_widget_show (GTK_WIDGET (view.page->web));
    runScript (view.page->web, restScript);
    state.spare = view;
}

void closeView (std::uint32_t id)
{
    const auto found = state.views.find (id);
    if (found == state.views.end())
        return;

    const auto view = found->second;
    lendKeys (view, false); // a field left open goes with its editor
    state.views.erase (found);
    view.page->viewId = 0;

    if (state.spare.plug == nullptr && ! view.page->shownUri.empty())
    {
        keep (view);
        return;
    }
    gtk_widget_destroy (view.plug);
    delete view.page;
}

Page* pageOf (std::string_view payload)
{
    if (payload.size() < 4)
        return nullptr;
    const auto found = state.views.find (frames::readU32 (payload, 0));
    return found == state.views.end() ? nullptr : found->second.page;
}

void handleFrame (const frames::Frame& frame)
{
    const std::string_view payload (frame.payload);
    const auto rest = payload.size() < 4 ? std::string() : std::string (payload.substr (4));

    switch (frame.type)
    {
        case frames::Type::openView:
            if (payload.size() >= 4)
                openView (frames::readU32 (payload, 0));
            break;

        case frames::Type::closeView:
            if (payload.size() >= 4)
                closeView (frames::readU32 (payload, 0));
            break;

        case frames::Type::loadPage:
            // A kept page already shows the address: it is not loaded again.
            if (auto* page = pageOf (payload); page != nullptr && isOwnPage (rest.c_str()) && page->shownUri != rest)
            {
                page->shownUri = rest;
                webkit_web_view_load_uri (page->web, rest.c_str());
            }
            break;

        case frames::Type::evaluate:
            if (auto* page = pageOf (payload))
            {
                runScript (page->web, rest);
                countScript();
            }
            break;

        case frames::Type::showView:
            // A hidden web view tells its page so (document.hidden) and draws nothing.
            if (auto* page = pageOf (payload))
                gtk_widget_set_visible (GTK_WIDGET (page->web), rest == "1");
            break;

        case frames::Type::largestSize:
            if (auto* page = pageOf (payload))
                takeLargestSize (page, rest);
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

/** For the page's keyboard event, whether it wants the keyboard; nothing for any other. */
std::optional<bool> keyboardWanted (JSCValue* value, const gchar* json)
{
    std::optional<bool> wanted;
    JSCValue* event = jsc_value_new_from_json (jsc_value_get_context (value), json);
    if (event != nullptr && jsc_value_is_object (event))
    {
        JSCValue* id = jsc_value_object_get_property (event, "eventId");
        JSCValue* payload = jsc_value_object_get_property (event, "payload");
        gchar* name = jsc_value_is_string (id) ? jsc_value_to_string (id) : nullptr;
        if (name != nullptr && std::string_view (name) == keyboardEvent && jsc_value_is_object (payload))
        {
            JSCValue* flag = jsc_value_object_get_property (payload, "wanted");
            wanted = jsc_value_to_boolean (flag);
            g_object_unref (flag);
        }
        g_free (name);
        g_object_unref (payload);
        g_object_unref (id);
    }
    if (event != nullptr)
        g_object_unref (event);
    return wanted;
}

void onScriptMessage (WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer pageData)
{
    const auto* page = static_cast<Page*> (pageData);
    JSCValue* value = webkit_javascript_result_get_js_value (result);
    if (page->viewId == 0)
    {
        // A kept page that speaks has just loaded (the first page, loaded ahead of any
        // editor) or reloaded: it rests too.
        runScript (page->web, restScript);
        return;
    }
    if (! jsc_value_is_string (value))
        return;

    gchar* json = jsc_value_to_string (value);
    if (const auto wanted = keyboardWanted (value, json); wanted.has_value())
        lendKeys (state.views[page->viewId], *wanted);
    else
        send (frames::Type::event, frames::withId (page->viewId, json));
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

WebKitWebContext* sharedContext()
{
    if (state.context == nullptr)
    {
        state.context = webkit_web_context_new_ephemeral();
        webkit_web_context_register_uri_scheme (state.context, scheme, onSchemeRequest, nullptr, nullptr);
        webkit_security_manager_register_uri_scheme_as_secure (webkit_web_context_get_security_manager (state.context), scheme);
    }
    return state.context;
}

WebKitWebView* makeWebView (Page* page)
{
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new (backendScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script (content, script);
    webkit_user_script_unref (script);
    WebKitUserStyleSheet* style = webkit_user_style_sheet_new (embedStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                               WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet (content, style);
    webkit_user_style_sheet_unref (style);
    g_signal_connect (content, "script-message-received::__juce__", G_CALLBACK (onScriptMessage), page);
    webkit_user_content_manager_register_script_message_handler (content, handlerName);

    // Drawn in software into the plug's own window: it repaints on every expose (after
    // a menu or dialog covered it) and costs no GL context under a virtual display. The
    // page's moving parts are small layers: painting just what they sweep costs a
    // fraction of compositing the whole view with OpenGL each frame, which without a GPU
    // (software GL) took a third of a core.
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy (settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    auto* view = WEBKIT_WEB_VIEW (g_object_new (WEBKIT_TYPE_WEB_VIEW,
                                                "web-context", sharedContext(),
                                                "user-content-manager", content,
                                                "settings", settings,
                                                nullptr));
    g_object_unref (content);
    g_object_unref (settings);

    webkit_web_view_set_background_color (view, &surfaceColour);

    g_signal_connect (view, "decide-policy", G_CALLBACK (onDecidePolicy), nullptr);
    g_signal_connect (view, "context-menu", G_CALLBACK (onContextMenu), nullptr);
    g_signal_connect (view, "web-process-terminated", G_CALLBACK (onWebProcessTerminated), nullptr);
    return view;
}

// The plug-in's process while it lives.
pid_t parentAtStart = 0;

// The death signal comes when the thread that started us ends, and the plug-in's process
// may live on: a plug-in framework hands its own message thread over to the host's when
// an editor opens. Only a new parent means that the process is gone.
void onParentThreadEnded (int)
{
    if (getppid() != parentAtStart)
        _exit (0);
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
    parentAtStart = getppid();
    std::signal (SIGHUP, onParentThreadEnded);
    prctl (PR_SET_PDEATHSIG, SIGHUP);
    std::signal (SIGPIPE, SIG_IGN);

    if (! inheritedSocketIsUsable())
    {
        std::fprintf (stderr, "kelvane-webview: started by the Kelvane plug-in only (expects its socket as descriptor 3)\n");
        return 2;
    }

    // The plug-in died before the death signal was set up.
    if (parentAtStart == 1 || getppid() != parentAtStart)
        return 0;

    gdk_set_allowed_backends ("x11"); // XEmbed exists only on X11
    // The plugs draw no GL of their own and WebKit paints in software: setting up GL for
    // the toolkit would only delay the first page.
    g_setenv ("GDK_GL", "disable", FALSE);
    if (! gtk_init_check (&argc, &argv))
    {
        std::fprintf (stderr, "kelvane-webview: cannot open the X display\n");
        return 1;
    }

    // The first view is made and its page loaded at once, kept for the first editor: the
    // plug-in may start this helper ahead of any editor, so that the editor finds WebKit
    // and the page up.
    const auto first = makeView();
    first.page->shownUri = pageRoot;
    webkit_web_view_load_uri (first.page->web, pageRoot);
    keep (first);

    g_unix_fd_add (socketFd, (GIOCondition) (G_IO_IN | G_IO_HUP | G_IO_ERR), onSocket, nullptr);
    gtk_main();

    // WebKit's own processes leave when their connection to us closes; tearing every
    // view down first would only keep the host waiting.
    _exit (0);
}
