#pragma once

#include "Panel.h"
#include "PreviewComponent.h"
#include "SearchPanelModel.h"
#include "SearchableTaggedTable.h"

#include "projects/LibraryManager.h"
#include "ui/edit/Resizer.h"
#include "ui/tags/TagComponent.h"

class FilePreviewSet;
namespace fervaline_engine { class EditViewState; }

//==============================================================================
/**
    The side panels' "Search" page: one search over the loop, preset and plug-in libraries,
    with a section per library in the user's library order. Which libraries take part is kept in
    the Edit's view state ("disabledSearchLibraries"), so every slot and a reopened Edit agree.

    From the top: the tag chips (their height a proportion kept in the view state,
    "searchPanelTagHeight"; the drag bar below them sets it), the search box with the results,
    and the preview strip. Picking tags narrows the search to items that carry all of them.

    It follows the libraries: a newly installed library tree replaces its section, an edited one
    is searched again soon. Owned by its side-panel slot. Message thread only.
*/
class SearchPanel  : public Panel,
                     private juce::ChangeListener,
                     private SearchableTableModel::Listener,
                     private juce::ValueTree::Listener
{
public:
    /** Its audio previews join the edit window's preview set. */
    SearchPanel (fervaline_engine::EditViewState&, FilePreviewSet&);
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

    /** The library menu: "Loop", "Preset", "Plugin" by section, ids from 1, ticked when searched. */
    juce::PopupMenu createLibraryMenu() const;

    /** What a choice of the library menu does (item = section + 1). */
    void applyLibraryMenuChoice (int item, bool onlyThisOne);

    /** What a move of the drag bar does: below 0.05 the tag area closes (-1 is stored),
        otherwise the proportion (0 .. 1) becomes the tag area's height. */
    void setTagAreaProportion (float);

    SearchPanelModel& getModel() noexcept                   { return model; }
    SearchableTaggedTable& getTable() noexcept              { return table; }
    TagManager& getTagManager() noexcept                    { return tagManager; }
    TagComponent<TagManager>& getTagComponent() noexcept    { return *tagComponent; }
    Resizer& getDragBar() noexcept                          { return *dragBar; }
    PreviewComponent& getPreview() noexcept                 { return preview; }

    /** The preview strip's place at the bottom of the page. */
    static constexpr int previewHeight = 34;

    juce::Array<juce::File> getSelectedFiles() override;
    void stopPreview() override;
    void setSlotIndex (int) override;

    /** @internal */
    void resized() override;
    /** @internal */
    void lookAndFeelChanged() override;
    /** @internal */
    void visibilityChanged() override;
    /** @internal */
    void parentHierarchyChanged() override;

private:
    juce::SharedResourcePointer<LibraryManager> libraries;
    fervaline_engine::EditViewState& viewState;
    TagManager tagManager;
    std::unique_ptr<TagComponent<TagManager>> tagComponent;
    std::unique_ptr<Resizer> dragBar;
    SearchPanelModel model;
    SearchableTaggedTable table;
    PreviewComponent preview;
    juce::OwnedArray<juce::ValueTree> watchedTrees;
    juce::StringArray chipTags;

    void rebuildSections();
    void applyDisabledLibraries();
    void storeDisabledLibraries();
    void updateTagLibraries();
    void offerTagsOfSearchedLibraries();
    void watchLibraryTrees();
    void tagsChanged();
    void followEditWindow();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void searchDragStarted (SearchableTableModel&) override;
    void searchSelectionChanged (SearchableTableModel&, int lastRowSelected) override;
    void searchItemChosen (SearchableTableModel&, int row) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override     { table.scheduleRefresh(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override                 { table.scheduleRefresh(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override          { table.scheduleRefresh(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchPanel)
};
