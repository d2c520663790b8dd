/*
 * Hosts the control page in a web view and keeps the page and the processor's parameters in step.
 * Before the page is requested, a timer only counts ticks. Once it is requested, each tick pushes
 * meter levels, polls the assist and checks the global oversampling link. While the browser is
 * visible, a start-up window counted from the page's warm-up answer also re-sends the hook, the
 * embed style and full parameter snapshots. Page events arrive in onParamFromJs as bind/value
 * pairs and go to the setFloat/Bool/Choice helpers, which clamp or ignore bad input. If the web
 * view reports a failure, a fallback panel covers the editor.
 */
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "webview/HelperWebView.h"

#include <BinaryData.h>

#include <charconv>
#include <cmath>

namespace
{
// resized requests the page earlier, on the first resize that has a native peer; this tick count
// is only the fallback.
constexpr int pageRequestTick = 15;   // the page is requested on the 16th tick at the latest
constexpr int startupTicks = 90;      // ticks after the page request that carry start-up scripts
// Windows in pageTicks: the hook is sent on ticks 0..59 and the style on 0..44. The parameter and
// size sync runs on ticks 4..30 inclusive, all inside startupTicks.
constexpr int hookTicks = 60, styleTicks = 45, syncFirstTick = 4, syncLastTick = 30;
// A sine's RMS sits 10*log10(2) dB below its peak; meterScript adds this so a sine reads at its
// peak level.
constexpr double sineVuOffsetDb = 3.0103;

// Indexed by the raw "ratio" choice value; page text is matched back with indexOf, so only an
// exact name such as "4" selects a ratio.
const juce::StringArray ratioNames { "1.5", "2", "4", "8", "10" };
// Indexed by the raw "vuRef" choice; leadingInt turns each name into its dB reference, e.g. index
// 2 gives -24.
const juce::StringArray vuRefNames { "-18 dBFS", "-21 dBFS", "-24 dBFS", "-27 dBFS", "-30 dBFS" };

/** A number as the page scripts carry it: fixed decimals, anything non-finite as 0. */
juce::String fixed (double value, int decimals)
{
    // NaN or infinity becomes 0 so the generated script stays valid JavaScript; e.g. fixed (2.0,
    // 2) gives "2.00".
    return juce::String (std::isfinite (value) ? value : 0.0, decimals);
}

// Lower-case literals, so the value can be spliced straight into a script.
juce::String word (bool value) { return value ? "true" : "false"; }

/** The leading integer of a reference name: "-24 dBFS" -> -24. */
int leadingInt (const juce::String& name) { return name.getIntValue(); }

/** A page value as a number: numbers as they are, text by its leading number, anything
    else 0. Text is read here: the framework's own text reading overflows on long digit
    runs and long exponents. */
double numberIn (const juce::var& value)
{
    // Numbers and bools go through the var's own conversion; only text is parsed here.
    if (! value.isString())
        return (double) value;
    const auto text = value.toString().trimStart().toStdString();
    // from_chars accepts a leading minus but not a plus, so one '+' at the very start is skipped;
    // rfind at position 0 tests only the first character.
    const auto* start = text.data() + (text.rfind ('+', 0) == 0 ? 1 : 0);
    double number = 0.0;
    // Trailing text after the number is ignored, so "12dB" reads as 12.
    std::from_chars (start, text.data() + text.size(), number); // leaves 0 for no number or one out of range
    return number;
}

/** A page switch: true, a number other than 0, or text that is "true", "yes" or such a number. */
bool isOn (const juce::var& value)
{
    if (! value.isString())
        return (bool) value;
    const auto text = value.toString().trim();
    // e.g. " 0.5 " is on, "no" is off, "1e3" is on.
    return text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes") || numberIn (value) != 0.0;
}

/** "assist.intensity": digits clamp to 0..2, words starting MIL/AGG pick the ends, anything else is 1. */
int depthIndexFor (const juce::var& value)
{
    const auto text = value.toString().trim();
    if (text.isNotEmpty() && text.containsOnly ("0123456789"))
    {
        // Any number of digits: more than two significant ones is above 2 anyway.
        const auto significant = text.trimCharactersAtStart ("0");
        // e.g. "002" trims to "2" and gives 2; "007" clamps to 2; "000" trims to empty and gives
        // 0.
        return significant.length() > 2 ? 2 : juce::jlimit (0, 2, significant.getIntValue());
    }
    // Only prefixes count: "mild" gives 0, "Aggressive" gives 2, and "medium" or empty text gives
    // 1.
    if (text.startsWithIgnoreCase ("MIL"))
        return 0;
    if (text.startsWithIgnoreCase ("AGG"))
        return 2;
    return 1;
}
} // namespace

// The "__warmup__" answer comes once the page's window.SV exists and the hook is in.
const char* const WebUiEditor::hookScript =
    "if(window.SV&&window.__JUCE__&&window.__JUCE__.backend){"
    "window.SV.onParam=function(b,v){window.__JUCE__.backend.emitEvent('svparam',{bind:b,value:v});};"
    "window.__JUCE__.backend.emitEvent('svparam',{bind:'__warmup__',value:0});}";

// Re-run on every tick of the style window; removing any earlier sv-embedfix element first leaves
// a single style element however often it runs.
const char* const WebUiEditor::embedStyleScript =
    "(function(){var o=document.getElementById('sv-embedfix');if(o)o.remove();var st=document.createElement('style');"
    "st.id='sv-embedfix';st.textContent='html,body{margin:0!important;padding:0!important;overflow:hidden!important;"
    "background:#000!important;}::-webkit-scrollbar{width:0!important;height:0!important;display:none!important;}"
    ":focus{outline:none!important;}div:has(> #op-root){margin:0!important;width:100%!important;overflow:hidden!important;"
    "background:#000!important;}#op-root{overflow:hidden!important;border-radius:0!important;box-shadow:none!important;"
    "clip-path:none!important;}';(document.head||document.documentElement).appendChild(st);})();";

// The usual path: a helper-process web view and the system's manual opener. The second constructor
// lets both be supplied.
WebUiEditor::WebUiEditor (VcaProcessor& p)
    : WebUiEditor (p, [] (sv::WebView::Options options) { return std::make_unique<sv::HelperWebView> (std::move (options)); },
                   sv::ManualOpener::forThisSystem())
{
}

// The assist gets a callback that runs its scripts in the page through evaluate.
WebUiEditor::WebUiEditor (VcaProcessor& p, const WebViewFactory& makeWebView, sv::ManualOpener manualOpener)
    : AudioProcessorEditor (p), processorRef (p), browser (makeWebView (makeOptions())), osChoices (p.apvts),
      assist (p, [this] (const juce::String& script) { evaluate (script); }), manual (std::move (manualOpener))
{
    addAndMakeVisible (*browser);
    // Neither the web view nor the editor takes keyboard focus.
    browser->setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
    // Sizes the editor from sizeChoice before the first tick or resize.
    applySize();
    // From here on, everything runs from timerCallback, resized or the web view's listeners.
    startTimer (tickMs);
}

WebUiEditor::~WebUiEditor()
{
    // Stopped first so no tick reaches browser or assist while members are being destroyed.
    stopTimer();
}

sv::WebView::Options WebUiEditor::makeOptions()
{
    return sv::WebView::Options {}
        .withResourceProvider (&WebUiEditor::provide)
        .withEventListener ("svparam", [this] (const juce::var& payload) { onParamFromJs (payload); })
        .withFailureListener ([this] (const juce::String& what, const juce::String& remedy) { showFallback (what, remedy); })
        .withRestartListener ([this] { pageTicks = 0; pageAnswered = false; }); // a fresh page needs the start-up scripts again
}

void WebUiEditor::showFallback (const juce::String& what, const juce::String& remedy)
{
    // The web view is hidden, not destroyed. Meter scripts still go to it each tick, but the
    // start-up scripts stop because isVisible is false.
    browser->setVisible (false);
    fallback = std::make_unique<sv::FallbackPanel> (processorRef, what, remedy);
    addAndMakeVisible (*fallback);
    fallback->setBounds (getLocalBounds());
}

std::optional<sv::WebResource> WebUiEditor::provide (const juce::String& path)
{
    // Any path whose last segment has a dot is refused. Every other path, including "" and "/",
    // gets the single embedded HTML page; e.g. "/app/ui" gives the page and "/a.css" gives
    // nullopt.
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    if (path.isNotEmpty() && path != "/" && name.containsChar ('.'))
        return std::nullopt;

    const auto* bytes = reinterpret_cast<const std::byte*> (BinaryData::Kelvane_embed_html);
    return sv::WebResource { { bytes, bytes + BinaryData::Kelvane_embed_htmlSize }, "text/html" };
}

void WebUiEditor::resized()
{
    browser->setBounds (getLocalBounds());
    if (fallback != nullptr)
        fallback->setBounds (getLocalBounds());
    // The page is requested once: on the first resize that has a native peer, or by timerCallback
    // at tick 15.
    if (! pageRequested && getPeer() != nullptr)
        requestPage();
}

void WebUiEditor::requestPage()
{
    pageRequested = true;
    browser->loadPage();
}

void WebUiEditor::evaluate (const juce::String& script, sv::WebView::Delivery delivery)
{
    browser->evaluate (script, delivery);
}

void WebUiEditor::timerCallback()
{
    // Before the request, nothing is sent to the page.
    if (! pageRequested)
    {
        if (tickCount >= pageRequestTick)
            requestPage();
        ++tickCount;
        return;
    }

    // The meters go out on every tick with latestOnly delivery.
    evaluate (meterScript (processorRef.meterInDb.load(), processorRef.meterOutDb.load(),
                           processorRef.meterGrDb.load(), vuRefDb()),
              sv::WebView::Delivery::latestOnly);
    pollAssist();
    // false: adopts only when the link reports a change, unlike the forced adoption when the page
    // turns os.global on.
    adoptGlobalOs (false);

    // With the fallback showing, the start-up scripts are skipped; once pageTicks reaches
    // startupTicks, this whole block stops running.
    if (browser->isVisible() && pageTicks < startupTicks)
    {
        if (pageTicks < hookTicks)
            evaluate (hookScript);
        if (pageTicks < styleTicks)
            evaluate (embedStyleScript);
        if (pageTicks >= syncFirstTick && pageTicks <= syncLastTick)
        {
            // Runs on ticks 4..30 of the answered page, giving 27 full snapshots, each followed by
            // the size.
            syncUiFromParams();
            evaluate (sizeScript (sizeChoice));
        }
        // The windows count from the page's answer: a page that loads slowly (a busy
        // machine, a host that drives the message loop itself) still gets all of them.
        if (pageAnswered)
            ++pageTicks;
    }
    ++tickCount;
}

juce::String WebUiEditor::meterScript (float inDb, float outDb, float grDb, double vuRef)
{
    // Level minus reference plus 3.01 dB: an input of -18 dBFS with reference -24 gives -18 + 24 +
    // 3.01 = 9.01, sent as "9.0". The float cast rounds to float precision first.
    const auto vu = [vuRef] (float levelDb) { return (double) (float) ((double) levelDb - vuRef + sineVuOffsetDb); };
    // Gain reduction is sent as a magnitude with two decimals.
    return "if(window.SV){SV.setVU(" + fixed (vu (inDb), 1) + "," + fixed (vu (outDb), 1) + ");SV.setGR("
         + fixed (std::abs ((double) grDb), 2) + ");}";
}

void WebUiEditor::syncUiFromParams()
{
    // One script sets every page control; the window.SV guard makes it do nothing before the page
    // defines SV.
    juce::String script ("if(window.SV){");
    const auto set = [&script] (const char* key, const juce::String& value)
    { script << "SV.setParam('" << key << "'," << value << ");"; };

    set ("input.gain", fixed (rawValue ("inputGain"), 2));
    set ("output.gain", fixed (rawValue ("outputGain"), 2));
    set ("comp.threshold", fixed (rawValue ("threshold"), 1));
    set ("comp.attack", fixed (rawValue ("attack"), 2));
    // Auto release is sent as the quoted string 'AUTO' in place of the time.
    set ("comp.release", rawValue ("releaseAuto") > 0.5f ? juce::String ("'AUTO'") : fixed (rawValue ("release"), 1));
    set ("sc.hpfilter", fixed (rawValue ("scHpFreq"), 1));
    set ("mix.wetdry", fixed (rawValue ("mixWetDry"), 3));
    const auto ratio = rawValue ("ratio");
    // NaN becomes -1. That index, like any outside 0..4, sends an empty string.
    const auto ratioIndex = std::isfinite (ratio) ? juce::roundToInt (ratio) : -1;
    set ("comp.ratio", "'" + (juce::isPositiveAndBelow (ratioIndex, ratioNames.size()) ? ratioNames[ratioIndex] : juce::String()) + "'");
    set ("os.global", word (rawValue ("osGlobal") > 0.5f));
    set ("vu.ref", juce::String (juce::roundToInt (vuRefDb())));
    const auto depth = rawValue ("assistDepth");
    // Truncated to an index; NaN sends 0.
    set ("assist.intensity", juce::String (std::isfinite (depth) ? (int) depth : 0));
    set ("help.tooltips", word (processorRef.showTooltips));

    evaluate (script + "}");
}

double WebUiEditor::vuRefDb() const
{
    // Truncates: 2.0 gives -24 dB. An index outside 0..4, or NaN, gives a 0 dB reference.
    const auto raw = rawValue ("vuRef");
    const auto index = std::isfinite (raw) ? (int) raw : -1;
    return juce::isPositiveAndBelow (index, vuRefNames.size()) ? (double) leadingInt (vuRefNames[index]) : 0.0;
}

float WebUiEditor::rawValue (const juce::String& id) const
{
    // An id missing from the tree reads as 0.
    const auto* value = processorRef.apvts.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

void WebUiEditor::setFloatParam (const juce::String& id, float value)
{
    // Unreadable numbers count as 0; the range's own mapping may not be defined outside it.
    if (auto* param = processorRef.apvts.getParameter (id))
    {
        // e.g. NaN becomes 0 and is clipped to the range. The normalised result is clamped to 0..1
        // again before it reaches the host.
        const auto plain = param->getNormalisableRange().getRange().clipValue (std::isfinite (value) ? value : 0.0f);
        param->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, param->convertTo0to1 (plain)));
    }
}

void WebUiEditor::setBoolParam (const juce::String& id, bool value)
{
    if (auto* param = processorRef.apvts.getParameter (id))
        param->setValueNotifyingHost (value ? 1.0f : 0.0f);
}

void WebUiEditor::setChoiceParam (const juce::String& id, int index)
{
    // Non-choice parameters and indexes out of range, including -1 from indexOf, are ignored.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processorRef.apvts.getParameter (id)))
        if (juce::isPositiveAndBelow (index, choice->choices.size()))
            choice->setValueNotifyingHost (choice->convertTo0to1 ((float) index));
}

void WebUiEditor::onParamFromJs (const juce::var& payload)
{
    const auto bind = payload[juce::Identifier ("bind")].toString();
    const auto& value = payload[juce::Identifier ("value")];
    // Computed once for every bind; only the numeric binds use it.
    const auto number = (float) numberIn (value);

    if (bind == "input.gain")           setFloatParam ("inputGain", number);
    else if (bind == "output.gain")     setFloatParam ("outputGain", number);
    else if (bind == "comp.threshold")  setFloatParam ("threshold", number);
    else if (bind == "comp.attack")     setFloatParam ("attack", number);
    else if (bind == "sc.hpfilter")     setFloatParam ("scHpFreq", number);
    else if (bind == "mix.wetdry")      setFloatParam ("mixWetDry", number);
    else if (bind == "comp.release")
    {
        // Case-insensitive "auto" turns auto on and keeps the stored release time. Any other value
        // turns auto off and sets the time from its number, clipped to the range.
        if (value.toString().equalsIgnoreCase ("AUTO"))
        {
            setBoolParam ("releaseAuto", true);
        }
        else
        {
            setBoolParam ("releaseAuto", false);
            setFloatParam ("release", number);
        }
    }
    else if (bind == "comp.ratio")
    {
        setChoiceParam ("ratio", ratioNames.indexOf (value.toString()));
    }
    else if (bind == "os.global")
    {
        // Turning os.global on also forces adoption of the global choice; turning it off only
        // stores the switch.
        setBoolParam ("osGlobal", isOn (value));
        if (isOn (value))
            adoptGlobalOs (true);
    }
    else if (bind == "os.live" || bind == "os.render")
    {
        // The token's meaning is left to OsChoiceSync.
        pickOversampling (bind == "os.live", value.toString());
    }
    else if (bind == "assist.run")      startAssist();
    else if (bind == "assist.cancel")   cancelAssist();
    else if (bind == "assist.intensity") setChoiceParam ("assistDepth", depthIndexFor (value));
    else if (bind == "help.tooltips")   processorRef.showTooltips = isOn (value);
    else if (bind == "help.manual")     openManual();
    else if (bind == "ui.size")         pickSize (numberIn (value));
    else if (bind == "__warmup__")      pageAnswered = true;
    else if (bind == "vu.ref")
    {
        // e.g. -24.7 truncates to -24 and selects index 2; a value matching no name changes
        // nothing.
        const double wanted = std::trunc (numberIn (value)); // the page's whole dB; NaN matches none
        for (int i = 0; i < vuRefNames.size(); ++i)
        {
            if (leadingInt (vuRefNames[i]) == wanted)
            {
                setChoiceParam ("vuRef", i);
                break;
            }
        }
    }
    // "skin" and anything else: nothing.
}

void WebUiEditor::applySize()
{
    // Integer percent scaling: at 150, 1024x512 becomes 1536x768; at 75 it becomes 768x384.
    setSize (width * sizeChoice / 100, height * sizeChoice / 100);
}

void WebUiEditor::pickSize (double percent)
{
    // Checked before the conversion: a page value may be any double, NaN included.
    if (! (percent >= 0.0 && percent <= 1000.0) || ! sv::EditorScale::isChoice ((int) percent) || (int) percent != percent)
        return;
    // Stored in sizePrefs, applied, then echoed to the page so its control shows the accepted
    // size.
    sizePrefs.store ((int) percent);
    sizeChoice = (int) percent;
    applySize();
    evaluate (sizeScript (sizeChoice));
}

juce::String WebUiEditor::sizeScript (int percent)
{
    return "if(window.SV&&SV.setParam)SV.setParam('ui.size'," + juce::String (percent) + ");";
}

void WebUiEditor::openManual()
{
    const auto outcome = manual.open();
    if (outcome != sv::ManualOpener::Outcome::opened)
        evaluate (manualNoticeScript (outcome));
}

juce::String WebUiEditor::manualNoticeScript (sv::ManualOpener::Outcome outcome)
{
    // Any outcome other than noViewer is reported as "missing".
    const auto* reason = outcome == sv::ManualOpener::Outcome::noViewer ? "noViewer" : "missing";
    return juce::String ("if(window.SV&&SV.manualNotice)SV.manualNotice('") + reason + "');";
}

void WebUiEditor::startAssist()
{
    // Starts with the host play head's tempo and the current time in milliseconds.
    assist.start (sv::AssistPass::tempoOf (processorRef.getPlayHead()), juce::Time::getMillisecondCounterHiRes());
}

void WebUiEditor::cancelAssist()
{
    assist.cancel();
}

void WebUiEditor::pollAssist()
{
    // Called on every tick after the page request; the assist reaches the page through the
    // evaluate callback given at construction.
    assist.poll (juce::Time::getMillisecondCounterHiRes(), vuRefDb());
}

void WebUiEditor::adoptGlobalOs (bool force)
{
    // A snapshot is re-sent only when adopt reports a change and the page is showing.
    if (osChoices.adopt (force) && browser->isVisible())
        syncUiFromParams();
}

int WebUiEditor::osTokenToIndex (const juce::String& token)
{
    return sv::OsChoiceSync::tokenToIndex (token);
}

void WebUiEditor::pickOversampling (bool live, const juce::String& token)
{
    osChoices.pick (live ? sv::OsChoiceSync::Slot::live : sv::OsChoiceSync::Slot::render, token);
}
