#pragma once

#include "fervaline_ProjectItemID.h"

#include <set>

namespace fervaline_engine
{

class ProjectItem;
class SearchOperation;

//==============================================================================
/**
    The keyword index of one project: for each word of its items' names and descriptions, the
    numbers of the items holding it. Built when a project is saved and stored at the end of
    the project file; read back from there by a search.

    Owned by whoever builds or reads it; used by one thread at a time.
*/
class ProjectSearchIndex
{
public:
    explicit ProjectSearchIndex (int projectID);
    ~ProjectSearchIndex();

    /** One word (a–z and 0–9 only) and the items holding it, each once, at most 32767. */
    struct WordEntry
    {
        juce::String word;
        juce::Array<int> itemNumbers;

        static constexpr int maxItems = 32767;
    };

    /** Adds the item's number to the entry of every word of its search tokens. */
    void addItem (const ProjectItem&);

    /** Adds one item number under every indexable word of the given pieces. */
    void addWords (int itemNumber, const juce::StringArray& pieces);

    /** Binary search; nullptr when the word is not in the index. */
    const WordEntry* findWord (const juce::String& word) const;

    void writeToStream (juce::OutputStream&) const;

    /** Empties the index and reads the stream form; false (with an emptied index) when the data
        is damaged. */
    bool readFromStream (juce::InputStream&);

    /** Appends the ID of every item that the operation matches. */
    void findMatches (SearchOperation&, juce::Array<ProjectItemID>& results) const;

    int getProjectID() const noexcept                    { return projectID; }
    int getNumWords() const noexcept                     { return words.size(); }
    const WordEntry& getWord (int index) const noexcept  { return *words.getUnchecked (index); }

    /** The word as the index keeps it: lower case, only a–z and 0–9. */
    static juce::String toIndexWord (const juce::String& piece);

private:
    int projectID;
    juce::OwnedArray<WordEntry> words;
    std::set<int> itemsAdded;

    int findInsertIndex (const juce::String& word) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectSearchIndex)
};

} // namespace fervaline_engine
