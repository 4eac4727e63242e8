#pragma once

#include "TabWithMenu.h"

class ProjectListComponent;
class MediaListComponent;
class ClipboardContentsComponentHolder;

//==============================================================================
/**
    The project screen of a main window: the tree of projects and folders at the left, the
    items of the selected project in the middle, and along the bottom the menu buttons, the
    properties panel and the clipboard contents. Both lists work on the tab's selection.

    Owned by its MainWindowContent. Message thread only.
*/
class ProjectTab  : public TabWithMenu
{
public:
    explicit ProjectTab (MainWindow& owner);
    ~ProjectTab() override;

    ProjectListComponent* getProjectList() const noexcept   { return projectList.get(); }

    /** The folder "New Project..." hands the dialog: the selected project's, else none (the
        dialog then starts in the last project folder). */
    juce::File getNewProjectFolder() const;
    MediaListComponent* getMediaList() const noexcept       { return mediaList.get(); }
    ClipboardContentsComponentHolder* getClipboardHolder() const noexcept  { return clipboardHolder.get(); }

    /** "New Project..." (also the new-tab menu's): made beside the selected project (else in
        the last project folder) and selected in the list. */
    void newProject();

    void createContent() override;
    void saveState (juce::XmlElement& parent) override;
    juce::Colour getTabColour() override                    { return commonTabColour(); }
    bool handleMenuButton (const juce::String& name) override;

    /** The bottom strip's height for a tab of that height: a quarter, kept within 100 .. 250. */
    static int getBottomStripHeight (int tabHeight);

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    std::unique_ptr<ProjectListComponent> projectList;
    std::unique_ptr<MediaListComponent> mediaList;
    std::unique_ptr<ClipboardContentsComponentHolder> clipboardHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectTab)
};
