#include "SearchPanel.h"

#include "ui/LookAndFeelInstances.h"
#include "ui/edit/StripWindow.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>

SearchPanel::SearchPanel (fervaline_engine::EditViewState& vs)
    : Panel (pageName), viewState (vs)
{
    libraries->addChangeListener (this);

    for (auto* library : libraries->getLibraries())
        library->addChangeListener (this);

    const auto columns = SearchPanelModel::createColumns();
    model.setColumns (columns);
    table.setColumns (columns);
    model.addChangeListener (this);
    model.addListener (this);

    addAndMakeVisible (table);
    table.setModel (&model);

    auto& list = table.getTable();
    list.setRowHeight (18);
    list.getHeader().setSize (list.getHeader().getWidth(), 20);
    list.getViewport()->setScrollBarThickness (10);
    list.getViewport()->setSingleStepSizes (20, 18);
    list.setMultipleSelectionEnabled (true);

    rebuildSections();
    lookAndFeelChanged();
}

SearchPanel::~SearchPanel()
{
    for (auto* tree : watchedTrees)
        tree->removeListener (this);

    model.removeListener (this);
    model.removeChangeListener (this);

    for (auto* library : libraries->getLibraries())
        library->removeChangeListener (this);

    libraries->removeChangeListener (this);
}

//==============================================================================
void SearchPanel::rebuildSections()
{
    while (model.getNumSections() > 0)
        model.removeSection (model.getSectionTree (0));

    for (auto& name : LibraryManager::getLibrariesInOrder (LibraryManager::getLibraryOrder()))
        if (auto* library = libraries->getLibrary (name))
            model.addSection (library->getState(), -1);

    applyDisabledLibraries();
    watchLibraryTrees();
}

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

void SearchPanel::storeDisabledLibraries()
{
    juce::StringArray disabled;

    for (int i = model.getNumSections(); --i >= 0;)
        if (! model.getSection (i)->enabled)
            disabled.add (SearchPanelModel::getKindName (model.getSectionKind (i)));

    const auto text = disabled.joinIntoString (" ");

    if (viewState.disabledSearchLibraries.get() != text)
        viewState.disabledSearchLibraries = text;
}

//==============================================================================
void SearchPanel::setSectionEnabled (int kind, bool enabled, bool clearTags)
{
    if (auto* section = model.getSection (model.findSectionOfKind (kind)))
    {
        if (section->enabled != enabled)
        {
            section->enabled = enabled;
            model.refresh();
        }

        if (enabled && ! section->open)
        {
            section->open = true;
            model.refresh();
        }
    }

    if (clearTags && ! model.getSelectedTags().isEmpty())
    {
        model.getSelectedTags().clear();
        model.refresh();
    }

    storeDisabledLibraries();
}

void SearchPanel::setSearchText (const juce::String& text)
{
    table.getSearchBox().setText (text);
}

void SearchPanel::showLibraryMenu (juce::Component& button)
{
    static const char* const names[] = { "Loop", "Preset", "Plugin" };
    juce::PopupMenu menu;

    for (int i = 0; i < model.getNumSections(); ++i)
        menu.addItem (i + 1, TRANS (names[model.getSectionKind (i)]), true, model.getSection (i)->enabled);

    juce::Component::SafePointer<SearchPanel> safeThis (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button), [safeThis] (int item)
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
        const bool enabled = onlyThisOne ? i == chosen : (i == chosen ? ! section.enabled : section.enabled);

        if (section.enabled != enabled)
        {
            section.enabled = enabled;
            model.refresh();
        }
    }

    storeDisabledLibraries();
    table.scheduleRefresh();
}

//==============================================================================
void SearchPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &model)
    {
        table.updateTable();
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
        if (source != static_cast<juce::ChangeBroadcaster*> (library))
            continue;

        const auto& tree = library->getState();
        const int kind = SearchPanelModel::getKindOfLibrary (tree);
        const bool known = tree.isValid() && model.getSectionTree (model.findSectionOfKind (kind)) == tree;

        if (tree.isValid() && ! known)
            rebuildSections();
    }
}

void SearchPanel::searchDragStarted (SearchableTableModel&)
{
    if (auto* window = findParentComponentOfClass<StripWindow>())
        window->stopPreviewsInPanels();
}

void SearchPanel::resized()
{
    // The tag chips and the preview strip are still to come: the table takes the page.
    table.setBounds (getLocalBounds().reduced (6));
}

void SearchPanel::lookAndFeelChanged()
{
    model.setFont (juce::Font (14.0f * LookAndFeelInstances::getBuiltInTypefaceScale()));
    table.repaint();
}
