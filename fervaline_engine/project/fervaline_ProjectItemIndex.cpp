/*
 * Keeps one owning array of entries in list order, beside two maps of plain pointers into it, by
 * item number and by file-name key. Adding and removing update the maps as well, while moving
 * touches the array alone, since the maps hold no positions. The file map stays empty until
 * buildFileIndex() runs; from then on add() files new entries itself, and fileChanged() has to
 * follow a change of an item's stored path.
 */
#include "fervaline_ProjectItemIndex.h"

namespace fervaline_engine
{

ProjectItemIndex::Entry* ProjectItemIndex::find (int itemNumber) const
{
    auto found = byNumber.find (itemNumber);
    return found != byNumber.end() ? found->second : nullptr;
}

int ProjectItemIndex::indexOf (const Entry* e) const
{
    return e != nullptr ? entries.indexOf (e) : -1;
}

ProjectItemIndex::Entry& ProjectItemIndex::add (const Entry& e, bool atTop)
{
    // -1 appends. The entry is a heap copy, so the pointers in both maps stay good when the array
    // grows or is reordered.
    auto* added = entries.insert (atTop ? 0 : -1, new Entry (e));
    // The copy may bring along keys of its source, under which this entry isn't filed.
    added->fileKeys.clear();
    byNumber[added->itemNumber] = added;

    if (filesIndexed)
        fileEntry (*added);

    return *added;
}

void ProjectItemIndex::remove (int position)
{
    auto* e = entries[position];

    if (e == nullptr)
        return;

    // Needs the entry's keys, so it comes before the removal. The unique_ptr then keeps the entry
    // alive while its number is still read below.
    unfileEntry (*e);
    std::unique_ptr<Entry> removed (entries.removeAndReturn (position));

    auto found = byNumber.find (removed->itemNumber);

    // With a number held twice, the map may point at the other entry, which must stay findable.
    if (found != byNumber.end() && found->second == removed.get())
    {
        byNumber.erase (found);

        // A number the file gave twice: the last other entry of it takes over (a damaged file only).
        for (int i = entries.size(); --i >= 0;)
        {
            if (entries.getUnchecked (i)->itemNumber == removed->itemNumber)
            {
                byNumber[removed->itemNumber] = entries.getUnchecked (i);
                break;
            }
        }
    }
}

void ProjectItemIndex::move (int from, int to)
{
    entries.move (from, to);
}

void ProjectItemIndex::clear()
{
    entries.clear();
    byNumber.clear();
    byFileKey.clear();
    filesIndexed = false;
}

//==============================================================================
juce::String ProjectItemIndex::getFileKey (const juce::String& fileName)
{
    // The toolkit's name without extension: ".wav" alone has none.
    auto dot = fileName.lastIndexOfChar ('.');
    return dot >= 0 ? fileName.substring (0, dot) : fileName;
}

juce::StringArray ProjectItemIndex::getFileKeys (const ProjectItem& item)
{
    // The stored path as it is and as a local path (backslashes read as folders): the item's
    // file resolves to one or the other.
    auto stored = item.getStoredFileName();
    juce::StringArray keys;
    keys.add (getFileKey (stored.fromLastOccurrenceOf ("/", false, false)));
    // A stored "media\kick.wav" gives "media\kick" and "kick"; "media/kick.wav" gives "kick" once.
    keys.addIfNotAlreadyThere (getFileKey (stored.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false)));
    return keys;
}

void ProjectItemIndex::fileEntry (Entry& e)
{
    if (e.item == nullptr)
        return;

    e.fileKeys = getFileKeys (*e.item);

    for (auto& key : e.fileKeys)
        byFileKey[key].add (&e);
}

void ProjectItemIndex::unfileEntry (Entry& e)
{
    // Goes by the keys noted when the entry was filed, so it still works after the item's path has
    // changed.
    for (auto& key : e.fileKeys)
    {
        auto found = byFileKey.find (key);

        if (found != byFileKey.end())
        {
            found->second.removeFirstMatchingValue (&e);

            if (found->second.isEmpty())
                byFileKey.erase (found);
        }
    }

    e.fileKeys.clear();
}

void ProjectItemIndex::buildFileIndex()
{
    byFileKey.clear();

    for (auto* e : entries)
        fileEntry (*e);

    filesIndexed = true;
}

void ProjectItemIndex::fileChanged (Entry& e)
{
    if (! filesIndexed)
        return;

    unfileEntry (e);
    fileEntry (e);
}

juce::Array<ProjectItemIndex::Entry*> ProjectItemIndex::findCandidatesForFile (const juce::File& f) const
{
    // Name matches only: "a/kick.wav" and "b/kick.flac" share the key "kick", so the caller has to
    // check each candidate.
    auto found = byFileKey.find (getFileKey (f.getFileName()));
    return found != byFileKey.end() ? found->second : juce::Array<Entry*>();
}

} // namespace fervaline_engine
