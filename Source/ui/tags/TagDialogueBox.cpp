/*
 * Edits the tags of several library items together. The constructor selects every tag found on the
 * items, and tags held by only some of them count as partial until the user touches them. OK adds
 * the fully selected tags to each valid item and removes the unselected ones, leaving partial tags
 * where they are. The free functions at the end find the loop items for a list of files and run
 * the dialogue modally.
 */
#include "TagDialogueBox.h"

#include "projects/LibraryManager.h"
#include "ui/propertypanels/CustomPropertyComp.h"
#include "ui/propertypanels/PropertyId.h"

namespace
{

    juce::Array<TaggedLibrary*> asArray (const TagDialogueBox::Libraries& l)
    {
        juce::Array<TaggedLibrary*> result;

        // The cast gives the list a single element type. Libraries that were not supplied are left
        // out, so the tag manager receives no null pointers.
        for (auto* library : { (TaggedLibrary*) l.loops, l.presets, l.plugins })
            if (library != nullptr)
                result.add (library);

        return result;
    }

    juce::StringArray gatherTags (const juce::Array<juce::ValueTree>& items)
    {
        // The result is the union of the items' tags in the order first met: items with {a, b} and
        // {b, c} give a, b, c.
        juce::StringArray all;

        for (auto& item : items)
            for (auto& tag : getTags (item))
                all.addIfNotAlreadyThere (tag);

        return all;
    }
}

//==============================================================================
TagDialogueBox::TagDialogueBox (const juce::Array<juce::ValueTree>& itemsToEdit)
    : TagDialogueBox (itemsToEdit, {}, std::make_unique<LibraryManager>())
{
}

// With no LibraryManager of its own the dialogue keeps the caller's pointers, so those libraries
// must outlive it.
TagDialogueBox::TagDialogueBox (const juce::Array<juce::ValueTree>& itemsToEdit, Libraries given)
    : TagDialogueBox (itemsToEdit, given, nullptr)
{
}

// Members are initialised in the order they are declared, so sharedLibraries must be declared
// before libraries, which reads it, and libraries before tagManager.
TagDialogueBox::TagDialogueBox (const juce::Array<juce::ValueTree>& itemsToEdit, Libraries given,
                                std::unique_ptr<LibraryManager> shared)
    : OkCancelDialogBox (TRANS ("Tags"), TRANS ("Cancel"), TRANS ("OK"), 24, 16, 25),
      sharedLibraries (std::move (shared)),
      libraries (sharedLibraries != nullptr ? getLibrariesOf (*sharedLibraries) : given),
      items (itemsToEdit),
      tagManager (asArray (libraries))
{
    const auto gathered = gatherTags (items);

    for (auto& tag : gathered)
        if (! tagManager.getAllTags().contains (tag))
            tagManager.addUserTag (tag);

    // Partial tags are selected here as well; getPartialTags later tells them apart by counting
    // the items that hold them.
    tagManager.selectTags (gathered);

    juce::Array<TaggedLibrary*> active;

    for (auto& item : items)
    {
        auto* library = item.hasType ("LOOP")   ? (TaggedLibrary*) libraries.loops
                      : item.hasType ("PRESET") ? libraries.presets
                      : item.hasType ("PLUGIN") ? libraries.plugins
                                                : nullptr;

        // Each library is listed once however many items belong to it. Items of another type, or
        // whose library is null, add nothing.
        if (library != nullptr)
            active.addIfNotAlreadyThere (library);
    }

    tagManager.setActiveLibraries (active);
    // The callback captures this, so the destructor has to reset it.
    tagManager.extraTagsCallback = [this] { return getPartialTags(); };
    // Comes after the selection has been set up, so that nothing done in this constructor counts
    // as a choice by the user. A touched tag is no longer reported as partial.
    tagManager.clearTouchedTags();
    tagComponent.allowRemoval = false;
    tagComponent.updateTags();

    auto& set = getPropertySet();
    auto* tagsRowComp = new CustomPropertyComp (tagsRow, {}, set.getSelection(), 8.0f);
    tagsRowComp->setContentComponent (&tagComponent);
    set.addComponent (tagsRowComp, 0, 0, 24, 14);
    set.addStringProperty (newTagRow, TRANS ("Type in a new tag to add and press enter"), 0, 14, 24, 1, false, false, 8.0f);
    createContent();
}

TagDialogueBox::~TagDialogueBox()
{
    tagManager.extraTagsCallback = nullptr;

    // The rows go before the component one of them shows.
    getPropertySet().clear();
    clearContentComponent();
}

TagDialogueBox::Libraries TagDialogueBox::getLibrariesOf (LibraryManager& m)
{
    return { &m.getLoopLibrary(), &m.getPresetLibrary(), &m.getPluginLibrary() };
}

// A tag is partial when some but not all valid items hold it. With three valid items, a tag on two
// of them is partial (0 < 2 < 3) and a tag on all three is not.
juce::StringArray TagDialogueBox::getPartialTags() const
{
    juce::StringArray partial;
    auto& touched = tagManager.getTouchedTags();

    // The selection as last built: asking the manager for it would update it from here.
    for (auto& tag : gatherTags (items))
    {
        // Once touched, a tag stands for a decision about all the items; a deselected one is due
        // for removal, so neither is partial.
        if (touched.contains (tag) || ! tagManager.isSelected (tag))
            continue;

        int holders = 0, validItems = 0;

        // An invalid item (a file the library does not hold) gets no tags, so it does not count.
        for (auto& item : items)
        {
            if (item.isValid())
                ++validItems;

            if (getTags (item).contains (tag))
                ++holders;
        }

        if (holders > 0 && holders < validItems)
            partial.addIfNotAlreadyThere (tag);
    }

    return partial;
}

//==============================================================================
juce::var TagDialogueBox::getProperty (const juce::String&)
{
    return juce::String();
}

void TagDialogueBox::setProperty (const juce::String& name, const juce::var& value)
{
    if (! isRow (name, newTagRow))
        return;

    const auto tag = tagManager.addUserTag (value.toString());

    if (tag.isEmpty())
        return;

    tagManager.selectTag (tag, false);
    tagComponent.updateTags();

    // Emptying the text box from inside its own change would fight the editor.
    juce::Component::SafePointer<TagDialogueBox> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis != nullptr)
            safeThis->refreshContent();
    });
}

void TagDialogueBox::okButtonPressed()
{
    juce::StringArray loopPaths;

    // Presets and plug-ins are skipped; only LOOP items supply a path to the loop library.
    for (auto& item : items)
        if (item.hasType ("LOOP"))
            loopPaths.add (item["path"].toString());

    if (! loopPaths.isEmpty() && libraries.loops != nullptr)
        libraries.loops->ensureFilesInLoopFolders (loopPaths);

    exitModalState (1);
    setVisible (false);
    // Still valid after exitModalState: the dialogue lives on the stack of showTagDialogue, whose
    // modal loop cannot return before this handler does.
    applyTags();
}

void TagDialogueBox::applyTags()
{
    // Partial tags are in neither list. If A has {x, y} and B has {x}, an untouched y stays on A
    // and is not given to B, while deselecting y removes it from A.
    const auto toAdd = tagManager.getSelectedTagsWithoutExtra();
    const auto toRemove = tagManager.getUnselectedTags();

    for (auto& item : items)
    {
        if (! item.isValid())
            continue;

        auto tags = getTags (item);

        for (auto& tag : toAdd)
            if (! tags.contains (tag))
                tags.add (tag);

        for (auto& tag : toRemove)
            tags.removeString (tag);

        setTags (item, tags);
    }
}

void TagDialogueBox::closeButtonPressed()
{
    exitModalState (0);
    setVisible (false);
}

//==============================================================================
void showTagDialogue (const juce::Array<juce::ValueTree>& items)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    TagDialogueBox dialog (items);
    dialog.launch();
    dialog.runModalLoop();
   #else
    juce::ignoreUnused (items);
   #endif
}

juce::Array<juce::ValueTree> getLoopItemsForFiles (LoopLibrary& loops, const juce::Array<juce::File>& files)
{
    // Fetched once and shared by the lambda, which accepts a file at any depth below one of the
    // folders.
    const auto searchPath = LoopLibrary::getSearchPath();

    auto isInLoopFolders = [&searchPath] (const juce::File& f)
    {
        for (auto& folder : searchPath)
            if (f.isAChildOf (folder))
                return true;

        return false;
    };

    // Files in a loop folder that the library has not listed yet are added first, so that the
    // lookup below can find them.
    for (auto& f : files)
        if (isInLoopFolders (f) && ! loops.containsLoop (f.getFullPathName()))
            loops.addLoop (f);

    juce::Array<juce::ValueTree> items;

    // The result has one entry per file, in the same order. A file the library does not hold gives
    // an invalid item, which applyTags skips.
    for (auto& f : files)
        items.add (loops.findLoop (f.getFullPathName()));

    return items;
}

void editTagsForFiles (const juce::Array<juce::File>& files)
{
    // Holds the shared library until the modal dialogue has closed, as the items being edited come
    // from it.
    juce::SharedResourcePointer<LoopLibrary> loops;
    showTagDialogue (getLoopItemsForFiles (*loops, files));
}
