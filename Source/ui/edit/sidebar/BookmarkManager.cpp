/*
 * Keeps the list of folders in memory and mirrors it in one user setting as text. The constructor
 * fills the list from that setting, and adding or removing a folder writes the whole list back.
 * Removal and the bookmarked check share one path lookup, so both match paths the same way.
 */
#include "BookmarkManager.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

BookmarkManager::BookmarkManager()
{
    bookmarks = fromSettingText (GlobalFunctions::getUserSetting (SettingKeys::folderBookmarks).toString());
}

BookmarkManager::~BookmarkManager()
{
    clearSingletonInstance();
}

juce::String BookmarkManager::toSettingText (const juce::Array<juce::File>& folders)
{
    juce::String text;

    for (auto& f : folders)
        text << "|" << f.getFullPathName();

    return text;
}

juce::Array<juce::File> BookmarkManager::fromSettingText (const juce::String& text)
{
    juce::Array<juce::File> folders;

    // Relative pieces are dropped as well as empty ones: "|/a||b" splits into "", "/a", "" and
    // "b", and just "/a" is kept.
    for (auto& piece : juce::StringArray::fromTokens (text, "|", {}))
        if (piece.isNotEmpty() && juce::File::isAbsolutePath (piece))
            folders.add (juce::File (piece));

    return folders;
}

int BookmarkManager::indexOf (const juce::File& f) const
{
    for (int i = 0; i < bookmarks.size(); ++i)
        if (bookmarks.getReference (i).getFullPathName().equalsIgnoreCase (f.getFullPathName()))
            return i;

    return -1;
}

bool BookmarkManager::isBookmarked (const juce::File& f) const
{
    return indexOf (f) >= 0;
}

void BookmarkManager::addBookmark (const juce::File& f)
{
    bookmarks.add (f);
    saveBookmarks();
}

void BookmarkManager::removeBookmark (const juce::File& f)
{
    const auto index = indexOf (f);

    // The index is -1 when no path matches; the save below then writes the unchanged list again.
    if (index >= 0)
        bookmarks.remove (index);

    saveBookmarks();
}

void BookmarkManager::saveBookmarks()
{
    GlobalFunctions::setUserSetting (SettingKeys::folderBookmarks, toSettingText (bookmarks));
}
