/*
 * Checks WebView's event dispatch and its resource provision through RecordingWebView, whose emit
 * builds the same JSON message the page sends and passes it to dispatchEvent.
 */
#include "RecordingWebView.h"

#include <gtest/gtest.h>

TEST (WebView, DeliversEachEventToItsListenersInOrder)
{
    std::vector<juce::String> heard;
    RecordingWebView view (sv::WebView::Options {}
                               .withEventListener ("svparam", [&] (const juce::var& p) { heard.push_back ("a:" + p.toString()); })
                               .withEventListener ("other", [&] (const juce::var& p) { heard.push_back ("o:" + p.toString()); })
                               .withEventListener ("svparam", [&] (const juce::var& p) { heard.push_back ("b:" + p.toString()); }));

    for (int i = 0; i < 50; ++i)
        view.emit ("svparam", i);
    view.emit ("other", "x");
    view.emit ("nobody", 1);
    // Neither an id with no listener nor text that is not JSON may reach a listener or stop later
    // delivery.
    view.emitJson ("{broken");

    // 50 "svparam" events reach two listeners each (100) and one "other" event reaches one, making
    // 101.
    ASSERT_EQ (heard.size(), 101u);
    for (int i = 0; i < 50; ++i)
    {
        // Listeners on the same id run in the order they were added, and each event reaches all of
        // its listeners before the next event.
        EXPECT_EQ (heard[(size_t) (2 * i)], "a:" + juce::String (i));
        EXPECT_EQ (heard[(size_t) (2 * i + 1)], "b:" + juce::String (i));
    }
    EXPECT_EQ (heard.back(), "o:x");
}

TEST (WebView, WithoutAProviderNothingIsServed)
{
    RecordingWebView view (sv::WebView::Options {});
    // With default Options no provider is set, so even the root path gets no resource.
    EXPECT_FALSE (view.ask ("/").has_value());
}
