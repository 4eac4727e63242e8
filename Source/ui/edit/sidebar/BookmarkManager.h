#pragma once

#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <juce_events/juce_events.h>

//==============================================================================
/**
    The user's folder bookmarks, in the order they were added, kept in the user setting
    "folderBookmarks": every path preceded by "|" ("|/home/me/Loops|/srv/Samples"). Reading
    skips empty pieces, so the leading "|" (or a text of "|" alone) gives no empty bookmark.

    A process-wide singleton deleted at shut-down; the Files pages read it each time their
    browse menu opens. Message thread.
*/
class BookmarkManager  : public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (BookmarkManager, fervaline_engine::SingletonPolicy::recreatable)

    ~BookmarkManager() override;

    /** The bookmark at that index, or an empty file when out of range. */
    juce::File getBookmark (int index) const        { return bookmarks[index]; }
    int getNumBookmarks() const noexcept            { return bookmarks.size(); }
    const juce::Array<juce::File>& getBookmarks() const noexcept    { return bookmarks; }

    /** Appends (a folder may be bookmarked twice) and saves. */
    void addBookmark (const juce::File&);

    /** Removes the first bookmark with that path, ignoring case, and saves. */
    void removeBookmark (const juce::File&);

    /** Whether a bookmark has that path, ignoring case. */
    bool isBookmarked (const juce::File&) const;

    void saveBookmarks();

    /** The setting's text for a list of folders, and the folders a text holds. */
    static juce::String toSettingText (const juce::Array<juce::File>&);
    static juce::Array<juce::File> fromSettingText (const juce::String&);

private:
    BookmarkManager();

    juce::Array<juce::File> bookmarks;

    int indexOf (const juce::File&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BookmarkManager)
};
