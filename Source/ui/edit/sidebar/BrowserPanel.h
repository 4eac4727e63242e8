#pragma once

#include "Panel.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/selection/fervaline_SelectableListener.h>

#include <atomic>
#include <memory>

class AudioFileList;
class FilePreviewSet;
namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    The side panels' "Files" page: walks the file system or the current project's files and
    shows the chosen folder's audio, MIDI and REX files and its sub-folders in an AudioFileList,
    under a header with the folder's name, an up button and a browse menu (the project, the
    drives and special folders, a refresh and the user's bookmarks). The folder is remembered in
    the engine setting "browserDirectory"; each change of folder reads the folder once, on a
    thread of its own (a folder of 255,000 entries took seconds): the list fills when the read
    ends. A folder that cannot be read then gives way to the documents folder.

    Owned by its side-panel slot; the Edit and the preview set belong to the edit window and
    outlive it. Message thread only.
*/
class BrowserPanel  : public Panel,
                      public juce::TooltipClient,
                      private juce::Button::Listener,
                      private juce::ActionListener,
                      private fervaline_engine::SelectableListener,
                      private juce::Timer
{
public:
    BrowserPanel (fervaline_engine::Edit&, FilePreviewSet&);
    ~BrowserPanel() override;

    static constexpr const char* pageName = "Files";

    /** The folder text of the project view. It never names a real folder. */
    static constexpr const char* projectMarker = "!!!!PROJECT!!!!";

    class BrowseButton;

    /** Shows a folder (a full path), the project's files (the project marker) or, for a folder
        that is missing, the drives; the same text again changes nothing. */
    void changeFolder (const juce::String& folderText);

    /** The shown folder, or an empty file while the project's files are shown. */
    juce::File getCurrentFolder() const;
    const juce::String& getCurrentFolderText() const noexcept     { return currentFolder; }

    /** Reads the shown folder again. */
    void refresh();

    /** The browse menu, and what its choices do. */
    juce::PopupMenu createBrowseMenu() const;
    void handleBrowseMenuResult (int result);

    /** Goes to the parent folder, unless the folder has none (a root is its own parent). */
    void goUp();

    /** The files a folder lists: its supported files and sub-folders, folders first, then by
        name ignoring case. Stops with nothing once the flag is set; readable tells whether the
        folder could be opened. Any thread. */
    static juce::Array<juce::File> findFolderContents (const juce::File& folder,
                                                       const std::atomic<bool>* shouldStop = nullptr,
                                                       bool* readable = nullptr);

    /** True from a change to a folder until its files are listed. */
    bool isReadingFolder() const noexcept                           { return pendingRead != nullptr; }

    /** Sorts files as the browser lists them: folders before files, then by name ignoring case. */
    static void sortForBrowser (juce::Array<juce::File>&);

    /** Drops leading folders ("...me/Music") until the text fits the width in the font. */
    static juce::String shortenPathToFit (const juce::String& path, const juce::Font&, float width);

    /** The title the header shows. */
    juce::String getTitle() const;

    AudioFileList& getFileList() const noexcept                     { return *fileList; }
    BrowseButton& getUpButton() const noexcept                      { return *upButton; }
    BrowseButton& getBrowseButton() const noexcept                  { return *browseButton; }

    //==============================================================================
    void stopPreview() override;
    juce::Array<juce::File> getSelectedFiles() override;
    void setSlotIndex (int) override;

    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    //==============================================================================
    fervaline_engine::Edit& edit;
    juce::String currentFolder;
    std::unique_ptr<BrowseButton> browseButton, upButton;
    std::unique_ptr<AudioFileList> fileList;
    fervaline_engine::Project::Ptr project;

    struct FolderRead;
    std::shared_ptr<FolderRead> pendingRead;

    void startReading (const juce::File&);
    void stopReading();
    void readingFinished (const juce::Array<juce::File>&, bool readable);

    juce::Array<juce::File> findProjectFiles() const;
    juce::Array<juce::File> findDrives() const;
    juce::Rectangle<int> getHeaderArea() const;
    void stopPreviewWhenHidden();

    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String&) override;
    void selectableObjectChanged (fervaline_engine::Selectable*) override;
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserPanel)
};

//==============================================================================
/** The header's small buttons: up (an arrow) and browse (a folder, pressed on mouse-down). */
class BrowserPanel::BrowseButton  : public juce::Button
{
public:
    explicit BrowseButton (bool isUpButton);

    const juce::Path& getSymbol() const noexcept    { return symbol; }

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    juce::Path symbol;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseButton)
};
