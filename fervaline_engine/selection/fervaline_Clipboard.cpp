/*
 * Holds copied content as a list of XML entries and presents it as a flat list of items, in which
 * a clip set of several clips counts once per clip. Calls that take an item index go through
 * findEntryForItem, which maps it to an entry and the index of that entry's first item. Elements
 * taken out by removeItem or removeEntriesOfType move to a second list, which a timer empties
 * later. Changes are announced through an asynchronous broadcaster, so several in a row may reach
 * a listener as one, after the last of them.
 */
#include "fervaline_Clipboard.h"
#include "../project/fervaline_ProjectManager.h"

namespace fervaline_engine
{

namespace
{
    bool isClipSet (const juce::XmlElement& e)     { return e.getTagName().equalsIgnoreCase ("CLIPSET"); }

    // A clip set with no clip or just one still counts as one item, so every entry has at least
    // one index.
    int countItems (const juce::XmlElement& e)
    {
        auto n = e.getNumChildElements();
        return isClipSet (e) && n >= 2 ? n : 1;
    }
}

//==============================================================================
Clipboard::Clipboard()
{
    SelectionManager::setClipboard (this);
}

Clipboard::~Clipboard()
{
    // Unregistered first, so that the selection managers no longer point here while the members
    // are destroyed.
    SelectionManager::setClipboard (nullptr);
    stopTimer();
    clearSingletonInstance();
}

//==============================================================================
void Clipboard::addEntry (const juce::XmlElement& e)
{
    entries.add (new juce::XmlElement (e));
    changeBroadcaster.sendChangeMessage();
}

void Clipboard::clear()
{
    entries.clear();
    changeBroadcaster.sendChangeMessage();
}

bool Clipboard::hasContentOfType (const char* tag) const
{
    for (auto* e : entries)
        if (e->getTagName().equalsIgnoreCase (tag))
            return true;

    return false;
}

//==============================================================================
int Clipboard::getNumItems() const
{
    int n = 0;

    for (auto* e : entries)
        n += countItems (*e);

    return n;
}

// With entries of 3, 1 and 2 items, item 4 gives entry 2 with first item 4, so the caller finds
// its clip at child 4 - 4 = 0. Past the end, firstItemOfEntry is left at the total number of
// items.
int Clipboard::findEntryForItem (int itemIndex, int& firstItemOfEntry) const
{
    firstItemOfEntry = 0;

    if (itemIndex < 0)
        return -1;

    for (int i = 0; i < entries.size(); ++i)
    {
        auto n = countItems (*entries.getUnchecked (i));

        if (itemIndex < firstItemOfEntry + n)
            return i;

        firstItemOfEntry += n;
    }

    return -1;
}

juce::String Clipboard::getItemName (int index) const
{
    int first = 0;
    auto entryIndex = findEntryForItem (index, first);

    if (entryIndex < 0)
        return TRANS ("Unnamed Item");

    auto& entry = *entries.getUnchecked (entryIndex);
    juce::String name;

    // A set with a single clip is included here, unlike in countItems: its only item is named
    // after the clip, at child index 0.
    if (isClipSet (entry) && entry.getNumChildElements() > 0)
    {
        if (auto* clip = entry.getChildElement (index - first))
            name = clip->getStringAttribute ("name");
    }
    else
    {
        name = entry.getStringAttribute ("name");
    }

    if (name.isEmpty())
        return TRANS ("Unnamed Item");

    // Each quote is added only where it is missing, so a name already in quotes is not quoted
    // twice.
    if (! name.startsWithChar ('\''))   name = "'" + name;
    if (! name.endsWithChar ('\''))     name << "'";

    return name;
}

void Clipboard::removeItem (int index)
{
    int first = 0;
    auto entryIndex = findEntryForItem (index, first);

    if (entryIndex < 0)
        return;

    auto* entry = entries.getUnchecked (entryIndex);

    // The limit of two must match countItems, or index - first would not be a child index. It also
    // means a set never becomes empty here: its last clip goes with the whole entry.
    if (isClipSet (*entry) && entry->getNumChildElements() >= 2)
    {
        auto* child = entry->getChildElement (index - first);
        // Passing false detaches the clip without deleting it; deleteLater then owns it.
        entry->removeChildElement (child, false);
        deleteLater (child);
    }
    else
    {
        deleteLater (entries.removeAndReturn (entryIndex));
    }

    changeBroadcaster.sendChangeMessage();
}

void Clipboard::removeEntriesOfType (const juce::String& tag)
{
    for (int i = entries.size(); --i >= 0;)
    {
        if (entries.getUnchecked (i)->getTagName().equalsIgnoreCase (tag))
        {
            deleteLater (entries.removeAndReturn (i));
            changeBroadcaster.sendChangeMessage();
        }
    }
}

void Clipboard::removeClipsWithMissingSources()
{
    auto* projects = ProjectManager::getInstance();

    for (int i = entries.size(); --i >= 0;)
    {
        auto* entry = entries.getUnchecked (i);

        if (! isClipSet (*entry))
            continue;

        for (auto* child = entry->getFirstChildElement(); child != nullptr;)
        {
            ProjectItemID source (child->getStringAttribute ("source"));

            // Without a project manager no source can be found, so every clip counts as missing.
            if (projects == nullptr || projects->getProjectItem (source) == nullptr)
            {
                // The clip is deleted at once, so its link to the next one is gone and the walk
                // starts again from the first child. Clips already kept are simply looked up
                // again.
                entry->removeChildElement (child, true);
                changeBroadcaster.sendChangeMessage();
                child = entry->getFirstChildElement();
            }
            else
            {
                child = child->getNextElement();
            }
        }

        if (entry->getNumChildElements() == 0)
        {
            deleteLater (entries.removeAndReturn (i));
            changeBroadcaster.sendChangeMessage();
        }
    }
}

void Clipboard::removeClipsWithMissingSourcesFromAnyThread()
{
    // Captures no pointer: when the call runs later, the clipboard may have been deleted, and it
    // must not be created just for this.
    auto run = []
    {
        if (auto* c = getInstanceWithoutCreating())
            c->removeClipsWithMissingSources();
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        run();
    else
        juce::MessageManager::callAsync (run);
}

//==============================================================================
void Clipboard::addChangeListener (juce::ChangeListener* l)
{
    if (l != nullptr)
        changeBroadcaster.addChangeListener (l);   // the broadcaster adds a listener once
}

void Clipboard::removeChangeListener (juce::ChangeListener* l)
{
    changeBroadcaster.removeChangeListener (l);
}

// Takes ownership, so the element must already be detached from its entry or list, or it would be
// deleted twice. Each call restarts the countdown for all that wait: removals at 0 and 600 ms are
// both deleted at about 1600 ms.
void Clipboard::deleteLater (juce::XmlElement* e)
{
    if (e == nullptr)
        return;

    entriesToDelete.add (e);
    startTimer (deletionDelayMs);    // restarts the countdown when it runs
}

void Clipboard::timerCallback()
{
    // A juce::Timer repeats until stopped; this one is needed once per batch.
    stopTimer();
    entriesToDelete.clear();
}

} // namespace fervaline_engine
