#include "EditTab.h"

EditTab::EditTab (MainWindow& owner, fervaline_engine::ProjectItem::Ptr item)
    : TabWithMenu (owner), projectItem (std::move (item))
{
}

EditTab::~EditTab()
{
    // The selection may hold parts of the Edit.
    selectionManager.deselectAll();
    selectionManager.setEditViewState (nullptr, nullptr);
}

fervaline_engine::ProjectItemID EditTab::getProjectItemID() const
{
    if (edit != nullptr)
        return edit->getProjectItemID();

    return projectItem != nullptr ? projectItem->getID() : fervaline_engine::ProjectItemID();
}

fervaline_engine::TransportControl* EditTab::getTransport() const noexcept
{
    return edit != nullptr ? &edit->getTransport() : nullptr;
}

fervaline_engine::EditViewState* EditTab::getEditViewState() const noexcept
{
    return selectionManager.getEditViewState();
}

void EditTab::createContent()
{
    createCommonComponents();
}

void EditTab::saveState (juce::XmlElement& parent)
{
    parent.createNewChildElement ("EDIT")->setAttribute ("id", getProjectItemID().toString());
}

void EditTab::setEdit (std::unique_ptr<fervaline_engine::Edit> newEdit)
{
    edit = std::move (newEdit);
}
