#pragma once

#include "../SearchBox.h"

#include <fervaline_engine/project/fervaline_Project.h>

#include <functional>

class ProjectListComponent;

//==============================================================================
/**
    The search box under the project tree: typed keywords search the items of every project on
    the list (but those the user switched off in the button's pop-up list) on a thread of its
    own; each project's matches go to the media list as they are found, under "Search Results
    for "text"". A new text stops the running search first, and nothing the old one found
    arrives after that. Clearing the box shows the selected project again.

    Owned by its ProjectListComponent. Message thread (the task's thread reads projects only).
*/
class SearchComponent  : public SearchBox,
                         public juce::TooltipClient
{
public:
    explicit SearchComponent (ProjectListComponent&);
    ~SearchComponent() override;

    /** How one project is searched; Project::searchItems unless a test puts in its own. Called
        on the search thread. */
    using ProjectSearcher = std::function<void (fervaline_engine::Project&, juce::Array<fervaline_engine::ProjectItemID>&,
                                                fervaline_engine::SearchOperation&)>;
    void setProjectSearcher (ProjectSearcher);

    /** The numbers of the projects the search leaves out. */
    juce::Array<int> getExcludedProjects() const            { return excludedProjects; }
    void setExcludedProjects (juce::Array<int> numbers)     { excludedProjects = std::move (numbers); }

    /** Whether a search thread is still running. */
    bool isSearching() const;

    /** The title the results of a text are shown under. */
    static juce::String getResultTitle (const juce::String& text);

    //==============================================================================
    void search (const juce::String& text) override;
    void showSearchOptions (juce::Component& button) override;
    juce::String getTooltip() override;

    class ProjectPanel;

private:
    class SearchTask;

    ProjectListComponent& projectList;
    juce::Array<int> excludedProjects;
    std::unique_ptr<SearchTask> task;
    ProjectSearcher searcher;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SearchComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchComponent)
};

//==============================================================================
/**
    The pop-up list of projects behind the search button: "(Select all)", "(Select none)" and one
    row per project, ticked when it is searched. When the menu closes (and the panel goes) the
    unticked projects become the search component's excluded ones.
*/
class SearchComponent::ProjectPanel  : public juce::PopupMenu::CustomComponent,
                                       private juce::ListBoxModel
{
public:
    explicit ProjectPanel (SearchComponent&);
    ~ProjectPanel() override;

    /** 320 wide, 18 pixels a row and 30 more, at most 600 high. */
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    /** Acts as a click on the row does: select all, select none, or toggle a project. */
    void clickRow (int row);

    int getNumRows() override                   { return texts.size(); }
    bool isTicked (int row) const               { return ticked[row]; }
    juce::String getRowText (int row) const     { return texts[row]; }
    juce::ListBox& getListBox() noexcept        { return list; }

    /** @internal */
    void resized() override;

private:
    juce::WeakReference<SearchComponent> owner;
    juce::StringArray texts;
    juce::Array<int> values;
    juce::BigInteger ticked;
    juce::ListBox list;
    juce::Path tick;

    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override    { clickRow (row); }
};
