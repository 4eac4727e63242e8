/*
 * Reads the chooser's settings from the user settings on each call and turns them into the types
 * their callers need, keeping no copy between calls.
 */
#include "PluginChooserSettings.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

int PluginChooserSettings::getFilterSelection()
{
    return (int) GlobalFunctions::getUserSetting (filterSelection);
}

juce::KnownPluginList::SortMethod PluginChooserSettings::getFilterSortMethod()
{
    switch ((int) GlobalFunctions::getUserSetting (filterSort))
    {
        case 1:  return juce::KnownPluginList::sortByCategory;
        case 2:  return juce::KnownPluginList::sortByManufacturer;
        // 0 and any value not listed sort by location, so an odd stored number still gives a tree.
        default: return juce::KnownPluginList::sortByFileSystemLocation;
    }
}

bool PluginChooserSettings::showsAllPlugins()
{
    return (int) GlobalFunctions::getUserSetting (showAllPlugins) != 0;
}
