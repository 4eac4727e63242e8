#include "ChoosePluginFromMenu.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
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
        { "pitchShifter", "Pitch Shifter" }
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

    return m;
}

juce::String PluginMenu::getTypeForResult (int itemID)
{
    auto types = getTypes();
    return juce::isPositiveAndNotGreaterThan (itemID, types.size()) && itemID > 0 ? types[itemID - 1] : juce::String();
}

AudioFilter::Ptr choosePluginFromMenu (Edit& edit)
{
    auto type = PluginMenu::getTypeForResult (ApplicationServices::get().runMenu (PluginMenu::create()));

    if (type.isEmpty())
        return {};

    return edit.getPluginCache().createNewFilter (type, {});
}
