/*
 * Runs keyword searches over the projects in the background and lets the user choose which
 * projects take part. search() builds a SearchTask on the message thread, and the task copies what
 * its thread needs: the project list, the exclusions, the title and the searcher. The thread sends
 * its matches back project by project as messages, which handleMessage passes to the media list.
 * Destroying the task is how a search is cancelled. ProjectPanel works on its own set of ticks and
 * writes the exclusions back from its destructor, so a change counts from the next search on.
 */
#include "SearchComponent.h"
#include "MediaListComponent.h"
#include "ProjectListComponent.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/project/fervaline_SearchOperation.h>

//==============================================================================
/** One search: a thread over the projects collected for it, posting each project's matches
    to itself; a message of a task that has gone is never delivered. */
class SearchComponent::SearchTask  : public juce::Thread,
                                     public juce::MessageListener
{
public:
    struct AddMediaMessage  : public juce::Message
    {
        AddMediaMessage (juce::Array<fervaline_engine::ProjectItemID> ids, const juce::String& t)
            : itemIDs (std::move (ids)), title (t) {}

        juce::Array<fervaline_engine::ProjectItemID> itemIDs;
        juce::String title;
    };

    SearchTask (SearchComponent& c, const juce::String& text, ProjectSearcher s)
        : juce::Thread (TRANS ("Searching") + "..."),
          component (c), operation (fervaline_engine::createSearchOperation (text)),
          title (getResultTitle (text)), excluded (c.excludedProjects), searcher (std::move (s))
    {
        // The list tree belongs to this thread; a pending save is written here, not on the search thread.
        if (auto* manager = fervaline_engine::ProjectManager::getInstance())
            projects = manager->getAllProjects (manager->getFolders());

        for (auto& p : projects)
            if (p->hasChanged())
                p->save();

        startThread (juce::Thread::Priority::low);     // 3 of the old 0 .. 10 scale
    }

    ~SearchTask() override
    {
        // run() looks at the exit flag only between projects, so this waits for the searcher to
        // finish its current project, for up to 10 seconds. The thread has to be out of run()
        // before the members it uses are destroyed.
        stopThread (10000);
    }

    void run() override
    {
        for (auto& project : projects)
        {
            if (threadShouldExit())
                break;

            juce::Array<fervaline_engine::ProjectItemID> results;

            // An excluded project skips the search but still leads to a message with no ids, as
            // does a project without matches, so addItems gets the title even when nothing is
            // found.
            if (! excluded.contains (project->getProjectId()))
                searcher (*project, results, *operation);

            if (threadShouldExit())
                break;

            postMessage (new AddMediaMessage (std::move (results), title));
        }
    }

    void handleMessage (const juce::Message& m) override
    {
        if (auto* add = dynamic_cast<const AddMediaMessage*> (&m))
            component.projectList.getMediaList().addItems (add->itemIDs, add->title, nullptr);
    }

private:
    SearchComponent& component;
    std::unique_ptr<fervaline_engine::SearchOperation> operation;
    const juce::String title;
    const juce::Array<int> excluded;
    ProjectSearcher searcher;
    juce::Array<fervaline_engine::Project::Ptr> projects;
};

//==============================================================================
SearchComponent::SearchComponent (ProjectListComponent& list)
    : projectList (list)
{
    setProjectSearcher ({});
}

SearchComponent::~SearchComponent()
{
    // Ends the search while the component and its projectList reference still exist, since
    // handleMessage uses both.
    task = nullptr;
}

void SearchComponent::setProjectSearcher (ProjectSearcher s)
{
    // An empty function selects the default, and the constructor passes one, so searcher can be
    // called from the start. A running task keeps the copy it was made with.
    searcher = s != nullptr ? std::move (s)
                            : [] (fervaline_engine::Project& p, juce::Array<fervaline_engine::ProjectItemID>& results,
                                  fervaline_engine::SearchOperation& op) { p.searchItems (results, op); };
}

bool SearchComponent::isSearching() const
{
    return task != nullptr && task->isThreadRunning();
}

juce::String SearchComponent::getResultTitle (const juce::String& text)
{
    // The placeholder is filled in after translation, so a translated phrase can put the text
    // wherever its grammar wants it.
    return TRANS ("Search Results for \"XZZX\"").replace ("XZZX", text);
}

juce::String SearchComponent::getTooltip()
{
    return TRANS ("Searches for the keywords in all selected projects") + "$searchstartbutton";
}

void SearchComponent::search (const juce::String& text)
{
    auto& media = projectList.getMediaList();

    if (text.isEmpty())
    {
        // The old search stops: its results must not land on the project shown again.
        task = nullptr;
        media.setProject (projectList.getSelectedProject());
        return;
    }

    media.clear();

    // The new task starts before the old one is stopped (which may take a while).
    auto newTask = std::make_unique<SearchTask> (*this, text, searcher);
    // No message is delivered while this function holds the message thread, so nothing of the old
    // task reaches the cleared list in between; the assignment then destroys that task, and its
    // waiting messages are dropped.
    task = std::move (newTask);
}

void SearchComponent::showSearchOptions (juce::Component& button)
{
    juce::PopupMenu menu;
    menu.addCustomItem (1, std::make_unique<ProjectPanel> (*this), nullptr);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button));
}

//==============================================================================
SearchComponent::ProjectPanel::ProjectPanel (SearchComponent& c)
    : juce::PopupMenu::CustomComponent (false), owner (&c)
{
    // texts, values and the bits of ticked all use the row number as index. The two command rows
    // take placeholder values to keep the arrays in step, so the first project is row 2.
    texts.add ("(" + TRANS ("Select all") + ")");
    values.add (-1);
    texts.add ("(" + TRANS ("Select none") + ")");
    values.add (-2);

    if (auto* manager = fervaline_engine::ProjectManager::getInstance())
        for (auto& p : manager->getAllProjects (manager->getFolders()))
        {
            ticked.setBit (texts.size(), ! c.excludedProjects.contains (p->getProjectId()));
            texts.add (p->getName());
            values.add (p->getProjectId());
        }

    tick = PredefinedGraphics::getInstance().tickShape;

    list.setName (TRANS ("Projects"));
    list.setModel (this);
    list.setRowHeight (18);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
    addAndMakeVisible (list);
}

SearchComponent::ProjectPanel::~ProjectPanel()
{
    list.setModel (nullptr);

    if (auto* c = owner.get())
    {
        juce::Array<int> excluded;

        // Starting at row 2 leaves out the command rows, whose bits "Select all" sets as well. The
        // new array replaces the old one whole, so a project number with no row here is forgotten.
        for (int row = 2; row < texts.size(); ++row)
            if (! ticked[row])
                excluded.add (values[row]);

        c->excludedProjects = excluded;
    }
}

void SearchComponent::ProjectPanel::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 320;
    // The 18 has to match setRowHeight. Ten projects make 12 rows and 246 pixels; from 32 rows on
    // (606) the limit of 600 applies.
    idealHeight = juce::jmin (18 * texts.size() + 30, 600);
}

void SearchComponent::ProjectPanel::clickRow (int row)
{
    if (row == 0)
        ticked.setRange (0, texts.size(), true);
    else if (row == 1)
        ticked.clear();
    else if (juce::isPositiveAndBelow (row, texts.size()))
        ticked.setBit (row, ! ticked[row]);

    list.repaint();
}

void SearchComponent::ProjectPanel::resized()
{
    list.setBounds (getLocalBounds().reduced (4));
}

void SearchComponent::ProjectPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const bool commandRow = row < 2;
    g.setFont (juce::Font ((float) height * 0.8f, commandRow ? juce::Font::bold : juce::Font::plain));

    if (commandRow)
    {
        g.setColour (textColourSoft);
    }
    else if (ticked[row])
    {
        g.setColour (textColour);
        // In a row 320 wide and 18 high the tick is fitted into 32 by 10.8 pixels and the text
        // starts at 40, so the two do not overlap.
        auto area = juce::Rectangle<float> (0.0f, (float) height * 0.25f, (float) width * 0.1f, (float) height * 0.6f);
        g.fillPath (tick, tick.getTransformToScaleToFit (area, true));
    }
    else
    {
        g.setColour (textColourHalf);
    }

    g.drawText (texts[row], width / 8, 0, width - width / 8, height, juce::Justification::centredLeft, true);
}
