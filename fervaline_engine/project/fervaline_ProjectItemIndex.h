#pragma once

#include "fervaline_ProjectItem.h"

#include <unordered_map>

namespace fervaline_engine
{

//==============================================================================
/**
    A project's items in their order, found by number and by file in constant time: the order
    is the list the user sees (and the file's index), the number map serves every lookup by id,
    and the file map, made the first time a file is looked up, holds each item under the name
    of its stored file (without extension: a stored "a.wav" may resolve to "a.flac").

    A number the file gives twice finds its last entry, as the list's own search from the end did.

    Owned by its Project and used under the project's item lock.
*/
class ProjectItemIndex
{
public:
    ProjectItemIndex() = default;

    struct Entry
    {
        int itemNumber = 0;
        int recordOffset = 0;
        ProjectItem::Ptr item;
        juce::StringArray fileKeys;     // the keys it is filed under, while files are indexed
    };

    int size() const noexcept                               { return entries.size(); }
    Entry& operator[] (int position) const noexcept        { return *entries.getUnchecked (position); }
    Entry* const* begin() const noexcept                    { return entries.begin(); }
    Entry* const* end() const noexcept                      { return entries.end(); }

    /** The entry of that item number, or null. */
    Entry* find (int itemNumber) const;

    /** The entry's place in the order, or -1. */
    int indexOf (const Entry*) const;

    Entry& add (const Entry&, bool atTop);
    void remove (int position);
    void move (int from, int to);
    void clear();
    void ensureStorageAllocated (int n)                     { entries.ensureStorageAllocated (n); }

    template <typename Predicate>
    void removeIf (Predicate&& shouldRemove)
    {
        for (int i = entries.size(); --i >= 0;)
            if (shouldRemove (*entries.getUnchecked (i)))
                remove (i);
    }

    //==============================================================================
    bool hasFileIndex() const noexcept                      { return filesIndexed; }

    /** Files every entry whose item is loaded (the caller loads them first). */
    void buildFileIndex();

    /** Files the entry again after its item's stored path changed. */
    void fileChanged (Entry&);

    /** The entries whose item may refer to that file, in no particular order. */
    juce::Array<Entry*> findCandidatesForFile (const juce::File&) const;

private:
    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept   { return (size_t) s.hashCode64(); }
    };

    juce::OwnedArray<Entry> entries;
    std::unordered_map<int, Entry*> byNumber;
    std::unordered_map<juce::String, juce::Array<Entry*>, StringHash> byFileKey;
    bool filesIndexed = false;

    static juce::StringArray getFileKeys (const ProjectItem&);
    static juce::String getFileKey (const juce::String& fileName);
    void fileEntry (Entry&);
    void unfileEntry (Entry&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectItemIndex)
};

} // namespace fervaline_engine
