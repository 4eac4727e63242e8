#include "ChoosePluginFromMenu.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

using namespace fervaline_engine;

namespace
{
    juce::StringArray getTypes()
    {
        // The registry has filled itself by the time an Edit exists (its master volume is a
        // built-in).
        return FilterManager::getInstance()->getRegisteredBuiltInTypes();
    }

    juce::Array<juce::PluginDescription> getKnownPlugins()
    {
        return FilterManager::getInstance()->getKnownPluginList().getTypes();
    }
}

juce::String PluginMenu::getDisplayName (const juce::String& type)
{
    static const std::pair<const char*, const char*> names[] =
    {
        { "volume",     "Volume & Pan Plugin" },
        { "vca",        "VCA" },
        { "level",      "Level Meter" },
        { "4bandEq",    "4-Band Equaliser" },
        { "reverb",     "Reverb" },
        { "compressor", "Compressor" },
        { "chorus",     "Chorus" },
        { "delay",      "Delay" },
        { "phaser",     "Phaser" },
        { "pitchShifter", "Pitch Shifter" },
        { "sampler",    "Sampler" },
        { "midiModifier", "MIDI Modifier" },
        { "midipatchbay", "MIDI Patch Bay" },
        { "patchbay",   "Patch Bay" },
        { "auxsend",    "Aux Send" },
        { "auxreturn",  "Aux Return" },
        { "text",       "Text" },
        { "freezePoint", "Freeze Point" },
        { "insert",     "Insert Plugin" }
    };

    // Its own name is not translated.
    if (type == "lowpass")
        return "LPF/HPF";

    for (auto& n : names)
        if (type == n.first)
            return TRANS (n.second);

    return type;
}

MenuModel PluginMenu::create()
{
    MenuModel m;
    auto types = getTypes();

    for (int i = 0; i < types.size(); ++i)
        m.addItem (i + 1, getDisplayName (types[i]));

    auto known = getKnownPlugins();

    if (! known.isEmpty())
        m.addSeparator();

    for (int i = 0; i < known.size(); ++i)
        m.addItem (firstExternalID + i, known.getReference (i).name);

    return m;
}

juce::String PluginMenu::getTypeForResult (int itemID)
{
    if (itemID >= firstExternalID)
        return juce::isPositiveAndBelow (itemID - firstExternalID, getKnownPlugins().size()) ? VSTPlugin::getPluginName() : "";

    auto types = getTypes();
    return juce::isPositiveAndNotGreaterThan (itemID, types.size()) && itemID > 0 ? types[itemID - 1] : juce::String();
}

juce::PluginDescription PluginMenu::getDescriptionForResult (int itemID)
{
    auto known = getKnownPlugins();
    return juce::isPositiveAndBelow (itemID - firstExternalID, known.size()) ? known.getReference (itemID - firstExternalID)
                                                                            : juce::PluginDescription();
}

juce::Array<juce::PluginDescription> PluginMenu::getBuiltInPluginDescriptions()
{
    juce::Array<juce::PluginDescription> descriptions;

    for (auto& type : getTypes())
    {
        juce::PluginDescription d;
        d.name = getDisplayName (type);
        d.descriptiveName = d.name;
        d.pluginFormatName = builtInFormatName;
        d.fileOrIdentifier = type;
        descriptions.add (d);
    }

    return descriptions;
}

AudioFilter::Ptr PluginMenu::createFilter (Edit& edit, const juce::PluginDescription& description)
{
    if (description.fileOrIdentifier.isEmpty())
        return {};

    if (description.pluginFormatName == builtInFormatName)
        return edit.getPluginCache().createNewFilter (description.fileOrIdentifier, {});

    return edit.getPluginCache().createNewFilter (VSTPlugin::getPluginName(), description);
}

AudioFilter::Ptr choosePluginFromMenu (Edit& edit)
{
    const auto result = ApplicationServices::get().runMenu (PluginMenu::create());
    auto type = PluginMenu::getTypeForResult (result);

    if (type.isEmpty())
        return {};

    return edit.getPluginCache().createNewFilter (type, PluginMenu::getDescriptionForResult (result));
}
