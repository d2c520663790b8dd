// The bundle's entry points: one descriptor per plug-in variant, and the editor's.
#include "Lv2Plugin.h"
#include "Lv2Ui.h"
#include "Lv2Variant.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>

namespace
{
// The handle is the pointer that instantiate got from new Lv2Plugin, so casting it back is valid
// for every callback the host makes on that instance.
sv::Lv2Plugin* pluginOf (LV2_Handle handle) { return static_cast<sv::Lv2Plugin*> (handle); }

// Each variant index gets its own instantiate, so each descriptor builds a plugin with its
// variant's channel count. The bundle path is ignored.
template <size_t variantIndex>
LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    return new sv::Lv2Plugin (sv::lv2Variants[variantIndex].numChannels, rate, features);
}

// The state extension hands saving and restoring to the plugin instance and ignores the flags and
// features the host passes.
const LV2_State_Interface stateInterface {
    [] (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t, const LV2_Feature* const*) {
        return pluginOf (h)->save (store, state);
    },
    [] (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t, const LV2_Feature* const*) {
        return pluginOf (h)->restore (retrieve, state);
    },
};

const LV2_Inline_Display_Interface inlineDisplayInterface {
    [] (LV2_Handle h, uint32_t width, uint32_t maxHeight) { return pluginOf (h)->renderInline (width, maxHeight); },
};

// The host asks for extension data by URI. Only the state and inline display interfaces are
// offered, and any other URI gets nullptr, which tells the host the extension is not supported.
const void* pluginExtension (const char* uri)
{
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &stateInterface;
    if (std::strcmp (uri, sv::inlineDisplay::interfaceUri) == 0)
        return &inlineDisplayInterface;
    return nullptr;
}

// The fields follow LV2_Descriptor's order: URI, instantiate, connect_port, activate, run,
// deactivate, cleanup, extension_data. Cleanup deletes the object that instantiate created with
// new.
template <size_t variantIndex>
constexpr LV2_Descriptor describe()
{
    return { sv::lv2Variants[variantIndex].uri,
             instantiate<variantIndex>,
             [] (LV2_Handle h, uint32_t port, void* data) { pluginOf (h)->connect (port, data); },
             [] (LV2_Handle h) { pluginOf (h)->activate(); },
             [] (LV2_Handle h, uint32_t frames) { pluginOf (h)->run (frames); },
             [] (LV2_Handle h) { pluginOf (h)->deactivate(); },
             [] (LV2_Handle h) { delete pluginOf (h); },
             pluginExtension };
}

// The static_assert makes sure the number of descriptors matches the number of variants exactly,
// so a variant added to lv2Variants also needs a describe<n>() here.
const LV2_Descriptor pluginDescriptors[] { describe<0>(), describe<1>() };
static_assert (std::size (pluginDescriptors) == sv::lv2Variants.size());

// The feature list ends with a null entry. A null list gives nullptr, and when a URI appears twice
// the first match is used.
const void* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

// The editor works on the plugin object itself through instance access and needs a parent window.
// Without either one it returns nullptr, and the host then has no UI. Resize and touch are
// optional and may be passed on as null.
LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                            LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* plugin = static_cast<sv::Lv2Plugin*> (const_cast<void*> (findFeature (features, LV2_INSTANCE_ACCESS_URI)));
    auto* parent = const_cast<void*> (findFeature (features, LV2_UI__parent));
    if (plugin == nullptr || parent == nullptr)
        return nullptr;

    auto* ui = new sv::Lv2Ui (*plugin, write, controller, parent,
                              static_cast<const LV2UI_Resize*> (findFeature (features, LV2_UI__resize)),
                              static_cast<const LV2UI_Touch*> (findFeature (features, LV2_UI__touch)));
    *widget = ui->widget();
    return ui;
}

// Returning 0 from idle keeps the UI open. Each idle call is also where the editor gets its
// regular turn on the host's UI thread.
const LV2UI_Idle_Interface idleInterface { [] (LV2UI_Handle ui) {
    static_cast<sv::Lv2Ui*> (ui)->idle();
    return 0;
} };

const LV2UI_Descriptor uiDescriptor {
    sv::Lv2Variant::uiUri,
    instantiateUi,
    [] (LV2UI_Handle ui) { delete static_cast<sv::Lv2Ui*> (ui); },
    [] (LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) {}, // host values arrive through run()
    [] (const char* uri) -> const void* { return std::strcmp (uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr; },
};
} // namespace

// The host asks for index 0, 1, and so on until it gets nullptr, so it sees exactly one descriptor
// per variant.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index < std::size (pluginDescriptors) ? &pluginDescriptors[index] : nullptr;
}

// There is a single UI, shared by every variant.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &uiDescriptor : nullptr;
}
