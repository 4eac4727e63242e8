#include "MediaListComponent.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../ColourVariables.h"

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
