/*
 * Keeps a sorted list of words, each with the numbers of the items that hold it, and moves it to
 * and from a binary stream. Text goes in through addWords, which normalises each piece, drops stop
 * words and finds the word's place by binary search. Lookups use the same search, so the list must
 * stay in the order of juce::String::compare. A search tree is evaluated against the index through
 * findMatches, which turns plain item numbers into project item IDs.
 */
#include "fervaline_ProjectSearchIndex.h"
#include "fervaline_ProjectItem.h"
#include "fervaline_SearchOperation.h"
#include "../utilities/fervaline_CrashTracer.h"
#include "../utilities/fervaline_OutsideText.h"
#include "../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

ProjectSearchIndex::ProjectSearchIndex (int id)  : projectID (id) {}
ProjectSearchIndex::~ProjectSearchIndex() = default;

// Characters outside the set are removed, not treated as separators: "Drum-Loop" becomes the
// single word "drumloop", and a piece of punctuation alone becomes empty.
juce::String ProjectSearchIndex::toIndexWord (const juce::String& piece)
{
    return piece.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
}

// Gives the first position whose word is not less than the given one, which is both where an
// existing word sits and where a new one belongs. With bass, drum, loop: "drum" gives 1, "kick"
// gives 2, "zap" gives 3, the size of the list.
int ProjectSearchIndex::findInsertIndex (const juce::String& word) const
{
    int start = 0, end = words.size();

    while (start < end)
    {
        auto mid = (start + end) / 2;

        if (words.getUnchecked (mid)->word.compare (word) < 0)
            start = mid + 1;
        else
            end = mid;
    }

    return start;
}

const ProjectSearchIndex::WordEntry* ProjectSearchIndex::findWord (const juce::String& word) const
{
    auto i = findInsertIndex (word);

    // The index may equal the list size; operator[] then gives nullptr, where getUnchecked would
    // read past the end.
    if (auto* e = words[i])
        if (e->word == word)
            return e;

    return nullptr;
}

void ProjectSearchIndex::addItem (const ProjectItem& item)
{
    addWords (item.getID().getItemNumber(), item.getSearchTokens());
}

void ProjectSearchIndex::addWords (int itemNumber, const juce::StringArray& pieces)
{
    // Items normally arrive once each, so the last number of an entry tells whether it is there;
    // only an item seen before needs the full search.
    const bool seenBefore = ! itemsAdded.insert (itemNumber).second;

    for (auto& piece : pieces)
    {
        auto word = toIndexWord (piece);

        if (word.isEmpty() || isStopWord (word))
            continue;

        auto i = findInsertIndex (word);
        auto* entry = words[i];

        if (entry == nullptr || entry->word != word)
        {
            entry = words.insert (i, new WordEntry());
            entry->word = word;
        }

        auto& numbers = entry->itemNumbers;

        // The stream holds the count as a signed short, so a longer list would wrap to a negative
        // number, which readFromStream rejects.
        if (numbers.size() >= WordEntry::maxItems)
            continue;

        // Catches a word that occurs twice in the same item.
        if (! numbers.isEmpty() && numbers.getLast() == itemNumber)
            continue;

        // If item 5 is added, then 7, then 5 again, the last number is 7, so only the full search
        // finds the 5.
        if (seenBefore && numbers.contains (itemNumber))
            continue;

        numbers.add (itemNumber);
    }
}

void ProjectSearchIndex::writeToStream (juce::OutputStream& out) const
{
    out.writeInt (words.size());

    for (auto* e : words)
    {
        out.writeString (e->word);
        out.writeShort ((short) e->itemNumbers.size());

        for (auto n : e->itemNumbers)
            out.writeInt (n);
    }
}

bool ProjectSearchIndex::readFromStream (juce::InputStream& in)
{
    FERVALINE_CRASH_TRACER

    words.clear();
    itemsAdded.clear();

    // A file stream's length is a system call: ask it once.
    const auto total = in.getTotalLength();
    auto remaining = [&in, total] { return total - in.getPosition(); };

    if (remaining() < 4)
        return false;

    auto count = in.readInt();

    // Every record takes at least three bytes (an empty word's zero byte and its count).
    if (count < 0 || (juce::int64) count * 3 > remaining())
    {
        logError ("search index claims " + juce::String (count) + " words");
        return false;
    }

    words.ensureStorageAllocated (count);

    for (int i = 0; i < count; ++i)
    {
        auto word = OutsideText::readString (in);

        if (remaining() < 2)
            break;

        auto numItems = (int) in.readShort();

        // Checked before the storage is reserved, so a damaged count cannot ask for more memory
        // than the stream could fill.
        if (numItems < 0 || (juce::int64) numItems * 4 > remaining())
            break;

        // Records are appended without sorting: findWord relies on the stream having the order in
        // which writeToStream wrote it.
        auto* e = words.add (new WordEntry());
        e->word = word;
        e->itemNumbers.ensureStorageAllocated (numItems);

        for (int j = 0; j < numItems; ++j)
            e->itemNumbers.add (in.readInt());
    }

    // Both breaks above leave fewer entries than announced, so this one test catches either.
    if (words.size() != count)
    {
        logError ("search index is damaged after " + juce::String (words.size()) + " words");
        words.clear();
        return false;
    }

    return true;
}

void ProjectSearchIndex::findMatches (SearchOperation& op, juce::Array<ProjectItemID>& results) const
{
    for (auto n : op.getMatches (*this))
        results.add (ProjectItemID (n, projectID));
}

} // namespace fervaline_engine
