#pragma once

#include <fervaline_engine/project/fervaline_Project.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class SelectionManager; }

//==============================================================================
/**
    The items of one project, beside the project list of the project screen. So far a plain
    list of the items' names; a double click on an Edit opens it in the window's tab. The
    category panels, columns and imports join it with the project screen.

    Owned by the Projects tab; works on the tab's selection manager. Message thread only.
*/
class MediaListComponent  : public juce::Component,
                            private juce::ListBoxModel
{
public:
    explicit MediaListComponent (fervaline_engine::SelectionManager&);
    ~MediaListComponent() override;

    /** Shows the items of a project (null shows none). */
    void setProject (fervaline_engine::Project::Ptr);
    fervaline_engine::Project::Ptr getProject() const noexcept     { return project; }

    /** The item on a row, or null. */
    fervaline_engine::ProjectItem::Ptr getItemOnRow (int row) const;

    /** Re-reads the project's items. */
    void refresh();

    /** Opens the item of a row as a double click does (an Edit opens in the window's tab). */
    void openItemOnRow (int row);

    /** Selects the item's row, when the list shows it. */
    void selectItem (const fervaline_engine::ProjectItem::Ptr&);

    /** Adds the files to the shown project as items (Edit files as Edits, MIDI files as MIDI,
        the rest as audio), as a drop does; without a project it asks the user to choose one
        first. Returns how many items the project holds for them. */
    int importFiles (const juce::Array<juce::File>&);

    juce::ListBox& getListBox() noexcept    { return list; }

    /** @internal */
    void resized() override;

private:
    fervaline_engine::SelectionManager& selectionManager;
    fervaline_engine::Project::Ptr project;
    juce::ListBox list;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaListComponent)
};
