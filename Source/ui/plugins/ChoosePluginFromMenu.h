#pragma once

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_engine
{
    class Edit;
    class MenuModel;
}

//==============================================================================
/**
    The plug-in chooser in its menu form: one item per registered built-in type (ids from 1 in
    registration order), then, after a separator, one per known external plug-in (ids from
    firstExternalID in the known list's order), shown through the services' menu. The chooser's
    tree form and racks come with the chooser.
*/
struct PluginMenu
{
    static constexpr int firstExternalID = 10000;

    /** The menu of the registered built-in types and the known external plug-ins. */
    static fervaline_engine::MenuModel create();

    /** The type id of a chosen item ("vst" for an external one); empty for 0 or an id the menu
        does not hold. */
    static juce::String getTypeForResult (int itemID);

    /** The known plug-in of a chosen external item; an empty description otherwise. */
    static juce::PluginDescription getDescriptionForResult (int itemID);

    /** The name a type shows in the menu. */
    static juce::String getDisplayName (const juce::String& type);

    /** One description per registered built-in type in menu order: its shown name, the format
        builtInFormatName and the type as its identifier. */
    static juce::Array<juce::PluginDescription> getBuiltInPluginDescriptions();

    /** A new plug-in in the Edit's cache (in no chain yet) for a built-in or a known external
        description, as a drop from the plug-in lists makes it; null when nothing makes it. */
    static fervaline_engine::AudioFilter::Ptr createFilter (fervaline_engine::Edit&, const juce::PluginDescription&);

    static constexpr const char* builtInFormatName = "Built-in";
};

/** Shows the menu and makes a new plug-in of the chosen type in the Edit's cache (in no chain
    yet); null when nothing was chosen or nothing makes the type. Message thread. */
fervaline_engine::AudioFilter::Ptr choosePluginFromMenu (fervaline_engine::Edit&);
