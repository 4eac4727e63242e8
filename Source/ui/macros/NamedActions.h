#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The bodies of the named actions whose work is more than one call of the Edit commands:
    screens and help, the stops and recording switches, the editing actions on the selection
    and the edit window's switches. Each finds its target through ActionContext and does
    nothing (or answers false or 0) without it; complaints are translated bubbles.
    Message thread only.
*/
namespace NamedActions
{
    void flipScreens();
    void quit();

    /** Opens the "helpPageURL" setting's address followed by "/landing/softwarehelp"; a bubble
        says so when the setting is empty or refused, and nothing is opened. */
    void showHelp();

    /** The help address showHelp opens; empty when the setting is empty or refused. */
    juce::String getHelpAddress();

    void togglePopupHelp();
    void showPopupHelpAtMousePosition();

    void stopAllPlayback();
    void toggleSafeRecord();
    void applyRetrospectiveRecord();
    void automationPunchOut (bool clearToEnd);
    void setFastForwardButtonDown (bool);
    void setRewindButtonDown (bool);
    void stopPreviews();

    void duplicate();
    void deselectAll();
    void deleteClipsAndSourceFiles();
    void quickCopyAndPasteProjectItems();
    void muteSelectedTracks();
    void soloSelectedTracks();
    void toggleSelectedPluginEnablement();
    void renameSelectedTrack();

    /** The selected clips (and the clips of the selected groups) all muted, or all unmuted when
        at least as many are muted as not; audio and MIDI clips only. */
    void muteSelectedClips();

    /** Steps each selected clip with takes to another take, wrapping round. */
    void changeTake (int step);

    /** Transposes the selected audio clips: their auto-pitch transposition when auto-pitch is
        on, else their pitch change (-48..48). */
    void changePitchSemitones (int step);

    /** Groups the selected clips when none is grouped yet and all lie on one track, then
        selects the new group. */
    void groupSelectedClips();

    /** Takes the clips of the selected groups (not on folder tracks) out of them and selects
        the clips. */
    void ungroupSelectedClips();

    /** Locks or unlocks the properties panel of the active window's current tab. */
    void lockPropertiesPanel();

    /** Opens the script menu once the running script has ended (a script chosen there runs in
        the same engine). */
    void showScriptMenu();
    void toggleFullMinimalControlsPanel();

    /** Pastes the clipboard as copies linked to the clips they were copied from. */
    void pasteLinked();

    /** Moves the start or the end of the selected clips to the cursor, as the command's
        description says ("start" in it: the start). */
    void moveSelectedClipEdgeToCursor (juce::CommandID);
    void autoCrossfadeSelectedClips();

    /** Puts the selected clips' components behind their neighbours and passes the selection to
        the clips that overlap them by more than 3 px at both ends. */
    void moveSelectedClipsToBack();

    /** The marked region cut out of the selected clips (or the selected tracks), leaving the
        gap or closing it up on the whole tracks. */
    void clearMarkedRegionOfSelectedClips();
    void deleteMarkedRegionOfSelectedClipsAndClose();

    /** Opens the one selected audio clip in the external audio editor. */
    void launchExternalEditor();

    /** The files selected in the active Edit tab's side panels, imported into its Edit and
        placed at the insert point. */
    void insertClipsFromSidePanel();

    /** Imports an audio or MIDI file into the active Edit tab's Edit; without one, shows the
        Projects tab and imports the files chosen into the project selected there. */
    void importAudioOrMidiFile();

    /** Renders the selected clips of the active Edit tab into one new clip, or with onePerTrack
        one per track; a failure says why in a bubble. */
    void mergeSelectedClips (bool onePerTrack);

    /** The Edit's audio inputs, in order, onto consecutive audio tracks from the first selected
        one; the inputs left over lose their track. */
    void assignAllInputsToConsecutiveTracks();

    /** Steps the first selected external plug-in through its programs, without wrapping. */
    void changePluginPreset (int step);

    bool isPluginSelectorVisible();
    void showPluginSelector (bool);
}
