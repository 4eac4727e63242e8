/*
 * Carries out editing, transport and view commands on whichever edit is active when each one runs.
 * The application services give the edit, the edit its transport, and the transport the view
 * state, from which the selection manager is found. Small helpers walk that chain, test for null
 * and hand a reference to the command's lambda, so most commands quietly do nothing when there is
 * no edit. A static table pairs the commands that take no arguments with their strings, and the
 * two lookups at the end search it by one string or the other.
 */
#include "fervaline_EditCommands.h"
#include "fervaline_ApplicationServices.h"
#include "fervaline_CrashTracer.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/edit/fervaline_ClipboardCommands.h"
#include "../model/view/fervaline_EditViewState.h"
#include "../model/tempo/fervaline_TempoSequence.h"
#include "../model/tempo/fervaline_PitchSequence.h"
#include "../model/tempo/fervaline_SnapGrid.h"
#include "../model/automation/fervaline_AutomationRecordManager.h"
#include "../model/clips/fervaline_ClipEditOperations.h"
#include "../model/clips/fervaline_MarkerClip.h"
#include "../model/edit/fervaline_MarkerManager.h"
#include "../model/tracks/fervaline_Track.h"
#include "../playback/fervaline_TransportControl.h"
#include "../playback/devices/fervaline_InputDeviceInstance.h"
#include "../selection/fervaline_SelectionManager.h"
#include "../selection/fervaline_SelectableClass.h"

namespace fervaline_engine
{
namespace EditCommands
{

namespace
{
    // Asked for anew on each call, so no command keeps an edit from one run to the next. The
    // callers here test the result for null.
    Edit* getCurrentEdit()
    {
        return ApplicationServices::get().getActiveEdit();
    }

    SelectionManager* getActiveManager()
    {
        return ApplicationServices::get().getActiveSelectionManager();
    }

    /** The manager whose area shows the current view state. */
    SelectionManager* getManagerShowingCurrentEdit()
    {
        // Starts from the view state, so it finds the manager that belongs to the edit's view.
        // getActiveManager asks the services instead, and nothing here makes the two agree: choose
        // by whether a command is about the edit or about the active area.
        if (auto* vs = getCurrentViewState())
            return SelectionManager::findManagerForEdit (vs);

        return nullptr;
    }

    // Runs the function before returning and doesn't keep it, so a lambda may capture the caller's
    // locals. With no view state the function isn't called and the caller isn't told; a command
    // that must know looks the pointer up itself, as insertTempoItem does. withTransport and
    // withEdit work alike.
    void withViewState (const std::function<void (EditViewState&)>& f)
    {
        if (auto* vs = getCurrentViewState())
            f (*vs);
    }

    void withTransport (const std::function<void (TransportControl&)>& f)
    {
        if (auto* tc = getCurrentTransport())
            f (*tc);
    }

    void withEdit (const std::function<void (Edit&)>& f)
    {
        if (auto* e = getCurrentEdit())
            f (*e);
    }

    // Assigning to a CachedValue writes the ValueTree property behind it, so listeners on the tree
    // hear of the change.
    void invert (juce::CachedValue<bool>& value)
    {
        value = ! value.get();
    }

    /** The stop that the record, punch and restart commands make: the machine-control stop goes
        out, and with discardRecordings the take being recorded is thrown away. */
    void stopForCommand (TransportControl& tc, bool discardRecordings)
    {
        // The options not named here keep the defaults of their struct, among them the
        // return-to-start one that stop() sets from the command key.
        tc.stop ({ .discardRecordings = discardRecordings, .canSendMMCStop = true });
    }

    /** The warning of a full tempo or time-signature list; true when it was shown. */
    bool warnIfFull (int numSettings, const juce::String& title, const juce::String& message)
    {
        // The most changes of either kind that these commands add to an Edit.
        constexpr int maximumSettings = 128;

        // Tested before the insert: with 127 settings one more may go in and makes 128, with 128
        // the box is shown and the caller has to give up.
        if (numSettings < maximumSettings)
            return false;

        ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning, title, message);
        return true;
    }

    /** Inserts at the cursor snapped to the nearest beat; selects the new setting alone, or
        says why there is none. */
    template <typename InsertFunction>
    void insertTempoItem (int numSettings, const juce::String& title, const juce::String& fullMessage,
                          const juce::String& spacingMessage, InsertFunction&& insert)
    {
        // Looked up here although both callers have already tested it: they needed it to count the
        // settings, and this function isn't handed their pointer.
        auto* vs = getCurrentViewState();

        // The null test has to come first, so that no warning appears without an edit. A full list
        // returns here before the edit is touched.
        if (vs == nullptr || warnIfFull (numSettings, title, fullMessage))
            return;

        auto& edit = vs->edit;
        // The grid is fixed here, whereas insertPitchChange leaves the snapping to the view state.
        auto time = SnapGrid::snapTimeToGrid ({ TimeDisplayFormat::barsBeats, 9 }, vs->cursorPosition.get(),
                                              edit.getTempoSequence());
        edit.startUndoTransactionTimer();

        if (auto* setting = insert (edit, time))
        {
            // Only the selecting depends on a manager. Where none shows this view state, the new
            // setting still stays in the edit.
            if (auto* sm = SelectionManager::findManagerForEdit (vs))
                sm->select (setting, false);
        }
        else
        {
            // A null from the insert function is taken to mean that another setting is too near.
            // The spacing message arrives untranslated and is translated here, while the title and
            // the full-list message are translated by the caller, so don't wrap this one in TRANS
            // at the call too.
            ApplicationServices::get().showBubbleMessage (TRANS (spacingMessage) + "...");
        }
    }
}

//==============================================================================
EditViewState* getCurrentViewState()
{
    // The transport gives its view state by reference, so this is null exactly when there is no
    // current transport, which in turn is exactly when there is no active edit. A command that has
    // one of the three can count on the others.
    if (auto* tc = getCurrentTransport())
        return &tc->getEditViewState();

    return nullptr;
}

TransportControl* getCurrentTransport()
{
    if (auto* e = getCurrentEdit())
        return &e->getTransport();

    return nullptr;
}

//==============================================================================
void toggleLoop()               { withViewState ([] (EditViewState& vs) { vs.setLoopPlayback (! vs.loopPlayback.get()); }); }
void toggleSnap()               { withViewState ([] (EditViewState& vs) { vs.setSnapToTimecode (! vs.snapToTimecode.get()); }); }
void toggleScrollWhenPlaying()  { withViewState ([] (EditViewState& vs) { vs.setScrollWhenPlaying (! vs.scrollWhenPlaying.get()); }); }
// Flips the stored value itself, where loop, snap and scroll above call a setter. Don't turn those
// into invert: whatever else their setters do would be skipped.
void toggleClick()              { withEdit ([] (Edit& e) { invert (e.clickActive); }); }
void toggleEndToEnd()           { withEdit ([] (Edit& e) { invert (e.endToEnd); }); }
void toggleMidiTimecodeChase()  { withEdit ([] (Edit& e) { e.setMidiTimecodeEnabled (! e.midiTimecodeEnabled.get()); }); }
void toggleInputsColumn()       { withViewState ([] (EditViewState& vs) { invert (vs.inputsVisible); }); }
// The plugins column is kept in filtersVisible, one of the three flags that toggleAllPanels reads
// and sets.
void togglePluginsColumn()      { withViewState ([] (EditViewState& vs) { invert (vs.filtersVisible); }); }
void toggleVideo()              { withViewState ([] (EditViewState& vs) { invert (vs.videoActive); }); }

void togglePunch()
{
    withEdit ([] (Edit& e)
    {
        // A running recording is stopped before the punch flag flips, so the flag doesn't change
        // under it. The take is kept, as discardRecordings is false.
        if (e.getTransport().isRecording())
            stopForCommand (e.getTransport(), false);

        invert (e.recordPunchInOut);
    });
}

void toggleAutomationRead()
{
    withEdit ([] (Edit& e)
    {
        auto& arm = e.getAutomationRecordManager();
        arm.setReadingAutomation (! arm.isReadingAutomation());
    });
}

void toggleAutomationWrite()
{
    withEdit ([] (Edit& e)
    {
        auto& arm = e.getAutomationRecordManager();
        // Comes before the switch, so that the punch-out runs while the old writing mode still
        // holds. It is called in both directions, when writing is turned on as well as off.
        arm.punchOut (false);
        arm.setWritingAutomation (! arm.isWritingAutomation());
    });
}

void toggleAllPanels()
{
    withViewState ([] (EditViewState& vs)
    {
        // The panels are shown only when all three are hidden. With just the plugins visible, show
        // is false and everything is hidden; the next call then shows all three. The new state is
        // worked out before the first flag is written, since the writes change what it is read
        // from.
        bool show = ! (vs.controlsVisible.get() || vs.filtersVisible.get() || vs.sidePanelsShown.get());
        vs.sidePanelsShown = show;
        vs.filtersVisible = show;
        vs.controlsVisible = show;
    });
}

void toggleBigInputMeters()
{
    // This setting belongs to the application and not to an edit, so it can be toggled with no
    // edit open.
    auto& services = ApplicationServices::get();
    services.setBigInputMetersShown (! services.areBigInputMetersShown());
}

//==============================================================================
void play()                     { withTransport ([] (TransportControl& tc) { tc.play (true); }); }

void stop()
{
    withTransport ([] (TransportControl& tc)
    {
        // The command key is read at the moment the command runs, and held down it inverts the
        // return-to-start choice for this stop alone. Nothing is said here of the take, so
        // discardRecordings keeps its default.
        tc.stop ({ .canSendMMCStop = true, .invertReturnToStartPosSelection = ApplicationServices::get().isCommandKeyDown() });
    });
}

void togglePlay()
{
    if (auto* tc = getCurrentTransport())
    {
        // Calls the two commands and not the transport, so that stopping this way heeds the
        // command key as stop() does. Each of them looks up the transport again.
        if (tc->isPlaying())
            stop();
        else
            play();
    }
}

void record()
{
    withTransport ([] (TransportControl& tc)
    {
        // Read before the stop, because afterwards it would no longer tell whether a recording was
        // under way. Called while recording, the command therefore only stops and keeps the take;
        // called while playing or stopped, it makes the stop and then records.
        auto wasRecording = tc.isRecording();
        stopForCommand (tc, false);

        if (! wasRecording)
        {
            ApplicationServices::get().stopAllFilePreviews();
            tc.record (true);
        }
    });
}

void restartRecording()
{
    withTransport ([] (TransportControl& tc)
    {
        // Without a recording there is nothing to restart, and this command must not begin one:
        // that is left to record().
        if (! tc.isRecording())
            return;

        // Unlike record(), this throws the take away before the new one begins.
        stopForCommand (tc, true);
        tc.record (true);
    });
}

void panic()
{
    withTransport ([] (TransportControl& tc)
    {
        // The order matters: with the update first, the command would end with the playback
        // context freed.
        tc.freePlaybackContext();
        tc.updatePlaybackContext (false);
    });
}

// The flag is discardRecordings: this stop throws away the take being recorded, where the stops in
// record() and togglePunch() keep it.
void stopWithFirstFlag()        { withTransport ([] (TransportControl& tc) { stopForCommand (tc, true); }); }
void returnToZero()             { withTransport ([] (TransportControl& tc) { tc.setCurrentPosition (0.0, false, true); }); }
// Another name for the same jump: both go to time 0, wherever the edit's first clip may lie.
void returnToStart()            { returnToZero(); }
void jumpToNextClipEdge()       { withTransport ([] (TransportControl& tc) { tc.jumpToNextClipEdge(); }); }
void jumpToPreviousClipEdge()   { withTransport ([] (TransportControl& tc) { tc.jumpToPreviousClipEdge(); }); }
void jumpToSelectionStart()     { withTransport ([] (TransportControl& tc) { tc.jumpToSelectionStart(); }); }
void jumpToSelectionEnd()       { withTransport ([] (TransportControl& tc) { tc.jumpToSelectionEnd(); }); }

static void jumpToMarker (bool next)
{
    withViewState ([next] (EditViewState& vs)
    {
        auto& markers = vs.edit.getMarkerManager();
        auto cursor = vs.cursorPosition.get();

        // The search starts from the view's cursor, but it is the transport that is moved. With no
        // marker on that side, the position is left alone.
        if (auto* marker = next ? markers.getNextMarker (cursor) : markers.getPrevMarker (cursor))
            vs.edit.getTransport().setCurrentPosition (marker->getStart(), false, true);
    });
}

void jumpToPreviousMarker()     { jumpToMarker (false); }
void jumpToNextMarker()         { jumpToMarker (true); }
void setMarkInAtPosition()      { withTransport ([] (TransportControl& tc) { tc.setMarkRangeStartToPosition(); }); }
void setMarkOutAtPosition()     { withTransport ([] (TransportControl& tc) { tc.setMarkRangeEndToPosition(); }); }

void toggleArmAllInputs()
{
    withEdit ([] (Edit& e)
    {
        // Two passes are needed, as the direction depends on the count over all the assigned
        // inputs. Inputs with no track are neither counted nor changed. With three assigned and
        // one armed, 2 >= 1 arms them all; with two armed, 1 >= 2 is false and all are disarmed.
        juce::Array<InputDeviceInstance*> assigned;
        int numArmed = 0;

        for (auto* in : e.getAllInputDevices())
        {
            if (in->isAssignedToTrack())
            {
                assigned.add (in);
                numArmed += in->isRecordingEnabled() ? 1 : 0;
            }
        }

        // A tie arms them all.
        auto arm = assigned.size() - numArmed >= numArmed;

        for (auto* in : assigned)
            in->setRecordingEnabled (arm, true);

        // Once for all of them: the stored arms and the graph follow every input at once.
        if (! assigned.isEmpty())
        {
            e.writeInputDevicesToState();
            e.requestGraphRebuild();
        }
    });
}

//==============================================================================
void undo()                     { withEdit ([] (Edit& e) { e.undoOrRedo (true); }); }
void redo()                     { withEdit ([] (Edit& e) { e.undoOrRedo (false); }); }
void save()                     { withEdit ([] (Edit& e) { e.save ({ .showMessageOnError = true, .writeInputDevices = true }); }); }
void saveAs()                   { withEdit ([] (Edit& e) { e.saveAs(); }); }
void restartUndoTransactionTimer()  { withEdit ([] (Edit& e) { e.startUndoTransactionTimer(); }); }

// These three pass straight on, with no test here for an active edit.
void copy()                     { ClipboardCommands::copy(); }
void cut()                      { ClipboardCommands::cut(); }
void paste()                    { ClipboardCommands::paste(); }

void deleteSelection()
{
    // A drag in progress owns the selection.
    if (ApplicationServices::get().isMouseButtonDown())
        return;

    // Uses the active manager, not the one showing the edit, so the deletion applies to whichever
    // area is active. It goes ahead even where there is no edit; only the undo timer is then left
    // out.
    if (auto* sm = getActiveManager())
    {
        // Started ahead of the deletion, in the same order as the insert commands: timer first,
        // change second.
        withEdit ([] (Edit& e) { e.startUndoTransactionTimer(); });
        sm->deleteSelected();
    }
}

void pasteClipSetOntoSelectedTracks()  { withViewState ([] (EditViewState& vs) { vs.pasteClipSetOntoSelectedTracks(); }); }

void deleteMarkedRegion()
{
    auto* vs = getCurrentViewState();
    auto* sm = getManagerShowingCurrentEdit();

    if (vs == nullptr || sm == nullptr)
        return;

    // One selected track is enough to choose the track branch, even when clips are selected along
    // with it. Only a selection with no track in it goes on to the clips between the marks.
    if (sm->getFirstItemOfType<Track>() != nullptr)
        vs->edit.deleteRegionOfSelectedTracks (*vs, true, false);
    else
        editSelectedClipsBetweenMarks (*sm, *vs, false, false);
}

void splitSelectedClipsAtCursor()
{
    auto* vs = getCurrentViewState();
    auto* sm = getManagerShowingCurrentEdit();

    // The cursor time is used as it stands: unlike the insert commands, a split isn't snapped.
    if (vs != nullptr && sm != nullptr)
        splitSelectedClipsAt (*sm, sm->getSelectedObjects(), vs->cursorPosition.get());
}

void cycleTimecodeFormat()
{
    withEdit ([] (Edit& e) { e.cycleTimecodeFormat(); });
}

void insertTempoChange()
{
    auto* vs = getCurrentViewState();

    // Tested here because the arguments below already read the tempo sequence, before
    // insertTempoItem makes its own test.
    if (vs == nullptr)
        return;

    // The lambda's return type is written out so that the new setting comes back as a Selectable,
    // which is all that insertTempoItem needs to select it. The insert is given the edit's undo
    // manager.
    insertTempoItem (vs->edit.getTempoSequence().getNumTempos(),
                     TRANS ("Can't insert tempo"), TRANS ("There are already too many tempos in this edit!"),
                     "Tempo changes must be further than 1 beat apart",
                     [] (Edit& e, double time) -> Selectable* { return e.getTempoSequence().insertTempo (time, &e.getUndoManager()); });
}

void insertTimeSignature()
{
    auto* vs = getCurrentViewState();

    if (vs == nullptr)
        return;

    // Counts time signatures alone, so a full tempo list doesn't stop this command: each kind has
    // the limit to itself.
    insertTempoItem (vs->edit.getTempoSequence().getNumTimeSigs(),
                     TRANS ("Can't insert time signature"), TRANS ("There are already too many time signatures in this edit!"),
                     "Time signature changes must be further than 1 beat apart",
                     [] (Edit& e, double time) -> Selectable* { return e.getTempoSequence().insertTimeSig (time, &e.getUndoManager()); });
}

void insertPitchChange()
{
    withViewState ([] (EditViewState& vs)
    {
        auto& edit = vs.edit;
        edit.startUndoTransactionTimer();

        // Pitch changes don't pass through insertTempoItem: no maximum is tested here, and an
        // insert that gives null ends without a message.
        if (auto* setting = edit.getPitchSequence().insertPitchAtTime (vs.getSnappedTime (vs.cursorPosition.get(), false)))
            if (auto* sm = SelectionManager::findManagerForEdit (&vs))
                sm->select (setting, false);
    });
}

//==============================================================================
void zoom (float amount)
{
    // A NaN would slip through jlimit, as its comparisons are all false, and end up in both ends
    // of the visible range.
    if (std::isnan (amount))
        return;

    withViewState ([amount] (EditViewState& vs)
    {
        auto c = vs.cursorPosition.get();
        // The factor on the view's width: below 1 zooms in, above 1 zooms out. zoomIn's 0.2 gives
        // 0.86 and zoomOut's -0.2 gives 1.14, which aren't exact inverses: one of each leaves
        // about 98 % of the width. The limits keep the factor positive however large the amount,
        // so the two ends can't meet or change places.
        auto e = juce::jlimit (0.2, 1.9, 1.0 - (double) amount * 0.7);
        // Scaling each end's distance from the cursor holds the cursor still on screen. With the
        // cursor at 10 in a view of 0 to 20, an amount of 0.2 gives 1.4 to 18.6.
        auto start = (vs.viewLeft.get() - c) * e + c;
        auto end = (vs.viewRight.get() - c) * e + c;
        auto h = (end - start) * 0.025;

        // The cursor stays at least 2.5 % of the new width inside the view.
        if (start > c - h)
        {
            // Both ends move by the same shift, so the new width is kept.
            auto shift = c - h - start;
            start += shift;
            end += shift;
        }
        else if (end < c + h)
        {
            // A cursor right of the view is brought in this way. With the cursor at 30, a view of
            // 0 to 20 and an amount of 0.2, scaling gives 4.2 to 21.4 and h is 0.43; the shift of
            // 9.03 makes it 13.23 to 30.43.
            auto shift = c + h - end;
            start += shift;
            end += shift;
        }

        vs.setVisibleTimeRange (start, end, false);
        // Asked for after the new range is set, so that the refresh finds it in place. scrollBy
        // makes no such call.
        ApplicationServices::get().refreshWindowShowingEdit (vs.edit);
    });
}

void zoomIn()                   { zoom (0.2f); }
void zoomOut()                  { zoom (-0.2f); }

static void scrollBy (double proportion)
{
    withViewState ([proportion] (EditViewState& vs)
    {
        // A share of the visible width, so a step covers the same part of the view at any zoom: a
        // view of 0 to 20 scrolled by 0.1 moves by 2.
        auto d = (vs.viewRight.get() - vs.viewLeft.get()) * proportion;

        // A view of no width gives 0 and is left alone. Both new ends are computed before the
        // call, so the width isn't disturbed by the first end changing.
        if (d != 0.0)
            vs.setVisibleTimeRange (vs.viewLeft.get() + d, vs.viewRight.get() + d, false);
    });
}

void scrollLeft()               { scrollBy (-0.1); }
void scrollRight()              { scrollBy (0.1); }

// Thirty pixels a step; the first track moves, the others follow it.
void scrollTracksDown()         { withViewState ([] (EditViewState& vs) { vs.moveTrackToY (0, false, vs.trackTop.get() + 30.0); }); }
// The y passed is a position and not a distance: from a trackTop of 0 this asks for -30.
void scrollTracksUp()           { withViewState ([] (EditViewState& vs) { vs.moveTrackToY (0, false, vs.trackTop.get() - 30.0); }); }

void scaleTrackHeights (float factor)   { withViewState ([factor] (EditViewState& vs) { vs.scaleAllTrackHeights (factor); }); }
void growTracks()               { scaleTrackHeights (1.1f); }
// The reciprocal and not 0.9, so that growing and then shrinking multiplies to 1 apart from
// rounding; 0.9 would lose 1 % with each pair.
void shrinkTracks()             { scaleTrackHeights (1.0f / 1.1f); }

void zoomToShowWholeEdit()      { withViewState ([] (EditViewState& vs) { vs.zoomToShowWholeEdit(); }); }

void zoomToShowWholeEditAndUpdateTab()
{
    withViewState ([] (EditViewState& vs)
    {
        // Zooms first and then goes to the tab. Without an edit neither happens, whereas
        // findEditTabForCurrentEdit() calls the services regardless.
        vs.zoomToShowWholeEdit();
        ApplicationServices::get().findEditTabForCurrentEdit();
    });
}

void zoomToSelection()
{
    auto* vs = getCurrentViewState();
    auto* sm = getManagerShowingCurrentEdit();

    if (vs == nullptr || sm == nullptr)
        return;

    // The flag is needed because an empty Range is 0 to 0, and a union with it would stretch back
    // to 0: items at 10 to 12 and 15 to 16 must give 10 to 16, not 0 to 16.
    juce::Range<double> all;
    bool first = true;

    for (auto* item : sm->getSelectedObjectsOf<TrackItem>())
    {
        auto r = juce::Range<double>::withStartAndLength (item->getStart(), item->getLength());
        all = first ? r : all.getUnionWith (r);
        first = false;
    }

    // Also catches a selection with no track items, where the range is still empty, and the view
    // then stays as it is.
    if (all.getLength() <= 0.001)
        return;

    // Widens a short selection to a view of 4, and gives a longer one a margin of 1 at each side.
    // A length of 1 gets 1.5 at each side, making 4; a length of 10 gets 1, making 12.
    auto margin = juce::jmax (4.0 - all.getLength(), 2.0) * 0.5;

    {
        // Held from finding the class until it has used the selected objects, so the selection
        // can't change between the two for other holders of the lock. The inner block releases it
        // before the view's range is set.
        const juce::ScopedLock sl (sm->getLock());

        if (auto* cls = sm->getClassForSelection())
            cls->keepSelectedObjectOnScreen (sm->getSelectedObjects());
    }

    // Set after the class has brought its objects on screen, so the horizontal range worked out
    // here has the last word.
    vs->setVisibleTimeRange (all.getStart() - margin, all.getEnd() + margin, false);
}

//==============================================================================
void showEditTab()                  { ApplicationServices::get().showEditTab(); }
// The tab commands go to the application services without asking for an edit, so they can be used
// when none is open.
void showProjectsTab()              { ApplicationServices::get().showProjectsTab(); }
void showSettingsTab()              { ApplicationServices::get().showSettingsTab(); }
void findEditTabForCurrentEdit()    { ApplicationServices::get().findEditTabForCurrentEdit(); }
void resetOverloadIndicators()      { ApplicationServices::get().resetAllOverloadIndicators(); }

//==============================================================================
const std::vector<Command>& getCommands()
{
    // Built on the first call and kept until the program ends, so the pointers that the lookups
    // return stay valid. The functions listed take no arguments, which is why zoom and
    // scaleTrackHeights appear only through commands such as zoomIn and growTracks. A new command
    // needs a row here before the lookups can find it.
    static const std::vector<Command> commands
    {
        { "toggleLoop",                 toggleLoop,                 "Loop",         "loop" },
        { "toggleSnap",                 toggleSnap,                 "Snap",         "snap" },
        { "toggleScrollWhenPlaying",    toggleScrollWhenPlaying,    "Scroll",       "scroll" },
        { "toggleClick",                toggleClick,                "Click",        "click" },
        { "togglePunch",                togglePunch,                "Punch",        "punch" },
        { "toggleEndToEnd",             toggleEndToEnd,             "E-to-E",       "playAudioEngineWhenStopped" },
        { "toggleMidiTimecodeChase",    toggleMidiTimecodeChase,    "Chase",        "midiTimecodeChase" },
        { "toggleAutomationRead",       toggleAutomationRead,       "Auto/Play",    "automationReadMode" },
        { "toggleAutomationWrite",      toggleAutomationWrite,      "Auto/Rec.",    "automationWriteMode" },
        { "toggleInputsColumn",         toggleInputsColumn,         "Show/Inputs",  "inputs" },
        { "togglePluginsColumn",        togglePluginsColumn,        "Show/Filts",   "plugins" },
        { "toggleVideo",                toggleVideo,                "",             "video" },
        { "toggleAllPanels",            toggleAllPanels,            "",             "allPanels" },
        { "toggleBigInputMeters",       toggleBigInputMeters,       "Big/Meters",   "bigMeters" },

        { "play",                       play,                       "Play",         "" },
        { "stop",                       stop,                       "Stop",         "" },
        { "togglePlay",                 togglePlay,                 "",             "" },
        { "record",                     record,                     "Record",       "" },
        { "restartRecording",           restartRecording,           "",             "" },
        { "stopWithFirstFlag",          stopWithFirstFlag,          "",             "" },
        { "returnToZero",               returnToZero,               "",             "" },
        { "returnToStart",              returnToStart,              "",             "" },
        { "jumpToNextClipEdge",         jumpToNextClipEdge,         ">>",           "" },
        { "jumpToPreviousClipEdge",     jumpToPreviousClipEdge,     "<<",           "" },
        { "jumpToSelectionStart",       jumpToSelectionStart,       "Rtz",          "" },
        { "jumpToSelectionEnd",         jumpToSelectionEnd,         "",             "" },
        { "jumpToPreviousMarker",       jumpToPreviousMarker,       "",             "" },
        { "jumpToNextMarker",           jumpToNextMarker,           "",             "" },
        { "setMarkInAtPosition",        setMarkInAtPosition,        "Mark-In",      "" },
        { "setMarkOutAtPosition",       setMarkOutAtPosition,       "Mark-Out",     "" },
        { "toggleArmAllInputs",         toggleArmAllInputs,         "",             "" },

        { "undo",                       undo,                       "Undo",         "" },
        { "redo",                       redo,                       "Redo",         "" },
        { "save",                       save,                       "",             "" },
        { "saveAs",                     saveAs,                     "",             "" },
        { "copy",                       copy,                       "Copy",         "" },
        { "cut",                        cut,                        "Cut",          "" },
        { "paste",                      paste,                      "Paste",        "" },
        { "deleteSelection",            deleteSelection,            "Delete",       "" },
        { "pasteClipSetOntoSelectedTracks", pasteClipSetOntoSelectedTracks, "",     "" },
        { "deleteMarkedRegion",         deleteMarkedRegion,         "",             "" },
        { "splitSelectedClipsAtCursor", splitSelectedClipsAtCursor, "",             "" },
        { "cycleTimecodeFormat",        cycleTimecodeFormat,        "TC/Mode",      "" },
        { "insertTempoChange",          insertTempoChange,          "",             "" },
        { "insertTimeSignature",        insertTimeSignature,        "",             "" },
        { "insertPitchChange",          insertPitchChange,          "",             "" },
        { "restartUndoTransactionTimer", restartUndoTransactionTimer, "",           "" },

        { "zoomIn",                     zoomIn,                     "",             "" },
        { "zoomOut",                    zoomOut,                    "",             "" },
        { "scrollLeft",                 scrollLeft,                 "",             "" },
        { "scrollRight",                scrollRight,                "",             "" },
        { "scrollTracksUp",             scrollTracksUp,             "",             "" },
        { "scrollTracksDown",           scrollTracksDown,           "",             "" },
        { "growTracks",                 growTracks,                 "",             "" },
        { "shrinkTracks",               shrinkTracks,               "",             "" },
        { "zoomToShowWholeEdit",        zoomToShowWholeEdit,        "Fit/Edit",     "" },
        { "zoomToShowWholeEditAndUpdateTab", zoomToShowWholeEditAndUpdateTab, "",   "" },
        { "zoomToSelection",            zoomToSelection,            "",             "" },
        { "navigateUp",                 navigateUp,                 "",             "" },
        { "navigateDown",               navigateDown,               "",             "" },
        { "navigateLeft",               navigateLeft,               "",             "" },
        { "navigateRight",              navigateRight,              "",             "" },

        { "showEditTab",                showEditTab,                "",             "" },
        { "showProjectsTab",            showProjectsTab,            "Proj.",        "" },
        { "showSettingsTab",            showSettingsTab,            "Sett.",        "" },
        { "findEditTabForCurrentEdit",  findEditTabForCurrentEdit,  "",             "" },
        { "resetOverloadIndicators",    resetOverloadIndicators,    "",             "" },
    };

    return commands;
}

// The member pointer chooses which string of each row is compared, so one loop serves both
// lookups.
static const Command* findCommand (const juce::String& text, const char* Command::* field)
{
    // Many rows have empty strings, so an empty text could otherwise match the first row whose
    // field is blank and give an unrelated command.
    if (text.isEmpty())
        return nullptr;

    // The comparison is exact, case included, and the first match wins, so two rows sharing a
    // non-empty string would leave the later one out of reach.
    for (auto& c : getCommands())
        if (text == c.*field)
            return &c;

    return nullptr;
}

// Null when no row matches, so test the result before running the command.
const Command* findCommandForSurfaceAction (const juce::String& actionName)    { return findCommand (actionName, &Command::surfaceAction); }
const Command* findCommandForMacroIdentifier (const juce::String& identifier)  { return findCommand (identifier, &Command::macroIdentifier); }

} // namespace EditCommands
} // namespace fervaline_engine
