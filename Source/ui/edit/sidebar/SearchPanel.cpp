/*
 * Runs one search over several libraries: a table section for each, tag chips that narrow the
 * rows, and a preview of the selected row. Libraries, tag manager and model all report to one
 * change callback, which tells them apart by source and rebuilds the sections, takes over the tags
 * or updates the table. Edits inside a library's tree come through tree listeners instead and just
 * schedule a refresh. The model holds which sections are enabled; the view state keeps the same
 * choice as text, and the tag manager is handed the matching libraries.
 */
#include "SearchPanel.h"
#include "AudioPreview.h"
#include "PresetPreview.h"

#include "ui/FilePreviewPlayer.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/edit/StripWindow.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>

SearchPanel::SearchPanel (fervaline_engine::EditViewState& vs, FilePreviewSet& previewSet)
    : Panel (pageName), viewState (vs), preview (previewSet)
{
    libraries->addChangeListener (this);
    tagManager.addChangeListener (this);

    for (auto* library : libraries->getLibraries())
        library->addChangeListener (this);

    tagComponent = std::make_unique<TagComponent<TagManager>> (tagManager);
    tagComponent->showHeader = false;
    addAndMakeVisible (*tagComponent);

    // The second callback gives the range the bar can move in. It is worked out at each call, as
    // the page's height changes, and is at least 1 long so that a very low page does not give an
    // empty range.
    dragBar = std::make_unique<Resizer> (true, [this] (float p) { setTagAreaProportion (p); },
                                         [this] { return juce::Range<int> (0, juce::jmax (1, getHeight() - previewHeight)); });
    addAndMakeVisible (*dragBar);

    const auto columns = SearchPanelModel::createColumns();
    model.setColumns (columns);
    table.setColumns (columns);
    model.addChangeListener (this);
    model.addListener (this);

    addAndMakeVisible (table);
    addAndMakeVisible (preview);
    table.setModel (&model);

    auto& list = table.getTable();
    list.setRowHeight (18);
    list.getHeader().setSize (list.getHeader().getWidth(), 20);
    list.getViewport()->setScrollBarThickness (10);
    list.getViewport()->setSingleStepSizes (20, 18);
    list.setMultipleSelectionEnabled (true);

    rebuildSections();
    updateTagLibraries();

    // Libraries loaded before the page announce nothing more: their tags are offered now.
    tagsChanged();
    lookAndFeelChanged();
}

SearchPanel::~SearchPanel()
{
    // The libraries are shared and can outlive this page, so each registration made on them and
    // their trees is taken back here.
    for (auto* tree : watchedTrees)
        tree->removeListener (this);

    tagManager.removeChangeListener (this);

    model.removeListener (this);
    model.removeChangeListener (this);

    for (auto* library : libraries->getLibraries())
        library->removeChangeListener (this);

    libraries->removeChangeListener (this);
}

//==============================================================================
void SearchPanel::rebuildSections()
{
    // Sections are removed from the front until none is left, then added again in the user's
    // order, so a changed order and a replaced tree are handled alike. New sections know nothing
    // of the stored choice, which is why it is applied next.
    while (model.getNumSections() > 0)
        model.removeSection (model.getSectionTree (0));

    for (auto& name : LibraryManager::getLibrariesInOrder (LibraryManager::getLibraryOrder()))
        if (auto* library = libraries->getLibrary (name))
            model.addSection (library->getState(), -1);

    applyDisabledLibraries();
    watchLibraryTrees();

    // Not stored: a library still loading has no section yet, and the user's choice for it stands.
    offerTagsOfSearchedLibraries();
}

// Starts afresh at each rebuild, since a library may hold a different tree by then and the old
// handles would still listen to the former one.
void SearchPanel::watchLibraryTrees()
{
    for (auto* tree : watchedTrees)
        tree->removeListener (this);

    watchedTrees.clear();

    // A tree's listeners belong to its handle, and a copied or moved handle has none: each
    // handle stays where it is made.
    for (auto* library : libraries->getLibraries())
        if (const auto& tree = library->getState(); tree.isValid())
            watchedTrees.add (new juce::ValueTree (tree))->addListener (this);
}

void SearchPanel::applyDisabledLibraries()
{
    // Space-separated kind names, as storeDisabledLibraries writes them, so a kind name must not
    // contain a space. An empty text enables each section, and a name without a section is
    // ignored.
    const auto disabled = juce::StringArray::fromTokens (viewState.disabledSearchLibraries.get(), false);

    for (int i = model.getNumSections(); --i >= 0;)
    {
        auto& section = *model.getSection (i);
        const bool enabled = ! disabled.contains (SearchPanelModel::getKindName (model.getSectionKind (i)));

        if (section.enabled != enabled)
        {
            section.enabled = enabled;
            model.refresh();
        }
    }
}

// For choices made by the user: unlike a rebuild, this also stores them.
void SearchPanel::updateTagLibraries()
{
    offerTagsOfSearchedLibraries();
    storeDisabledLibraries();
}

void SearchPanel::offerTagsOfSearchedLibraries()
{
    juce::Array<TaggedLibrary*> active;

    for (int i = 0; i < model.getNumSections(); ++i)
        if (model.getSection (i)->enabled)
            if (auto* library = libraries->getLibrary (SearchPanelModel::getKindName (model.getSectionKind (i))))
                active.add (library);

    tagManager.setActiveLibraries (active);
}

void SearchPanel::storeDisabledLibraries()
{
    juce::StringArray disabled;

    for (int i = model.getNumSections(); --i >= 0;)
        if (! model.getSection (i)->enabled)
            disabled.add (SearchPanelModel::getKindName (model.getSectionKind (i)));

    const auto text = disabled.joinIntoString (" ");

    // Names are joined from the last section to the first. Reading tests membership alone, so the
    // order does not matter there, but this comparison sees the same names in another order as a
    // change.
    if (viewState.disabledSearchLibraries.get() != text)
        viewState.disabledSearchLibraries = text;
}

//==============================================================================
void SearchPanel::setSectionEnabled (int kind, bool enabled, bool clearTags)
{
    // Without a section of that kind this part is skipped, yet the tags below are still cleared
    // when asked.
    if (auto* section = model.getSection (model.findSectionOfKind (kind)))
    {
        if (section->enabled != enabled)
        {
            section->enabled = enabled;
            model.refresh();
        }

        // Including a library also opens its section; leaving one out does not close it.
        if (enabled && ! section->open)
        {
            section->open = true;
            model.refresh();
        }
    }

    // The model is cleared directly, so when tagsChanged runs later and finds both selections
    // equal it does not refresh the model again.
    if (clearTags && ! model.getSelectedTags().isEmpty())
    {
        model.getSelectedTags().clear();
        model.refresh();
    }

    // The chips show no tag as picked any more either.
    if (clearTags)
        tagManager.clearSelection();

    updateTagLibraries();
}

void SearchPanel::setSearchText (const juce::String& text)
{
    table.getSearchBox().setText (text);
}

juce::PopupMenu SearchPanel::createLibraryMenu() const
{
    // Indexed by the section's kind, so kinds must run from 0 to 2 in this order. Menu ids follow
    // the section's position instead, plus 1.
    static const char* const names[] = { "Loop", "Preset", "Plugin" };
    juce::PopupMenu menu;

    for (int i = 0; i < model.getNumSections(); ++i)
        menu.addItem (i + 1, TRANS (names[model.getSectionKind (i)]), true, model.getSection (i)->enabled);

    return menu;
}

void SearchPanel::showLibraryMenu (juce::Component& button)
{
    // The page may be deleted while the menu is open; the pointer is null then and the choice is
    // dropped. Ctrl is read when the choice arrives, not when the menu opens.
    juce::Component::SafePointer<SearchPanel> safeThis (this);

    // The sections may be rebuilt while the menu is open: the choice is taken by position and
    // checked against the sections there are then.
    createLibraryMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button), [safeThis] (int item)
    {
        if (safeThis != nullptr && item > 0)
            safeThis->applyLibraryMenuChoice (item, juce::ModifierKeys::currentModifiers.isCtrlDown());
    });
}

void SearchPanel::applyLibraryMenuChoice (int item, bool onlyThisOne)
{
    const int chosen = item - 1;

    if (model.getSection (chosen) == nullptr)
        return;

    for (int i = 0; i < model.getNumSections(); ++i)
    {
        auto& section = *model.getSection (i);
        // With sections on, on, off and item 2 chosen, a plain choice gives on, off, off, and
        // onlyThisOne gives off, on, off. Choosing the sole enabled one with onlyThisOne leaves it
        // on.
        const bool enabled = onlyThisOne ? i == chosen : (i == chosen ? ! section.enabled : section.enabled);

        if (section.enabled != enabled)
        {
            section.enabled = enabled;
            model.refresh();
        }
    }

    updateTagLibraries();
    table.scheduleRefresh();
}

void SearchPanel::setTagAreaProportion (float p)
{
    // 0.03 is stored as -1, which hides the chips in resized. 0.07 is stored as it is, though
    // resized shows no less than 0.1 of the height.
    const float height = p < 0.05f ? -1.0f : juce::jlimit (0.0f, 1.0f, p);

    if (viewState.searchPanelTagHeight.get() != height)
        viewState.searchPanelTagHeight = height;

    resized();
}

juce::Array<juce::File> SearchPanel::getSelectedFiles()
{
    return SearchPanelModel::getFilesForTrees (model.getSelectedTrees (table.getTable().getSelectedRows()));
}

//==============================================================================
void SearchPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &model)
    {
        table.updateTable();
        return;
    }

    if (source == &tagManager)
    {
        tagsChanged();
        return;
    }

    if (source == &libraries.get())
    {
        rebuildSections();
        return;
    }

    // A library announces a tree it installed (a load or a rescan) as well as its tag changes:
    // only a new tree changes the sections.
    for (auto* library : libraries->getLibraries())
    {
        // Compared as ChangeBroadcaster pointers, the type the callback receives.
        if (source != static_cast<juce::ChangeBroadcaster*> (library))
            continue;

        const auto& tree = library->getState();
        const int kind = SearchPanelModel::getKindOfLibrary (tree);
        // Tree equality means the same node: an edited library still counts as known, while a
        // reloaded one does not, even with equal content.
        const bool known = tree.isValid() && model.getSectionTree (model.findSectionOfKind (kind)) == tree;

        if (tree.isValid() && ! known)
            rebuildSections();
    }
}

void SearchPanel::tagsChanged()
{
    // The chips' own paint brings a stale vocabulary up to date too, so a change may come here
    // already taken in: the chips are rebuilt whenever they show another list.
    const bool stale = tagManager.needsUpdating();
    // The stale flag is read before this call, since afterwards the manager may no longer report
    // that it needed updating.
    tagManager.updateIfNeeded();

    if (stale || tagManager.getAllTags() != chipTags)
    {
        chipTags = tagManager.getAllTags();
        tagComponent->updateTags();
        resized();
        tagComponent->repaint();
    }

    tagComponent->getContent().updateButtonStates();

    // Takes the picked tags over into the model, and searches again only when they differ from
    // what it has.
    if (tagManager.getSelectedTags() != model.getSelectedTags())
    {
        model.getSelectedTags() = tagManager.getSelectedTags();
        model.refresh();
    }

    table.updateTable();
}

void SearchPanel::searchSelectionChanged (SearchableTableModel& source, int lastRowSelected)
{
    if (&source == &model)
        preview.setItem (model.getTreeForRow (lastRowSelected));
}

void SearchPanel::searchItemChosen (SearchableTableModel& source, int)
{
    // Nothing happens while the strip holds an audio preview, as there is no preset preview then.
    if (auto* presets = preview.getPresetPreview(); presets != nullptr && &source == &model)
        presets->applyIfAsked();
}

void SearchPanel::stopPreview()
{
    if (auto* audio = preview.getAudioPreview())
        audio->getPlayer().stop();
}

void SearchPanel::setSlotIndex (int slot)
{
    preview.setSlotIndex (slot);
}

void SearchPanel::searchDragStarted (SearchableTableModel&)
{
    if (auto* window = findParentComponentOfClass<StripWindow>())
        window->stopPreviewsInPanels();
}

void SearchPanel::resized()
{
    auto area = getLocalBounds().reduced (6);
    preview.setBounds (area.removeFromBottom (previewHeight));

    const float tagHeight = viewState.searchPanelTagHeight.get();
    tagComponent->setVisible (tagHeight > 0.0f);

    // On a page 312 high, 300 remain inside the margin and 266 above the preview. A proportion of
    // 0.5 takes 133 for the chips, 2 of them as a gap, then 4 go to the bar and 125 to the table.
    // The limits keep both chips and table usable at extreme proportions.
    if (tagHeight > 0.0f)
        tagComponent->setBounds (area.removeFromTop ((int) ((float) area.getHeight() * juce::jlimit (0.1f, 0.8f, tagHeight)))
                                     .withTrimmedBottom (2));

    dragBar->setBounds (area.removeFromTop (4));
    table.setBounds (area.withTrimmedBottom (4));
}

void SearchPanel::lookAndFeelChanged()
{
    model.setFont (juce::Font (14.0f * LookAndFeelInstances::getBuiltInTypefaceScale()));
    table.repaint();
}

void SearchPanel::visibilityChanged()
{
    followEditWindow();
}

void SearchPanel::parentHierarchyChanged()
{
    followEditWindow();
}

void SearchPanel::followEditWindow()
{
    // Looked up again at each change, because the page may have been moved under another parent.
    model.setEditWindow (StripWindow::findFor (this));

    // isShowing is also false when a parent is hidden, so playback stops with the page out of
    // sight for either reason.
    if (! isShowing())
        stopPreview();
}
