/*
 * Loads a recent-files list from its setting on construction and writes it back on destruction, so
 * a change reaches the setting only when the object goes. Of two objects alive on one setting, the
 * last destroyed decides what is kept.
 */
#include "RecentEditFilesList.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

RecentEditFilesList::RecentEditFilesList (const EngineSetting& settingKey)
    : key (settingKey)
{
    files.setMaxNumberOfItems (maxEntries);
    files.restoreFromString (GlobalFunctions::getSettingValue (key).toString());
    files.removeNonExistentFiles();
}

RecentEditFilesList::~RecentEditFilesList()
{
    GlobalFunctions::setSettingValue (key, files.toString());
}

void RecentEditFilesList::addFile (const juce::File& file)
{
    if (file != juce::File())
        files.addFile (file);
}

juce::StringArray RecentEditFilesList::getPaths() const
{
    juce::StringArray paths;

    for (int i = 0; i < files.getNumFiles(); ++i)
        paths.add (files.getFile (i).getFullPathName());

    return paths;
}

void RecentEditFilesList::addToMenu (juce::PopupMenu& menu, const ItemFinder& findItem) const
{
    // With three files of which the second has no Edit item, the ids are 1 and 3, so a chosen id
    // less 1 is the list index.
    for (int i = 0; i < files.getNumFiles(); ++i)
        if (auto item = findItem ? findItem (files.getFile (i)) : nullptr)
            if (item->getType() == "edit")
                menu.addItem (i + 1, item->getName());
}
