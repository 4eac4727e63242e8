#pragma once

#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

//==============================================================================
/**
    The Edit files opened last, newest first, kept in an engine setting as the toolkit list's text
    (one path a line). Short-lived: made from the setting when needed (files gone from the disk
    are dropped then) and written back when destroyed.

    Message thread only.
*/
class RecentEditFilesList
{
public:
    explicit RecentEditFilesList (const fervaline_engine::EngineSetting& key = fervaline_engine::SettingKeys::recentEditFilesList);
    ~RecentEditFilesList();

    static constexpr int maxEntries = 20;

    /** Puts the file at the front (moving it there when listed) and cuts the list to its size. */
    void addFile (const juce::File&);

    juce::StringArray getPaths() const;

    /** Finds the project item of a file (the known projects' items), or null. */
    using ItemFinder = std::function<fervaline_engine::ProjectItem::Ptr (const juce::File&)>;

    /** Adds an item for each listed file whose item is an Edit: its name, id = position + 1.
        Files without such an item keep their id unused. */
    void addToMenu (juce::PopupMenu&, const ItemFinder&) const;

private:
    juce::RecentlyOpenedFilesList files;
    fervaline_engine::EngineSetting key;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecentEditFilesList)
};
