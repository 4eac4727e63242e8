#pragma once

#include "fervaline_SelectionManager.h"
#include "../utilities/fervaline_SingletonHolder.h"

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The program's own clipboard (apart from the operating system's): a list of XML entries,
    each a self-contained copy of what the user copied, tagged by content ("CLIPSET",
    "TRACKSET", "AUTOMATIONSET", "FILTER", "MIDINOTES", "TIMESIGSETTINGSECTION", ...).

    A side panel shows items rather than entries: a "CLIPSET" of two or more clips is one item
    per clip, anything else one item. What the user removes is kept alive for one to two seconds
    and then deleted in one batch, so that a drag or a paint still holding it reads valid memory.

    One per process, made on first use (it installs itself as the selection managers'
    clipboard) and deleted at shut-down. Message thread only: no lock.
*/
class Clipboard  : public juce::DeletedAtShutdown,
                   public SelectionManager::ClipboardAccess,
                   private juce::Timer
{
public:
    Clipboard();
    ~Clipboard() override;

    FERVALINE_DECLARE_SINGLETON (Clipboard, SingletonPolicy::recreatable)

    //==============================================================================
    /** Appends a deep copy of the element. */
    void addEntry (const juce::XmlElement&);

    /** Deletes every entry at once (what waits for deletion stays waiting). */
    void clear() override;

    /** Whether an entry has the tag (any case). */
    bool hasContentOfType (const char* tag) const;

    int getNumEntries() const noexcept                      { return entries.size(); }
    const juce::XmlElement* getEntry (int index) const      { return entries[index]; }

    //==============================================================================
    int getNumItems() const;

    /** The item's name in single quotes, or "Unnamed Item". */
    juce::String getItemName (int index) const;

    /** Takes out one clip of a clip set, or the whole entry. */
    void removeItem (int index);

    /** The entry holding the item and the index of its first item; -1 past the last item. */
    int findEntryForItem (int itemIndex, int& firstItemOfEntry) const;

    void removeEntriesOfType (const juce::String& tag);

    /** Drops the clips whose source item no project knows any more (called when a project
        item or a project is removed); a clip set left empty goes too. */
    void removeClipsWithMissingSources();

    /** The same for a clipboard that exists, from any thread (later, on the message thread,
        when called elsewhere): projects call it when an item or a project goes. */
    static void removeClipsWithMissingSourcesFromAnyThread();

    /** The number of elements waiting to be deleted. */
    int getNumElementsAwaitingDeletion() const noexcept     { return entriesToDelete.size(); }

    //==============================================================================
    void addChangeListener (juce::ChangeListener*);
    void removeChangeListener (juce::ChangeListener*);

    /** The delay before removed elements are deleted. */
    static constexpr int deletionDelayMs = 1000;

    //==============================================================================
    /** @internal */
    void addItem (const juce::XmlElement& e) override       { addEntry (e); }

private:
    //==============================================================================
    juce::OwnedArray<juce::XmlElement> entries, entriesToDelete;
    juce::ChangeBroadcaster changeBroadcaster;

    void deleteLater (juce::XmlElement*);
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Clipboard)
};

} // namespace fervaline_engine
