#include "MediaListComponent.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../ColourVariables.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

MediaListComponent::MediaListComponent (fervaline_engine::SelectionManager& manager)
    : selectionManager (manager)
{
    list.setModel (this);
    list.setRowHeight (20);
    list.setColour (juce::ListBox::backgroundColourId, containerBackground);
    addAndMakeVisible (list);
}

MediaListComponent::~MediaListComponent()
{
    list.setModel (nullptr);
}

void MediaListComponent::setProject (fervaline_engine::Project::Ptr newProject)
{
    if (project == newProject)
        return;

    project = std::move (newProject);
    refresh();
}

void MediaListComponent::refresh()
{
    list.updateContent();
    list.repaint();
}

fervaline_engine::ProjectItem::Ptr MediaListComponent::getItemOnRow (int row) const
{
    if (project == nullptr || ! juce::isPositiveAndBelow (row, project->getNumItems()))
        return {};

    return project->getProjectItemAt (row);
}

void MediaListComponent::openItemOnRow (int row)
{
    auto item = getItemOnRow (row);

    if (item == nullptr || item->getType() != "edit")
        return;

    if (auto* window = MainWindow::findMainWindowOf (this))
        if (auto* content = window->getContent())
            content->openEdit (item);
}

void MediaListComponent::selectItem (const fervaline_engine::ProjectItem::Ptr& item)
{
    if (project == nullptr || item == nullptr)
        return;

    for (int row = 0; row < project->getNumItems(); ++row)
        if (project->getProjectItemAt (row) == item)
        {
            list.selectRow (row);
            return;
        }
}

int MediaListComponent::importFiles (const juce::Array<juce::File>& files)
{
    if (project == nullptr)
    {
        fervaline_engine::GlobalFunctions::showBubbleMessage (TRANS ("Before drag-and-dropping audio files, select a project to which they should be added."));
        return 0;
    }

    int imported = 0;

    for (auto& file : files)
    {
        auto type = file.hasFileExtension (".fervalineedit;.fvlnedit") ? "edit"
                  : file.hasFileExtension ("mid;rmi;rmid;midi")      ? "midi"
                                                                       : "wave";

        if (project->createNewItem (file, type, file.getFileNameWithoutExtension(), {}, 0, false) != nullptr)
            ++imported;
        else
            fervaline_engine::logError ("Not added to the project: " + file.getFullPathName());
    }

    refresh();
    return imported;
}

void MediaListComponent::resized()
{
    list.setBounds (getLocalBounds());
}

int MediaListComponent::getNumRows()
{
    return project != nullptr ? project->getNumItems() : 0;
}

void MediaListComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (mediaListHighlight);

    if (auto item = getItemOnRow (row))
    {
        g.setColour (textColour);
        g.setFont ((float) height * 0.6f);
        g.drawText (item->getName(), 4, 0, width - 8, height, juce::Justification::centredLeft, true);
    }
}

void MediaListComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    openItemOnRow (row);
}
