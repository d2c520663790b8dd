/*
 * Builds the text of the bundle's four Turtle files from the control-port descriptions, the
 * variant table and the factory presets. Each of manifest(), plugins(), presets() and ui() starts
 * from the shared prefix block and returns a whole file, and writeInto() writes all four into the
 * bundle folder. plugin() gives each port the index Lv2PortLayout assigns for the variant's
 * channel count, the same rule the running plug-in uses to connect ports. presetUri() names each
 * preset in both manifest.ttl and presets.ttl, so the two files refer to the same preset subjects.
 */
#include "Lv2Turtle.h"
#include "InlineDisplayExtension.h"
#include "params/FactoryPresets.h"

#include <iomanip>
#include <sstream>

namespace sv
{
namespace
{
// The namespaces every file begins with; the trailing blank line separates them from the first
// subject.
const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

/** A Turtle number that reads back as the same float. */
juce::String number (float value)
{
    // The classic locale keeps the decimal separator a dot whatever the process locale is, since
    // Turtle accepts no other.
    std::ostringstream out;
    out.imbue (std::locale::classic());
    // Nine significant digits are enough for any float to read back exactly, so 0.1f is written as
    // 0.100000001.
    out << std::setprecision (9) << value;
    return out.str();
}

juce::String quoted (const juce::String& text)
{
    // Backslashes are escaped before quotes; the other order would double the backslashes just
    // added before quotes. For example, a"b becomes "a\"b".
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

juce::String uriRef (const juce::String& uri) { return "<" + uri + ">"; }

/** Both plug-ins, as the object of lv2:appliesTo. */
juce::String everyVariant()
{
    // Every variant's URI is joined into one comma-separated object list, so each preset applies
    // to both the stereo and the mono plug-in.
    juce::StringArray uris;
    for (const auto& variant : lv2Variants)
        uris.add (uriRef (variant.uri));
    return uris.joinIntoString (" , ");
}
} // namespace

juce::String Lv2Turtle::presetUri (const FactoryPreset& preset)
{
    // "Mix Bus 1-2 dB" -> ".../preset/mix-bus-1-2-db": letters and digits, runs of anything else one dash.
    juce::String slug;
    // A leading non-letter adds nothing, because the slug is still empty, and the dash left by a
    // trailing one is trimmed at the return.
    for (const auto c : juce::String (preset.name).toLowerCase())
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            slug << c;
        else if (slug.isNotEmpty() && ! slug.endsWithChar ('-'))
            slug << '-';
    return juce::String (KELVANE_LV2_URI "/preset/") + slug.trimCharactersAtEnd ("-");
}

Lv2Turtle::Lv2Turtle (std::vector<ControlPortInfo> controlPorts, juce::String binaryFileName)
    : controls (std::move (controlPorts)), binary (std::move (binaryFileName))
{
}

juce::String Lv2Turtle::manifest() const
{
    juce::String text = prefixes;
    // Both variants name the same binary and the same dsp.ttl. The manifest only identifies them,
    // and hosts read the full description when they need it.
    for (const auto& variant : lv2Variants)
        text << uriRef (variant.uri) << "\n    a lv2:Plugin ;\n    lv2:binary <" << binary
             << "> ;\n    rdfs:seeAlso <dsp.ttl> .\n\n";
    // Hosts (jalv, Ardour) decide whether their window may be resized by hand from the
    // manifest alone, without reading ui.ttl: the size is picked on the page, and a host
    // window that the user may resize does not shrink when the editor does.
    text << uriRef (Lv2Variant::uiUri) << "\n    a ui:X11UI ;\n    lv2:binary <" << binary
         << "> ;\n    lv2:optionalFeature ui:noUserResize ;\n    rdfs:seeAlso <ui.ttl> .\n";
    // Hosts list a plug-in's presets from the manifest and read their values on loading.
    for (const auto& preset : factoryPresets)
        text << "\n" << uriRef (presetUri (preset)) << "\n    a pset:Preset ;\n    lv2:appliesTo " << everyVariant()
             << " ;\n    rdfs:label " << quoted (preset.name) << " ;\n    rdfs:seeAlso <presets.ttl> .\n";
    return text;
}

juce::String Lv2Turtle::presets() const
{
    juce::String text = prefixes;
    // Hosts match each pset:value to a port by its lv2:symbol, not its index. The parameter's id
    // written here must therefore equal the symbol its control port has in dsp.ttl.
    for (const auto& preset : factoryPresets)
    {
        juce::StringArray ports;
        for (const auto& v : preset.values)
            ports.add ("[ lv2:symbol " + quoted (spec (v.param).id) + " ; pset:value " + number (v.value) + " ]");
        text << uriRef (presetUri (preset)) << "\n    a pset:Preset ;\n    lv2:appliesTo " << everyVariant()
             << " ;\n    rdfs:label " << quoted (preset.name) << " ;\n    rdfs:comment " << quoted (preset.manual)
             << " ;\n    lv2:port " << ports.joinIntoString (" ,\n        ") << " .\n\n";
    }
    return text;
}

juce::String Lv2Turtle::plugins() const
{
    juce::String text = prefixes;
    // Each variant's port groups are written, then its plug-in description, all in one file.
    for (const auto& variant : lv2Variants)
        text << busGroups (variant) << plugin (variant) << "\n";
    return text;
}

juce::String Lv2Turtle::plugin (const Lv2Variant& variant) const
{
    // The layout is built from the control count and the variant's channels. With 16 controls in
    // stereo, controls 0-13 sit at ports 0-13, free-wheeling at 14, latency at 15, inputs at
    // 16-17, outputs at 18-19, side chain at 20-21 and controls 14-15 at 22-23. In mono the inputs
    // sit at 16, outputs at 17, side chain at 18 and control 14 at 19.
    const Lv2PortLayout layout { (int) controls.size(), variant.numChannels };
    juce::String text;
    text << uriRef (variant.uri) << "\n"
         << "    a lv2:Plugin , lv2:CompressorPlugin ;\n"
         << "    doap:name " << quoted (variant.name) << " ;\n"
         << "    doap:maintainer [ foaf:name " << quoted (JucePlugin_Manufacturer) << " ] ;\n"
         << "    doap:release [ doap:revision " << quoted (JucePlugin_VersionString) << " ] ;\n"
         << "    lv2:optionalFeature lv2:hardRTCapable , bufsz:boundedBlockLength , opts:options , urid:map , "
         << uriRef (inlineDisplay::queueDrawUri) << " ;\n"
         << "    opts:supportedOption bufsz:maxBlockLength ;\n"
         << "    lv2:extensionData state:interface , " << uriRef (inlineDisplay::interfaceUri) << " ;\n"
         << "    ui:ui " << uriRef (Lv2Variant::uiUri) << " ;\n"
         << "    lv2:port ";

    juce::StringArray ports;
    // Hosts place a port by its lv2:index, not by its place in this list. The list can therefore
    // follow the parameter table while the indices jump past the audio ports.
    for (size_t i = 0; i < controls.size(); ++i)
        ports.add (controlPort (layout.control ((int) i), controls[i]));
    // The port is connection-optional, so a host may leave free-wheeling unconnected.
    ports.add ("[\n        a lv2:InputPort , lv2:ControlPort ;\n"
               "        lv2:index " + juce::String (layout.freeWheeling()) + " ;\n"
               "        lv2:symbol \"freeWheeling\" ;\n        lv2:name \"Free-wheeling\" ;\n"
               "        lv2:designation lv2:freeWheeling ;\n"
               "        lv2:default 0 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1 ;\n"
               "        lv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n    ]");
    ports.add ("[\n        a lv2:OutputPort , lv2:ControlPort ;\n"
               "        lv2:index " + juce::String (layout.latency()) + " ;\n"
               "        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n"
               "        lv2:designation lv2:latency ;\n"
               "        lv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
               "        units:unit units:frame ;\n    ]");
    // Buses follow in the order input, output, side chain, one port per channel, each at the
    // layout's index for that bus and channel.
    for (const auto bus : { Bus::input, Bus::output, Bus::sideChain })
        for (int c = 0; c < variant.numChannels; ++c)
            ports.add (audioPort (variant, bus == Bus::input    ? layout.audioIn (c)
                                           : bus == Bus::output ? layout.audioOut (c)
                                                                : layout.sideChainIn (c),
                                  bus, c));

    // The port nodes form one comma-separated object list, and the final dot ends the plug-in's
    // statement.
    text << ports.joinIntoString (" , ") << " .\n";
    return text;
}

juce::String Lv2Turtle::controlPort (uint32_t index, const ControlPortInfo& info)
{
    juce::String text;
    text << "[\n        a lv2:InputPort , lv2:ControlPort ;\n"
         << "        lv2:index " << (int) index << " ;\n"
         << "        lv2:symbol " << quoted (info.symbol) << " ;\n"
         << "        lv2:name " << quoted (info.name) << " ;\n"
         << "        lv2:default " << number (info.defaultValue) << " ;\n"
         << "        lv2:minimum " << number (info.minimum) << " ;\n"
         << "        lv2:maximum " << number (info.maximum) << " ;\n";

    switch (info.kind)
    {
        case ControlPortInfo::Kind::toggle:
            text << "        lv2:portProperty lv2:toggled ;\n";
            break;
        case ControlPortInfo::Kind::choice:
        {
            // Each label's scale point takes its position as its value (0, 1, 2…), so the value a
            // host writes for a choice is the label's index.
            text << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n        lv2:scalePoint ";
            juce::StringArray points;
            for (int i = 0; i < info.labels.size(); ++i)
                points.add ("[ rdfs:label " + quoted (info.labels[i]) + " ; rdf:value " + juce::String (i) + " ]");
            text << points.joinIntoString (" , ") << " ;\n";
            break;
        }
        case ControlPortInfo::Kind::continuous:
            if (info.logarithmic)
                text << "        lv2:portProperty pprop:logarithmic ;\n";
            // The unit is written after the units: prefix, so info.unit must be a local name in
            // that namespace; "db", for example, gives units:db.
            if (info.unit.isNotEmpty())
                text << "        units:unit units:" << info.unit << " ;\n";
            break;
    }
    return text + "    ]";
}

namespace
{
/** How a bus shows in the Turtle: its group's fragment and name, its ports' symbol and name. */
struct BusNames
{
    const char *fragment, *groupName, *portName;
    bool input;
};

BusNames namesOf (Lv2Turtle::Bus bus)
{
    switch (bus)
    {
        // The input case breaks to the final return, so every path returns a value.
        case Lv2Turtle::Bus::output: return { "out", "Output", "Out", false };
        case Lv2Turtle::Bus::sideChain: return { "sc", "Side Chain", "Side Chain", true };
        case Lv2Turtle::Bus::input: break;
    }
    return { "in", "Input", "In", true };
}
} // namespace

/** Each plug-in's buses, so hosts see one stereo (or mono) bus each way and the side
    chain as a bus of its own, keying the input's. */
juce::String Lv2Turtle::busGroups (const Lv2Variant& variant)
{
    juce::String text;
    for (const auto bus : { Bus::input, Bus::output, Bus::sideChain })
    {
        const auto names = namesOf (bus);
        // A group's URI is the variant's URI plus "#in", "#out" or "#sc". audioPort() uses the
        // same fragment in pg:group, which is how each port joins its group.
        text << "<" << variant.uri << "#" << names.fragment << ">\n"
             << "    a pg:" << (names.input ? "InputGroup" : "OutputGroup") << " , pg:"
             << (variant.numChannels == 1 ? "MonoGroup" : "StereoGroup") << " ;\n";
        // Only the side-chain group points back at the same variant's input group as the one it
        // keys.
        if (bus == Bus::sideChain)
            text << "    pg:sideChainOf <" << variant.uri << "#in> ;\n";
        text << "    lv2:symbol \"" << names.fragment << "\" ;\n"
             << "    lv2:name \"" << names.groupName << "\" .\n\n";
    }
    return text;
}

juce::String Lv2Turtle::audioPort (const Lv2Variant& variant, uint32_t index, Bus bus, int channel)
{
    // A mono channel gets no suffix and the center designation. In stereo, channel 0 is left and
    // channel 1 is right, so stereo side-chain channel 1 becomes symbol "sc_r", name "Side Chain
    // R", designation pg:right.
    struct Side { const char* symbol; const char* name; const char* designation; };
    constexpr Side mono { "", "", "center" };
    constexpr Side stereo[] { { "_l", " L", "left" }, { "_r", " R", "right" } };
    const auto& side = variant.numChannels == 1 ? mono : stereo[channel];
    const auto names = namesOf (bus);
    // A host may leave the side chain unconnected; it then reads as silence.
    const juce::String sideChainProperties = bus == Bus::sideChain
        ? "        lv2:portProperty lv2:isSideChain , lv2:connectionOptional ;\n" : "";
    return "[\n        a lv2:" + juce::String (names.input ? "InputPort" : "OutputPort") + " , lv2:AudioPort ;\n"
         + "        lv2:index " + juce::String ((int) index) + " ;\n"
         + "        lv2:symbol \"" + names.fragment + side.symbol + "\" ;\n"
         + "        lv2:name \"" + names.portName + side.name + "\" ;\n"
         + sideChainProperties
         + "        pg:group <" + variant.uri + "#" + names.fragment + "> ;\n"
         + "        lv2:designation pg:" + side.designation + " ;\n    ]";
}

juce::String Lv2Turtle::ui() const
{
    juce::String text = prefixes;
    // instance-access is required because the UI works directly on the plug-in object in the same
    // process, not only through ports.
    text << uriRef (Lv2Variant::uiUri) << "\n"
         << "    a ui:X11UI ;\n"
         << "    lv2:requiredFeature ui:parent , ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
         << "    lv2:optionalFeature ui:resize , ui:noUserResize , ui:touch ;\n"
         << "    lv2:extensionData ui:idleInterface .\n";
    return text;
}

bool Lv2Turtle::writeInto (const juce::File& bundle, juce::String& error) const
{
    // The files are written in this order. A failure stops at that file, and the files before it
    // stay written.
    const std::pair<const char*, juce::String> files[] { { "manifest.ttl", manifest() },
                                                         { "dsp.ttl", plugins() },
                                                         { "presets.ttl", presets() },
                                                         { "ui.ttl", ui() } };
    for (const auto& [name, text] : files)
    {
        const auto file = bundle.getChildFile (name);
        // The text is written without Unicode header bytes and with "\n" line endings on every
        // platform.
        if (! file.replaceWithText (text, false, false, "\n"))
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }
    return true;
}

} // namespace sv
