#include "TagManager.h"

#include "projects/LibraryManager.h"

#include <algorithm>

TagManager::TagManager()
    : sharedLibraries (std::make_unique<LibraryManager>())
{
    listenTo ({ &sharedLibraries->getLoopLibrary(), &sharedLibraries->getPresetLibrary(),
                &sharedLibraries->getPluginLibrary() });
}

TagManager::TagManager (const juce::Array<TaggedLibrary*>& librariesToUse)
{
    listenTo (librariesToUse);
}

TagManager::~TagManager()
{
    for (auto& library : libraries)
        if (auto* l = library.get())
            l->removeChangeListener (this);
}

void TagManager::listenTo (const juce::Array<TaggedLibrary*>& librariesToUse)
{
    for (auto* library : librariesToUse)
    {
        libraries.add (library);
        activeLibraries.add (library);
        library->addChangeListener (this);
    }
}

//==============================================================================
void TagManager::updateIfNeeded()
{
    if (! needsUpdate)
        return;

    needsUpdate = false;

    std::vector<juce::String> tags;

    for (auto& library : activeLibraries)
    {
        if (auto* l = library.get())
        {
            l->updateTagsIfNeeded();

            for (auto& tag : l->getTagList())
                tags.push_back (tag.trim());
        }
    }

    for (auto& tag : userTags)
        tags.push_back (tag.trim());

    // Trimmed before duplicates go, so that " a" and "a" make one tag; sorting first keeps
    // this linear after the sort over libraries of many thousand tags.
    tags.erase (std::remove_if (tags.begin(), tags.end(), [] (const juce::String& t) { return t.isEmpty(); }), tags.end());
    std::sort (tags.begin(), tags.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
    tags.erase (std::unique (tags.begin(), tags.end()), tags.end());

    allTags.clearQuick();
    allTags.ensureStorageAllocated ((int) tags.size());

    for (auto& t : tags)
        allTags.add (t);

    for (int i = selectedTags.size(); --i >= 0;)
        if (! std::binary_search (tags.begin(), tags.end(), selectedTags[i],
                                  [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; }))
            selectedTags.remove (i);
}

const juce::StringArray& TagManager::getAllTags()
{
    updateIfNeeded();
    return allTags;
}

const juce::StringArray& TagManager::getSelectedTags()
{
    updateIfNeeded();
    return selectedTags;
}

void TagManager::setActiveLibraries (const juce::Array<TaggedLibrary*>& newActive)
{
    if (newActive == getActiveLibraries())
        return;

    activeLibraries.clear();

    for (auto* l : newActive)
        activeLibraries.add (l);

    needsUpdate = true;
    sendChangeMessage();
}

juce::Array<TaggedLibrary*> TagManager::getActiveLibraries() const
{
    juce::Array<TaggedLibrary*> result;

    for (auto& l : activeLibraries)
        result.add (l.get());

    return result;
}

juce::String TagManager::addUserTag (const juce::String& text)
{
    const auto tag = text.trim();
    userTags.addIfNotAlreadyThere (tag);
    needsUpdate = true;
    sendChangeMessage();
    return tag;
}

void TagManager::selectTags (const juce::StringArray& tags)
{
    for (auto& tag : tags)
        touchedTags.addIfNotAlreadyThere (tag);

    updateIfNeeded();

    for (auto& tag : tags)
        if ((allTags.contains (tag) || userTags.contains (tag)) && ! selectedTags.contains (tag))
            selectedTags.add (tag);

    sendChangeMessage();
}

void TagManager::selectTag (const juce::String& tag, bool exclusive)
{
    touchedTags.addIfNotAlreadyThere (tag);
    updateIfNeeded();

    if (exclusive)
        selectedTags.clear();

    if ((allTags.contains (tag) || userTags.contains (tag)) && ! selectedTags.contains (tag))
        selectedTags.add (tag);

    sendChangeMessage();
}

void TagManager::toggleTag (const juce::String& tag)
{
    touchedTags.addIfNotAlreadyThere (tag);
    updateIfNeeded();

    if (selectedTags.contains (tag))
        selectedTags.removeString (tag);
    else if (allTags.contains (tag))
        selectedTags.add (tag);

    sendChangeMessage();
}

void TagManager::clearSelection()
{
    if (selectedTags.isEmpty())
        return;

    selectedTags.clear();
    sendChangeMessage();
}

void TagManager::removeTagEverywhere (const juce::String& tag)
{
    for (auto& library : libraries)
        if (auto* l = library.get())
            l->removeTag (tag);

    needsUpdate = true;
    sendChangeMessage();
}

juce::StringArray TagManager::getUnselectedTags()
{
    updateIfNeeded();
    auto result = allTags;

    for (auto& tag : selectedTags)
        result.removeString (tag);

    return result;
}

juce::StringArray TagManager::getSelectedTagsWithoutExtra()
{
    updateIfNeeded();
    auto result = selectedTags;

    for (auto& tag : getExtraTags())
        result.removeString (tag);

    return result;
}

juce::StringArray TagManager::getExtraTags() const
{
    return extraTagsCallback != nullptr ? extraTagsCallback() : juce::StringArray();
}

juce::String TagManager::getRemovalMessage()
{
    return TRANS ("This will remove the tag from all items in the library");
}

void TagManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    needsUpdate = true;
    sendChangeMessage();
}
