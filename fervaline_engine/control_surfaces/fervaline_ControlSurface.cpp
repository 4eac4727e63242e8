/*
 * Turns control movements from a hardware surface into actions on an Edit, along three routes.
 * Application commands go through runCommand to EditCommands and act on the application's current
 * Edit. Transport, automation and marker actions use the Edit and transport last handed to
 * currentEditChanged. Channel and bank actions go to the manager or to the wrapping controller,
 * with relative channels shifted by the bank start first. Most actions test isSafeRecording before
 * doing anything, and the optional pointers are tested at the point of use because the surface can
 * exist without an Edit or a controller.
 */
#include "fervaline_ControlSurface.h"
#include "fervaline_ExternalController.h"
#include "fervaline_ExternalControllerManager.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/edit/fervaline_MarkerManager.h"
#include "../model/view/fervaline_EditViewState.h"
#include "../model/tracks/fervaline_AudioTrack.h"
#include "../model/automation/fervaline_AutomationRecordManager.h"
#include "../playback/fervaline_TransportControl.h"
#include "../playback/devices/fervaline_MidiOutputDevice.h"
#include "../playback/devices/fervaline_MidiInputDevice.h"
#include "../playback/devices/fervaline_WaveInputDevice.h"
#include "../playback/devices/fervaline_InputDeviceInstance.h"
#include "../selection/fervaline_SelectionManager.h"
#include "../utilities/fervaline_ApplicationServices.h"
#include "../utilities/fervaline_EditCommands.h"

namespace fervaline_engine
{

// Binds the manager alone. The controller pointer is still null while a derived constructor runs,
// so code there can't rely on bank offsets, the aux bank or an output device.
ControlSurface::ControlSurface (ExternalControllerManager& m)
    : manager (m)
{
}

ControlSurface::~ControlSurface()
{
    // By now the derived part of the object is already destroyed, so a listener that calls back
    // into the surface reaches the ControlSurface or Selectable versions of its virtual methods.
    notifyListenersOfDeletion();
}

// Both pointers are replaced together because different methods read different ones: getEdit goes
// by the view state, isSafeRecording by the transport. Neither is owned, so they must be replaced
// before the objects behind them go away.
void ControlSurface::currentEditChanged (EditViewState* v, TransportControl* t)
{
    editViewState = v;
    transport = t;
}

Edit* ControlSurface::getEdit() const
{
    // The Edit is reached through the view state and not stored separately, so it can't get out of
    // step with editViewState.
    return editViewState != nullptr ? &editViewState->edit : nullptr;
}

//==============================================================================
bool ControlSurface::isSafeRecording() const
{
    // Without a transport this is false, so a surface that follows no Edit still lets the
    // application commands through. Ordinary recording also gives false; both transport conditions
    // must hold.
    return transport != nullptr && transport->isRecording() && transport->isSafeRecording();
}

// For actions that need more than a plain command, such as arguments or a follow-up check. The
// function runs synchronously, before this returns, so it may refer to the caller's locals.
void ControlSurface::performIfNotSafeRecording (const std::function<void()>& f)
{
    jassert (f != nullptr);

    // The assertion above stops debug builds only; in a release build this test makes an empty
    // function a no-op, where calling it would throw std::bad_function_call.
    if (f != nullptr && ! isSafeRecording())
        f();
}

// Shared guard for the one-line actions below. It takes a plain function pointer, so a command
// with parameters or captured state has to go through performIfNotSafeRecording. The pointer isn't
// tested for null; callers pass the address of a real function.
void ControlSurface::runCommand (void (*command)())
{
    // The guard looks at the surface's own transport, while the command picks its target itself,
    // from the application's current Edit.
    if (! isSafeRecording())
        command();
}

//==============================================================================
void ControlSurface::play()                     { runCommand (EditCommands::togglePlay); }
void ControlSurface::record()                   { runCommand (EditCommands::record); }
void ControlSurface::stopAndRestartRecording()  { runCommand (EditCommands::restartRecording); }
void ControlSurface::stop()                     { runCommand (EditCommands::stop); }
void ControlSurface::undo()                     { runCommand (EditCommands::undo); }
void ControlSurface::redo()                     { runCommand (EditCommands::redo); }
void ControlSurface::toggleLoop()               { runCommand (EditCommands::toggleLoop); }
void ControlSurface::toggleClick()              { runCommand (EditCommands::toggleClick); }
void ControlSurface::toggleSnap()               { runCommand (EditCommands::toggleSnap); }
void ControlSurface::togglePunch()              { runCommand (EditCommands::togglePunch); }
void ControlSurface::toggleEndToEnd()           { runCommand (EditCommands::toggleEndToEnd); }
void ControlSurface::toggleScrollWhenPlaying()  { runCommand (EditCommands::toggleScrollWhenPlaying); }
void ControlSurface::toggleVideo()              { runCommand (EditCommands::toggleVideo); }
// Bound to a toggling command despite its name, so it isn't a one-way "arm" that can be repeated
// without effect.
void ControlSurface::armAllInputs()             { runCommand (EditCommands::toggleArmAllInputs); }
void ControlSurface::insertTempoChange()        { runCommand (EditCommands::insertTempoChange); }
void ControlSurface::insertTimeSignatureChange()    { runCommand (EditCommands::insertTimeSignature); }
void ControlSurface::insertPitchChange()        { runCommand (EditCommands::insertPitchChange); }
void ControlSurface::copy()                     { runCommand (EditCommands::copy); }
void ControlSurface::cut()                      { runCommand (EditCommands::cut); }
void ControlSurface::save()                     { runCommand (EditCommands::save); }
void ControlSurface::saveAs()                   { runCommand (EditCommands::saveAs); }
void ControlSurface::cycleTimecodeFormat()      { runCommand (EditCommands::cycleTimecodeFormat); }
void ControlSurface::zoomIn()                   { runCommand (EditCommands::zoomIn); }
void ControlSurface::zoomOut()                  { runCommand (EditCommands::zoomOut); }
void ControlSurface::scrollLeft()               { runCommand (EditCommands::scrollLeft); }
void ControlSurface::scrollRight()              { runCommand (EditCommands::scrollRight); }

// The commands name the way the tracks move, the surface the way the list's top moves.
void ControlSurface::scrollTracksUp()           { runCommand (EditCommands::scrollTracksDown); }
void ControlSurface::scrollTracksDown()         { runCommand (EditCommands::scrollTracksUp); }
void ControlSurface::shrinkTracks()             { runCommand (EditCommands::shrinkTracks); }
void ControlSurface::enlargeTracks()            { runCommand (EditCommands::growTracks); }
void ControlSurface::zoomToEdit()               { runCommand (EditCommands::zoomToShowWholeEdit); }
void ControlSurface::jumpToPreviousMarker()     { runCommand (EditCommands::jumpToPreviousMarker); }
void ControlSurface::jumpToNextMarker()         { runCommand (EditCommands::jumpToNextMarker); }
void ControlSurface::jumpToPreviousClipEdge()   { runCommand (EditCommands::jumpToPreviousClipEdge); }
void ControlSurface::jumpToNextClipEdge()       { runCommand (EditCommands::jumpToNextClipEdge); }
void ControlSurface::jumpToSelectionStart()     { runCommand (EditCommands::jumpToSelectionStart); }
void ControlSurface::jumpToSelectionEnd()       { runCommand (EditCommands::jumpToSelectionEnd); }
void ControlSurface::setMarkIn()                { runCommand (EditCommands::setMarkInAtPosition); }
void ControlSurface::setMarkOut()               { runCommand (EditCommands::setMarkOutAtPosition); }

void ControlSurface::paste (bool ontoSelectedTracks)
{
    // Both branches are functions of the same signature, so the choice yields one pointer and the
    // guard is applied once, whichever is picked.
    runCommand (ontoSelectedTracks ? EditCommands::pasteClipSetOntoSelectedTracks : EditCommands::paste);
}

void ControlSurface::deleteSelected (bool markedRegionOnly)
{
    runCommand (markedRegionOnly ? EditCommands::deleteMarkedRegion : EditCommands::deleteSelection);
}

void ControlSurface::fitTracks()
{
    performIfNotSafeRecording ([] { ApplicationServices::get().fitCurrentEditTracksToHeight(); });
}

void ControlSurface::toggleMidiTimecodeSync()
{
    performIfNotSafeRecording ([]
    {
        // The toggle has to come before the test below, which reads the resulting state. Switching
        // on without a source device shows the message; switching off leaves the flag false and
        // shows nothing.
        EditCommands::toggleMidiTimecodeChase();

        if (auto* vs = EditCommands::getCurrentViewState())
            if (vs->edit.midiTimecodeEnabled.get() && vs->edit.getMidiTimecodeSourceDevice() == nullptr)
                ApplicationServices::get().showBubbleMessage (TRANS ("No MIDI input was selected to be the timecode source"));
    });
}

// The step follows the snap grid for the current zoom, so the same button moves the selection by
// different amounts at different zoom levels. Without a current view it does nothing.
static void nudgeSelection (const juce::String& direction)
{
    if (auto* vs = EditCommands::getCurrentViewState())
        EditCommands::nudgeSelection (vs->getSnapGridForZoom(), direction);
}

void ControlSurface::nudgeLeft()                { performIfNotSafeRecording ([] { nudgeSelection ("left"); }); }
void ControlSurface::nudgeRight()               { performIfNotSafeRecording ([] { nudgeSelection ("right"); }); }

// Works on the application's current view, not on the surface's editViewState, which keeps it in
// line with the commands that set the marks.
static void jumpToMark (bool earlier)
{
    if (auto* vs = EditCommands::getCurrentViewState())
    {
        // The marks may lie in either order. With mark-in at 12 and mark-out at 4, jumpToMarkIn
        // goes to 4 and jumpToMarkOut to 12.
        auto in = vs->markIn.get(), out = vs->markOut.get();
        vs->edit.getTransport().setCurrentPosition (earlier ? juce::jmin (in, out) : juce::jmax (in, out), false, true);
    }
}

void ControlSurface::jumpToMarkIn()             { performIfNotSafeRecording ([] { jumpToMark (true); }); }
void ControlSurface::jumpToMarkOut()            { performIfNotSafeRecording ([] { jumpToMark (false); }); }

//==============================================================================
void ControlSurface::userPressedStop()
{
    if (transport == nullptr || isSafeRecording())
        return;

    // One button does two jobs according to the transport's state: the first press stops it, and a
    // second press, finding it stopped, returns to the start. Recording is tested as well as
    // playing, so a take is stopped and not rewound.
    if (transport->isPlaying() || transport->isRecording())
        transport->stop ({ .canSendMMCStop = true });
    else
        transport->setCurrentPosition (0.0, false, true);
}

void ControlSurface::userPressedRewind (bool isButtonDown)
{
    if (transport != nullptr && ! isSafeRecording())
        transport->setRewindButtonDown (isButtonDown);
}

void ControlSurface::userPressedFastForward (bool isButtonDown)
{
    if (transport != nullptr && ! isSafeRecording())
        transport->setFastForwardButtonDown (isButtonDown);
}

void ControlSurface::userScrubbed (float amount)
{
    if (transport != nullptr && ! isSafeRecording())
        transport->scrub (amount, true);
}

// Uses getEdit and not getEditIfFocused, so the toggle reaches the surface's Edit even while
// another Edit is the application's active one. The same holds for the writing toggle.
void ControlSurface::toggleAutomationReading()
{
    if (auto* e = getEdit(); e != nullptr && ! isSafeRecording())
    {
        auto& arm = e->getAutomationRecordManager();
        arm.setReadingAutomation (! arm.isReadingAutomation());
    }
}

void ControlSurface::toggleAutomationWriting()
{
    if (auto* e = getEdit(); e != nullptr && ! isSafeRecording())
    {
        auto& arm = e->getAutomationRecordManager();
        // Punching out comes before the mode flips, so it still runs under the old writing state.
        // It is called in both directions, when writing is switched on as well as off.
        arm.punchOut (false);
        arm.setWritingAutomation (! arm.isWritingAutomation());
    }
}

void ControlSurface::insertMarker()
{
    // A non-null result here also proves that editViewState is set, since getEdit derives the Edit
    // from it; that is why the lines below dereference it without another test.
    if (getEditIfFocused() == nullptr || isSafeRecording())
        return;

    editViewState->edit.getMarkerManager().createMarker (*editViewState, -1, 0.0, getSelectionManager(),
                                                          editViewState->cursorPosition.get());
}

void ControlSurface::jumpToMarker (int slot)
{
    if (controller != nullptr && ! isSafeRecording())
        controller->jumpToMarker (slot);
}

//==============================================================================
int ControlSurface::toAbsoluteChannel (int channel) const
{
    // With a bank that starts at 8, surface channel 3 becomes absolute channel 11. Without a
    // controller the offset is 0 and the channel passes unchanged.
    return channel + (controller != nullptr ? controller->getChannelStart() : 0);
}

Track* ControlSurface::findTrackOnChannel (int channel) const
{
    return manager.findTrackOnChannel (toAbsoluteChannel (channel));
}

void ControlSurface::userMovedFader (int channel, float position)
{
    // The manager takes the position before the channel here, the reverse of userMovedPanPot. int
    // and float convert to each other implicitly, so swapped arguments could compile without an
    // error.
    if (! isSafeRecording())
        manager.userMovedFader (position, toAbsoluteChannel (channel));
}

void ControlSurface::userMovedPanPot (int channel, float pan)
{
    if (! isSafeRecording())
        manager.userMovedPanPot (toAbsoluteChannel (channel), pan);
}

void ControlSurface::userMovedAux (int channel, float position)
{
    // The controller is required here, unlike for the fader, because the aux bank that selects the
    // send comes from it and has no default to fall back on.
    if (controller != nullptr && ! isSafeRecording())
        manager.userMovedAux (toAbsoluteChannel (channel), controller->getAuxBank(), position);
}

void ControlSurface::toggleAuxMute (int channel)
{
    if (controller != nullptr && ! isSafeRecording())
        manager.toggleAuxMute (toAbsoluteChannel (channel), controller->getAuxBank());
}

void ControlSurface::userPressedMute (int channel, bool volumeMute)
{
    if (! isSafeRecording())
        manager.userPressedMute (toAbsoluteChannel (channel), volumeMute);
}

void ControlSurface::userPressedSolo (int channel)
{
    if (! isSafeRecording())
        manager.userPressedSolo (toAbsoluteChannel (channel));
}

void ControlSurface::userPressedSoloIsolate (int channel)
{
    if (! isSafeRecording())
        manager.userPressedSoloIsolate (toAbsoluteChannel (channel));
}

// Gathers the inputs that target the channel's track, then either flips their monitoring or arms
// or disarms them as a group.
void ControlSurface::userPressedRecordArm (int channel, bool toggleMonitoring)
{
    auto* edit = getEditIfFocused();

    if (edit == nullptr || isSafeRecording())
        return;

    auto* track = findTrackOnChannel (channel);

    if (track == nullptr)
        return;

    juce::Array<InputDeviceInstance*> inputs;

    for (auto* in : edit->getAllInputDevices())
        if (in->findTargetTrack() == track)
            inputs.add (in);

    if (inputs.isEmpty())
        return;

    if (toggleMonitoring)
    {
        // Each input is flipped on its own, so a mixture of monitored and unmonitored inputs stays
        // mixed. The flip is made on the device behind the instance, and a device that is neither
        // MIDI nor wave is passed over.
        for (auto* in : inputs)
        {
            if (auto* midi = dynamic_cast<MidiInputDevice*> (&in->getInputDevice()))
                midi->flipEndToEnd();
            else if (auto* wave = dynamic_cast<WaveInputDevice*> (&in->getInputDevice()))
                wave->flipEndToEnd();
        }

        return;
    }

    // One decision is taken for the whole group before anything changes. With three inputs of
    // which one is armed, the first press disarms all three and the next arms all three, so a
    // mixed state never just swaps over.
    const bool anyArmed = std::any_of (inputs.begin(), inputs.end(),
                                       [] (InputDeviceInstance* in) { return in->isRecordingEnabled(); });

    for (auto* in : inputs)
        in->setRecordingEnabled (! anyArmed, false);

    // Requested once after the loop, not per input, so the graph is rebuilt with the arming of the
    // whole group in place. The monitoring branch returns earlier and doesn't get here.
    edit->getTransport().rebuildGraphIfPossible();
}

void ControlSurface::toggleTrackSelection (int channel)
{
    if (! isSafeRecording())
        manager.toggleTrackSelection (toAbsoluteChannel (channel));
}

void ControlSurface::selectFirstClipOnChannel (int channel)
{
    if (! isSafeRecording())
        manager.selectFirstClipOnChannel (toAbsoluteChannel (channel));
}

void ControlSurface::selectFirstPluginOnChannel (int channel)
{
    if (! isSafeRecording())
        manager.selectFirstPluginOnChannel (toAbsoluteChannel (channel));
}

// Reaches tracks across the Edit and not just the bank's channels, so no channel conversion is
// involved. unsoloAllTracks works the same way.
void ControlSurface::unmuteAllTracks()
{
    if (auto* edit = getEditIfFocused(); edit != nullptr && ! isSafeRecording())
        edit->forEachTrack ([] (Track& t) { t.setMute (false); return true; });
}

void ControlSurface::unsoloAllTracks()
{
    if (auto* edit = getEditIfFocused(); edit != nullptr && ! isSafeRecording())
        edit->forEachTrack ([] (Track& t) { t.setSolo (false); return true; });
}

void ControlSurface::selectOtherObjects (int direction, bool selectParamSourceFirst)
{
    if (controller != nullptr)
        controller->selectOtherObjects (direction, selectParamSourceFirst);
}

//==============================================================================
void ControlSurface::userMovedMasterLevelFader (float position)
{
    if (! isSafeRecording())
        manager.userMovedMasterLevelFader (position);
}

// The 0..1 value is passed on as received and the manager maps it to a pan; userMovedPanPot, by
// contrast, expects a value already in -1..1.
void ControlSurface::userMovedMasterPanPot (float value)
{
    if (! isSafeRecording())
        manager.userMovedMasterPanPot (value);
}

void ControlSurface::userMovedQuickParam (float value)
{
    if (! isSafeRecording())
        manager.userMovedQuickParam (value);
}

//==============================================================================
void ControlSurface::changeFaderBank (int delta)
{
    if (controller != nullptr && ! isSafeRecording())
        controller->changeFaderBank (delta, followsTrackSelection);
}

void ControlSurface::changeParamBank (int delta)
{
    if (controller != nullptr && ! isSafeRecording())
        controller->changeParamBank (delta);
}

void ControlSurface::changeMarkerBank (int delta)
{
    if (controller != nullptr && ! isSafeRecording())
        controller->changeMarkerBank (delta);
}

void ControlSurface::changeAuxBank (int delta)
{
    if (controller != nullptr && ! isSafeRecording())
        controller->changeAuxBank (delta);
}

// The slot stays relative to the parameter bank: the controller resolves it, so no offset is added
// here as there is for channels.
void ControlSurface::userMovedParameterControl (int slot, float value)
{
    if (controller != nullptr && ! isSafeRecording())
        controller->userMovedParameterControl (slot, value);
}

void ControlSurface::nextParameterState (int slot)
{
    if (controller != nullptr && ! isSafeRecording())
        controller->nextParameterState (slot);
}

void ControlSurface::toggleParamSourceTrackPlugins()
{
    if (controller != nullptr)
        controller->toggleParamSourceTrackPlugins();
}

void ControlSurface::refreshDeviceState()
{
    if (controller != nullptr)
    {
        controller->updateDeviceState();
        controller->updateParameters();
    }
}

void ControlSurface::redrawTracks()
{
    if (controller != nullptr)
        controller->redrawTracks();
}

void ControlSurface::repaintParamSource()
{
    if (controller != nullptr)
        controller->repaintParamSource();
}

//==============================================================================
void ControlSurface::sendMidiCommandToController (const juce::MidiMessage& m)
{
    if (controller != nullptr)
        if (auto* out = controller->getOutputDevice())
            out->sendMessageNow (m);
}

void ControlSurface::sendMidiBytes (const void* data, int numBytes)
{
    // The length test keeps an empty buffer away from the MidiMessage constructor, which expects
    // one complete message starting with its status byte. The bytes are copied into the message,
    // so the caller's buffer needs to last only for the call.
    if (data != nullptr && numBytes > 0)
        sendMidiCommandToController (juce::MidiMessage (data, numBytes));
}

SelectionManager* ControlSurface::getSelectionManager() const
{
    return editViewState != nullptr ? SelectionManager::findManagerForEdit (editViewState) : nullptr;
}

Edit* ControlSurface::getEditIfFocused() const
{
    auto* e = getEdit();
    // Compares identity, not content: a second Edit in front gives null even if the two are alike.
    // Callers get one null result for both "no Edit" and "not the active one".
    return e != nullptr && e == ApplicationServices::get().getActiveEdit() ? e : nullptr;
}

} // namespace fervaline_engine
