#pragma once

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

namespace fervaline_engine
{
    class Edit;
    class MenuModel;
}

//==============================================================================
/**
    The plug-in chooser in its menu form, as far as the built-in types go: one item per
    registered built-in type (ids from 1 in registration order), shown through the services'
    menu. The chooser's tree form, its external plug-ins and racks come with the chooser.
*/
struct PluginMenu
{
    /** The menu of the registered built-in types. */
    static fervaline_engine::MenuModel create();

    /** The type id of a chosen item; empty for 0 or an id the menu does not hold. */
    static juce::String getTypeForResult (int itemID);

    /** The name a type shows in the menu. */
    static juce::String getDisplayName (const juce::String& type);
};

/** Shows the menu and makes a new plug-in of the chosen type in the Edit's cache (in no chain
    yet); null when nothing was chosen or nothing makes the type. Message thread. */
fervaline_engine::AudioFilter::Ptr choosePluginFromMenu (fervaline_engine::Edit&);
