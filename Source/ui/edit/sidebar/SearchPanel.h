#pragma once

#include "Panel.h"
#include "SearchPanelModel.h"
#include "SearchableTaggedTable.h"

#include "projects/LibraryManager.h"

namespace fervaline_engine { class EditViewState; }

//==============================================================================
/**
    The side panels' "Search" page: one search over the loop, preset and plug-in libraries,
    with a section per library in the user's library order. Which libraries take part is kept in
    the Edit's view state ("disabledSearchLibraries"), so every slot and a reopened Edit agree.

    It follows the libraries: a newly installed library tree replaces its section, an edited one
    is searched again soon. Owned by its side-panel slot. Message thread only.
*/
class SearchPanel  : public Panel,
                     private juce::ChangeListener,
                     private SearchableTableModel::Listener,
                     private juce::ValueTree::Listener
{
public:
    explicit SearchPanel (fervaline_engine::EditViewState&);
    ~SearchPanel() override;

    static constexpr const char* pageName = "Search";

    /** Includes or leaves out the library of that kind (SearchPanelModel::Kind); an included
        one is opened, and the selected tags are cleared when asked. The choice is stored. */
    void setSectionEnabled (int kind, bool enabled, bool clearTags);

    /** Puts the text into the search box as typing would: the search follows the box's pause. */
    void setSearchText (const juce::String&);

    /** The search box takes the keyboard focus. */
    void grabSearchFocus()                                  { table.getSearchBox().focusField(); }

    /** The menu of libraries at the search box's button: ticked ones are searched; a choice
        flips one, with Ctrl it leaves only that one. */
    void showLibraryMenu (juce::Component& button);

    /** What a choice of the library menu does (item = section + 1). */
    void applyLibraryMenuChoice (int item, bool onlyThisOne);

    SearchPanelModel& getModel() noexcept                   { return model; }
    SearchableTaggedTable& getTable() noexcept              { return table; }

    /** @internal */
    void resized() override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    juce::SharedResourcePointer<LibraryManager> libraries;
    fervaline_engine::EditViewState& viewState;
    SearchPanelModel model;
    SearchableTaggedTable table;
    juce::OwnedArray<juce::ValueTree> watchedTrees;

    void rebuildSections();
    void applyDisabledLibraries();
    void storeDisabledLibraries();
    void watchLibraryTrees();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void searchDragStarted (SearchableTableModel&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override     { table.scheduleRefresh(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override                 { table.scheduleRefresh(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override          { table.scheduleRefresh(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchPanel)
};
