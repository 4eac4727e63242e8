#pragma once

#include "TabWithMenu.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>

class StripWindow;

//==============================================================================
/**
    The tab of a main window that shows one Edit, identified by the Edit's project item. So far
    it holds the item and the Edit once there is one; loading, the edit view and the controls
    join it with the Edit tab's own work, which also installs the factory that
    MainWindowContent makes Edit tabs with (MainWindowContent::setEditTabFactory).

    Owned by its MainWindowContent. Message thread only.
*/
class EditTab  : public TabWithMenu
{
public:
    EditTab (MainWindow& owner, fervaline_engine::ProjectItem::Ptr item);
    ~EditTab() override;

    fervaline_engine::ProjectItem::Ptr getProjectItem() const noexcept     { return projectItem; }
    fervaline_engine::ProjectItemID getProjectItemID() const;

    /** The loaded Edit, or null while it loads (or when it could not be loaded). */
    fervaline_engine::Edit* getEdit() const noexcept                       { return edit.get(); }
    fervaline_engine::TransportControl* getTransport() const noexcept;
    fervaline_engine::EditViewState* getEditViewState() const noexcept;

    /** The edit view, or null while there is none. */
    virtual StripWindow* getStripWindow() const                             { return nullptr; }

    void createContent() override;
    void saveState (juce::XmlElement& parent) override;
    juce::Colour getTabColour() override                                    { return commonTabColour(); }

protected:
    /** Takes the loaded Edit. */
    void setEdit (std::unique_ptr<fervaline_engine::Edit>);

    fervaline_engine::ProjectItem::Ptr projectItem;

private:
    std::unique_ptr<fervaline_engine::Edit> edit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditTab)
};
