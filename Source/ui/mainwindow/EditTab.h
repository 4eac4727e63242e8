#pragma once

#include "TabWithMenu.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>

class StripWindow;
class TransportBar;
class TransportComponent;
class EmptyShapeButton;
class SpinningWaitComponent;
class HoverZones;
class VideoWindow;
class MixerWindow;
struct AutoSaveTimer;

//==============================================================================
/**
    The tab of a main window that shows one Edit, identified by the Edit's project item. It loads
    the Edit as a background job behind a spinner (offering first a newer temporary copy of the
    file), then shows the edit view over a strip of controls (the transport panel, or the one-row
    transport bar in the minimal layout) that slides in and out, listens to
    the Edit's transport (autosave, video) and undo manager, shows the Edit's movie in a
    VideoWindow and, when asked, its mixer in a MixerWindow, autosaves through its AutoSaveTimer and writes a temporary version whenever it
    is hidden. Closing it during the load
    abandons the job without waiting; the job's Edit goes to the Edit deleter.

    Owned by its MainWindowContent, which makes it through the factory installFactory() sets.
    Message thread only.
*/
class EditTab  : public TabWithMenu,
                 private juce::Timer,
                 private juce::ChangeListener,
                 private fervaline_engine::TransportControl::Listener
{
public:
    EditTab (MainWindow& owner, fervaline_engine::ProjectItem::Ptr item);
    ~EditTab() override;

    /** Makes MainWindowContent create its Edit tabs as this class. */
    static void installFactory();

    class LoadTask;
    class TreeWatcher;

    fervaline_engine::ProjectItem::Ptr getProjectItem() const noexcept     { return projectItem; }
    fervaline_engine::ProjectItemID getProjectItemID() const;

    /** The loaded Edit, or null while it loads (or when it could not be loaded). */
    fervaline_engine::Edit* getEdit() const noexcept                       { return edit.get(); }
    fervaline_engine::TransportControl* getTransport() const noexcept      { return transport; }
    fervaline_engine::EditViewState* getEditViewState() const noexcept     { return viewState; }

    /** The edit view, or null while there is none. */
    virtual StripWindow* getStripWindow() const                             { return editView.get(); }

    /** True while the load job exists. */
    bool isLoading() const noexcept                                         { return loadTask != nullptr; }

    //==============================================================================
    void createContent() override;
    void saveState (juce::XmlElement& parent) override;
    juce::Colour getTabColour() override                                    { return commonTabColour(); }

    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void focusGained (FocusChangeType) override;
    void resized() override;

    //==============================================================================
    /** Writes a temporary version of a changed Edit that has something to undo; true when there
        was nothing to write or the write succeeded. */
    bool autoSaveNow();

    /** Lays out the strip of controls: 1 shows it whole, 0 puts it just below the tab. */
    void layoutComponents (float proportion);

    /** Slides the controls in or out (333 ms) as the view state's controlsVisible says. */
    void animateControls();

    static constexpr int controlsAnimationMs = 333;

    /** The strip's height for a tab of that height. */
    static int getControlsStripHeight (bool minimalTransportBar, int tabHeight);

    //==============================================================================
    /** The Edit's own items of the edit-operations menu (its pastes, the clipboard panel, the
        BWAV start, the MIDI tools, clearing the clipboard); the others go to TabWithMenu.
        Nothing at all without an Edit. */
    void handleEditOpsMenuResult (int result) override;

    /** With MIDI notes on the clipboard, pastes them into the strip of the first selected MIDI
        clip that has one; false when none takes them. */
    bool pasteMidiNotesIntoSelectedClip();

    //==============================================================================
    /** Shows the Edit's movie while the view's "videoActive" is on and the Edit names a movie
        that exists; deletes the window otherwise. */
    void updateVideoWindow();
    void hideVideoWindow();
    void deleteVideoWindow();

    VideoWindow* getVideoWindow() const noexcept                            { return videoWindow.get(); }

    //==============================================================================
    /** Opens the Edit's mixer in a window of its own, or brings it to the front; nothing
        without an Edit. */
    void showMixerWindow();
    void closeMixerWindow();

    MixerWindow* getMixerWindow() const noexcept                            { return mixerWindow.get(); }

    //==============================================================================
    /** Carries out a button of the Edit menu's grid by its name; false for other names and
        while the tab has no Edit. */
    bool processMainMenuCommand (const juce::String& buttonName);

    /** The grid first, then the common buttons. */
    bool handleMenuButton (const juce::String& name) override;

    /** The Options menu at the mouse. */
    void showOptionsMenu();

    /** The Timecode menu at the mouse: the button's (true, false), the time bar's (true, true),
        the warp-time ruler's (false, false). Nothing without an Edit. */
    void showTimecodeMenu (bool withSync, bool withZoom);

    void refreshProjectItem();
    void updateUndoRedoButtons();
    void scrollToShowTrack (fervaline_engine::Track&);

    /** Drops the unsaved changes of the Edit and opens it again from its file. */
    static void revertEdit (MainWindow&, fervaline_engine::Edit&);

    /** The undo depth new Edits get: "maxUndoLevels", clamped to 5 .. 1000. */
    static int getMaxUndoLevels();

    /** The one-row transport of the minimal layout and the transport panel of the full one;
        null until the Edit has loaded. */
    TransportBar* getTransportBar() const noexcept                          { return transportBar.get(); }
    TransportComponent* getTransportComponent() const noexcept              { return transportComponent.get(); }

    /** Brings the transport panel and bar to the Edit's time format. */
    void refreshTransportDisplays();

    HoverZones& getHoverZones() const noexcept                              { return *hoverZones; }
    AutoSaveTimer* getAutoSaveTimer() const noexcept                        { return autoSaveTimer.get(); }
    EmptyShapeButton* getMinimalTransportButton() const noexcept            { return minimalTransportButton.get(); }
    juce::Component* getSpinner() const noexcept;

    static constexpr const char* controlsZone = "controls";

protected:
    /** A tab over an Edit already loaded (tools and tests): no load job, straight to the
        finished state. */
    EditTab (MainWindow& owner, fervaline_engine::ProjectItem::Ptr item, std::unique_ptr<fervaline_engine::Edit> loaded);

    fervaline_engine::ProjectItem::Ptr projectItem;

private:
    //==============================================================================
    fervaline_engine::EditViewState* viewState = nullptr;
    fervaline_engine::TransportControl* transport = nullptr;
    std::unique_ptr<StripWindow> editView;
    std::unique_ptr<TransportBar> transportBar;
    std::unique_ptr<TransportComponent> transportComponent;
    std::unique_ptr<VideoWindow> videoWindow;
    std::unique_ptr<MixerWindow> mixerWindow;
    std::unique_ptr<HoverZones> hoverZones;
    std::unique_ptr<EmptyShapeButton> minimalTransportButton;
    std::unique_ptr<fervaline_engine::Edit> edit;
    std::unique_ptr<fervaline_engine::Edit> builtEdit;   // built, its window made on a later message
    std::unique_ptr<SpinningWaitComponent> spinner;
    std::unique_ptr<LoadTask> loadTask;
    std::unique_ptr<TreeWatcher> treeWatcher;
    std::unique_ptr<AutoSaveTimer> autoSaveTimer;

    void setUpHoverZone();
    void startLoading (int maxUndoLevels);
    void editLoaded (std::unique_ptr<fervaline_engine::Edit>);
    void abandonLoadTask();
    void addMenuButtons();
    void followWithControlSurfaces (bool follow);
    juce::Component* findButton (const juce::String& name) const;

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // The transport's calls.
    void stillPlaying() override;
    bool recordingStopped() override;
    void videoPositionChanged (double time, bool forceJump) override;
    void videoPlay() override;
    void videoStop() override;

    /** Passes the transport's play state to every level meter. */
    void setMetersPlaying (bool isPlaying);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditTab)
};
