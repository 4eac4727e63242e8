#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace fervaline_engine
{

class Clip;
class Edit;
class EditViewState;
class SelectionManager;
class TransportControl;
struct SnapGrid;

//==============================================================================
/**
    The actions that keys, macros and control surfaces trigger on the Edit the user works on.
    Each finds its targets itself: the application's last active Edit, that Edit's transport
    and view state, and the active selection manager (through ApplicationServices). Without a
    target a command does nothing and says nothing.

    Message thread only.
*/
namespace EditCommands
{
    //==============================================================================
    /** The last active Edit's view state and transport; null when there is none. */
    EditViewState* getCurrentViewState();
    TransportControl* getCurrentTransport();

    //==============================================================================
    // Toggles
    void toggleLoop();
    void toggleSnap();
    void toggleScrollWhenPlaying();
    void toggleClick();
    void togglePunch();
    void toggleEndToEnd();
    void toggleMidiTimecodeChase();
    void toggleAutomationRead();
    void toggleAutomationWrite();
    void toggleInputsColumn();
    void togglePluginsColumn();
    void toggleVideo();
    void toggleAllPanels();
    void toggleBigInputMeters();

    //==============================================================================
    // Transport
    void play();
    void stop();
    void togglePlay();
    void record();
    void restartRecording();
    void stopWithFirstFlag();
    void returnToZero();
    void returnToStart();
    void jumpToNextClipEdge();
    void jumpToPreviousClipEdge();
    void jumpToSelectionStart();
    void jumpToSelectionEnd();
    void jumpToPreviousMarker();
    void jumpToNextMarker();
    void setMarkInAtPosition();
    void setMarkOutAtPosition();
    void toggleArmAllInputs();
    /** Lets the playback context go and makes a new one: sounding notes and tails stop. */
    void panic();

    //==============================================================================
    // Edit and clipboard
    void undo();
    void redo();
    void save();
    void saveAs();
    void copy();
    void cut();
    void paste();
    void deleteSelection();
    void pasteClipSetOntoSelectedTracks();
    void deleteMarkedRegion();
    void splitSelectedClipsAtCursor();
    void cycleTimecodeFormat();
    void insertTempoChange();
    void insertTimeSignature();
    void insertPitchChange();
    void restartUndoTransactionTimer();

    //==============================================================================
    // View
    /** Scales the visible range about the cursor by 1 - amount x 0.7 (limited to 0.2 .. 1.9;
        a NaN amount does nothing), keeping the cursor 2.5 % of the width inside. */
    void zoom (float amount);
    void zoomIn();
    void zoomOut();
    void scrollLeft();
    void scrollRight();
    void scrollTracksUp();
    void scrollTracksDown();
    void scaleTrackHeights (float factor);
    void growTracks();
    void shrinkTracks();
    void zoomToShowWholeEdit();
    void zoomToShowWholeEditAndUpdateTab();
    void zoomToSelection();

    //==============================================================================
    // Arrow commands
    /** "up", "down", "left" or "right" (tested by containment, in the order right, left, up,
        down): moves the selected clips to the neighbouring grid line or track, or steps the
        selected MIDI events. */
    void navigate (const juce::String& direction);
    void navigateUp();
    void navigateDown();
    void navigateLeft();
    void navigateRight();

    void nudgeSelection (SnapGrid, const juce::String& direction);
    void nudgeClips (const juce::String& direction, SnapGrid, SelectionManager&, const juce::Array<Clip*>& clips);

    //==============================================================================
    // Application
    void showEditTab();
    void showProjectsTab();
    void showSettingsTab();
    void findEditTabForCurrentEdit();
    void resetOverloadIndicators();

    //==============================================================================
    /** One command as keys, macros and control surfaces find it: the function, the
        control-surface action name and the macro identifier (either may be empty). */
    struct Command
    {
        const char* name;
        std::function<void()> function;
        const char* surfaceAction;
        const char* macroIdentifier;
    };

    /** Every command that takes no argument, in the order of the tables they come from. */
    const std::vector<Command>& getCommands();

    /** The command of a control-surface action name or of a macro identifier; null when none. */
    const Command* findCommandForSurfaceAction (const juce::String& actionName);
    const Command* findCommandForMacroIdentifier (const juce::String& identifier);
}

} // namespace fervaline_engine
