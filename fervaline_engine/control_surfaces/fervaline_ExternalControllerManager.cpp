/*
 * Links the control surfaces to the Edit being followed. Engine-side changes are translated from
 * tracks to channel numbers and passed to the controllers that have a surface; user actions go the
 * other way, from a channel to a track and its volume, pan, mute or selection. Both directions
 * count channels by the same rule, shown audio and folder tracks in the order the Edit visits
 * them, and must keep doing so. setCurrentEdit switches the followed Edit, transport and selection
 * together with their listeners. The rest maintains the list of controllers and the colours they
 * lend to tracks and plugins.
 */
#include "fervaline_ExternalControllerManager.h"
#include "fervaline_ExternalController.h"
#include "fervaline_ExternalControllerEditTreeWatcher.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/view/fervaline_EditViewState.h"
#include "../model/view/fervaline_TrackManager.h"
#include "../model/tempo/fervaline_TimeText.h"
#include "../model/tracks/fervaline_AudioTrack.h"
#include "../model/tracks/fervaline_FolderTrack.h"
#include "../model/clips/fervaline_Clip.h"
#include "../plugins/fervaline_AudioFilter.h"
#include "../plugins/fervaline_AuxSendFilter.h"
#include "../plugins/fervaline_VolumeAndPanFilter.h"
#include "../plugins/fervaline_VcaFilter.h"
#include "../playback/fervaline_TransportControl.h"
#include "../selection/fervaline_SelectionManager.h"
#include "../utilities/fervaline_GlobalFunctions.h"
#include "../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

namespace
{
    constexpr juce::uint32 refreshPeriodMs = 250;
    constexpr int blinkPeriodMs = 750;

    // Decides which kinds of track can take up a channel. The channel walks below share this test;
    // if one of them used another, a fader would act on the wrong track.
    bool isChannelTrackType (const Track& t)
    {
        return dynamic_cast<const AudioTrack*> (&t) != nullptr || dynamic_cast<const FolderTrack*> (&t) != nullptr;
    }

    void logLine (const juce::String& text)
    {
        if (juce::Logger::getCurrentLogger() != nullptr)
            juce::Logger::writeToLog (text);
        else
            DBG (text);
    }
}

//==============================================================================
class ExternalControllerManager::BlinkTimer  : public juce::Timer
{
public:
    explicit BlinkTimer (ExternalControllerManager& m) : manager (m)   { startTimer (blinkPeriodMs); }
    ~BlinkTimer() override      { stopTimer(); }

    void timerCallback() override   { manager.toggleBlink(); }

private:
    ExternalControllerManager& manager;
};

//==============================================================================
ExternalControllerManager::ExternalControllerManager()
{
    blinkTimer = std::make_unique<BlinkTimer> (*this);
}

ExternalControllerManager::~ExternalControllerManager()
{
    // The blink timer calls back into this object, so it goes before anything its tick reads is
    // torn down.
    blinkTimer.reset();
    // Clearing the Edit detaches the transport and selection listeners and tells the controllers
    // while they still exist.
    setCurrentEdit (nullptr, nullptr);
    controllers.clear();
    editTreeWatcher.reset();
    stopTimer();
    clearSingletonInstance();
}

void ExternalControllerManager::initialise()
{
    JUCE_ASSERT_MESSAGE_THREAD
    logLine ("Creating Default Controllers...");
    createBuiltInControllers();
    refreshXTOrder();

    logLine ("Loading Custom Controllers...");

    for (auto& s : CustomControlSurface::createAllFromSettings (*this))
        controllers.add (std::make_unique<ExternalController> (std::move (s)));

    sendChangeMessage();
}

// Puts the MCU at index 0 and its extenders directly behind it. isMackieFirst, setXTCount and
// refreshXTOrder depend on those positions, so nothing may be added in front.
void ExternalControllerManager::createBuiltInControllers()
{
    if (mackieTypes.createMcu != nullptr)
    {
        controllers.add (std::make_unique<ExternalController> (mackieTypes.createMcu()));

        for (int i = 0; i < getXTCount(); ++i)
            controllers.add (std::make_unique<ExternalController> (mackieTypes.createExtender (i)));
    }

    // The other hardware types (C4, Tranzport, AlphaTrack, ReMOTE SL, Automap), in that order.
    for (auto& makeSurface : builtInTypes)
        if (auto surface = makeSurface())
            controllers.add (std::make_unique<ExternalController> (std::move (surface)));
}

// Leaves the blink timer running; its tick finds no Edit afterwards and returns without sending
// anything.
void ExternalControllerManager::shutdown()
{
    JUCE_ASSERT_MESSAGE_THREAD
    setCurrentEdit (nullptr, nullptr);
    controllers.clear();
    stopTimer();
}

//==============================================================================
Edit* ExternalControllerManager::getCurrentEdit() const noexcept
{
    return currentEditViewState != nullptr ? &currentEditViewState->edit : nullptr;
}

bool ExternalControllerManager::isCurrentEdit (const Edit* e) const noexcept
{
    return e != nullptr && getCurrentEdit() == e;
}

// Passing null for both detaches everything. The Edit and the selection manager are compared
// separately, so a call that changes one leaves the other's listener in place.
void ExternalControllerManager::setCurrentEdit (EditViewState* v, SelectionManager* s)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (v != currentEditViewState)
    {
        // The watcher holds a reference to the old Edit, so it goes before the view state is
        // replaced.
        editTreeWatcher.reset();

        if (currentTransport != nullptr)
            currentTransport->removeChangeListener (this);

        currentEditViewState = v;
        currentTransport = v != nullptr ? &v->edit.getTransport() : nullptr;

        if (currentTransport != nullptr)
        {
            currentTransport->addChangeListener (this);
            editTreeWatcher = std::make_unique<EditTreeWatcher> (*this, v->edit);
        }
    }

    if (s != currentSelectionManager.get())
    {
        if (auto* old = currentSelectionManager.get())
            old->removeChangeListener (this);

        currentSelectionManager = s;

        if (s != nullptr)
            s->addChangeListener (this);
    }

    forEachController ([v] (ExternalController& c) { c.currentEditChanged (v); });
}

// Lets go of the selection manager along with the Edit. An Edit that is not the followed one is
// ignored.
void ExternalControllerManager::editAboutToBeDeleted (Edit* e)
{
    if (isCurrentEdit (e))
        setCurrentEdit (nullptr, nullptr);
}

void ExternalControllerManager::editPositionChanged (double time, Edit* edit)
{
    if (edit == nullptr)
        return;

    auto format = edit->getTimecodeFormat();
    std::array<juce::String, 4> parts;
    // The parts are read back with the smallest unit first: in bars and beats, part 2 is the bar,
    // part 1 the beat and part 0 the ticks. The other formats have a fourth part, the hours in
    // part 3, hence the descending indices below.
    splitTimeIntoDisplayParts (format, edit->getTempoSequence(), false, parts, time);

    auto part = [&parts] (int i) { return parts[(size_t) i].trim().getIntValue(); };

    if (format == TimeDisplayFormat::barsBeats)
        timecodeChanged (part (2), part (1), part (0), 0, true, false);
    else
        timecodeChanged (part (3), part (2), part (1), part (0), false, isFrameFormat (format));
}

//==============================================================================
juce::uint32 ExternalControllerManager::now() const
{
    return clock != nullptr ? clock() : juce::Time::getMillisecondCounter();
}

// Limits how often the surfaces are refreshed. A call more than 250 ms after the last refresh acts
// at once; an earlier one starts the timer, and further calls are absorbed while it runs. With the
// last refresh at 1000 and a call at 1100, the timer gets 1000 + 250 - 1100 = 150 ms.
void ExternalControllerManager::updateAllDevices()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isTimerRunning())
        return;

    auto t = now();

    // The unsigned subtraction gives the right elapsed time even after the millisecond counter has
    // wrapped round to zero.
    if (t - lastUpdateTime <= refreshPeriodMs)
    {
        // At exactly 250 ms the remainder is 0, which is raised to 1.
        startTimer ((int) juce::jmax ((juce::uint32) 1, lastUpdateTime + refreshPeriodMs - t));
        return;
    }

    lastUpdateTime = t;
    refreshAllNow();
}

void ExternalControllerManager::timerCallback()
{
    // A juce::Timer repeats until stopped. While it runs, updateAllDevices returns early, so
    // stopping it also lets later calls through again.
    stopTimer();
    lastUpdateTime = now();
    refreshAllNow();
}

void ExternalControllerManager::refreshAllNow()
{
    // Each pass covers the whole list before the next begins, so the device states of the
    // controllers are dealt with before any parameters or markers.
    forEachController ([] (ExternalController& c) { c.updateDeviceState(); });
    forEachController ([] (ExternalController& c) { c.updateParameters(); });
    forEachController ([] (ExternalController& c) { c.updateMarkers(); });
}

// Skips controllers without a surface, which lets a callback use getSurface() without a null
// check, as the track selection handling at the end does.
void ExternalControllerManager::forEachController (const std::function<void (ExternalController&)>& f) const
{
    for (auto* c : controllers)
        if (c->getSurface() != nullptr)
            f (*c);
}

//==============================================================================
Track* ExternalControllerManager::findTrackOnChannel (int channel) const
{
    if (currentEditViewState == nullptr || channel < 0)
        return nullptr;

    auto& tracks = currentEditViewState->getTrackManager();
    Track* found = nullptr;
    int n = 0;

    currentEditViewState->edit.forEachTrack ([&] (Track& t)
    {
        // n advances only for tracks that pass both tests, because && stops at the first failure.
        // With an audio track, a hidden track and a shown folder, channel 0 is the audio track and
        // channel 1 the folder.
        if (isChannelTrackType (t) && tracks.isTrackShown (t) && n++ == channel)
            found = &t;

        return found == nullptr;
    });

    return found;
}

int ExternalControllerManager::getNumChannelTracks() const
{
    if (currentEditViewState == nullptr)
        return 0;

    auto& tracks = currentEditViewState->getTrackManager();
    int n = 0;

    currentEditViewState->edit.forEachTrack ([&] (Track& t)
    {
        if (isChannelTrackType (t) && tracks.isTrackShown (t))
            ++n;

        return true;
    });

    return n;
}

// The reverse of findTrackOnChannel, starting from a position among all visited tracks, shown or
// not. In the order audio, hidden audio, shown folder, index 2 gives channel 1 and index 1 gives
// -1, as does an index past the end.
int ExternalControllerManager::getChannelForTrackIndex (int trackIndex) const
{
    if (currentEditViewState == nullptr || trackIndex < 0)
        return -1;

    auto& tracks = currentEditViewState->getTrackManager();
    int channel = 0, index = 0, result = -1;

    currentEditViewState->edit.forEachTrack ([&] (Track& t)
    {
        const bool onSurface = isChannelTrackType (t) && tracks.isTrackShown (t);

        if (index++ == trackIndex)
        {
            result = onSurface ? channel : -1;
            return false;
        }

        if (onSurface)
            ++channel;

        return true;
    });

    return result;
}

int ExternalControllerManager::getChannelForTrack (const Track* track) const
{
    // Tracks of another Edit are refused, since their index would be looked up in the wrong list.
    if (track == nullptr || ! isCurrentEdit (&track->edit))
        return -1;

    return getChannelForTrackIndex (track->getIndexInEditTrackList());
}

void ExternalControllerManager::markTrackOnChannelChanged (int channel)
{
    if (auto* t = findTrackOnChannel (channel))
        t->markChanged();
}

// Packs the state into bits: 1 for solo, 2 for solo that only isSolo (true) reports, 4 for solo
// isolate, 8 for mute, 16 for mute that only isMuted (true) reports. Here 1 and 2 exclude each
// other, as do 8 and 16. A folder that is muted by the first form and soloed only by the second
// gives 8 + 2 = 10. An audio track supplies its own flags.
int ExternalControllerManager::getMuteSoloStateFlags (const Track& t)
{
    if (auto* audio = dynamic_cast<const AudioTrack*> (&t))
        return audio->getMuteSoloStateFlags();

    return (t.isSolo (false) ? 1 : 0)
         | (! t.isSolo (false) && t.isSolo (true) ? 2 : 0)
         | (t.isSoloIsolate (false) ? 4 : 0)
         | (t.isMuted (false) ? 8 : 0)
         | (! t.isMuted (false) && t.isMuted (true) ? 16 : 0);
}

void ExternalControllerManager::getMasterFaderPositions (const Edit& edit, float& left, float& right)
{
    left = right = 0.0f;

    if (auto* master = edit.getMasterVolumeFilter())
    {
        getGainsFromVolumeAndPan (master->getPanLaw(), master->getVolume(), master->getPan(), left, right);
        left = gainToFaderPosition (left);
        right = gainToFaderPosition (right);
    }
}

//==============================================================================
void ExternalControllerManager::playStateChanged (bool isPlaying)
{
    forEachController ([=] (ExternalController& c) { c.playStateChanged (isPlaying); });
}

void ExternalControllerManager::recordStateChanged (bool isRecording)
{
    forEachController ([=] (ExternalController& c) { c.recordStateChanged (isRecording); });
}

void ExternalControllerManager::timecodeChanged (int barsOrHours, int beatsOrMinutes, int ticksOrSeconds,
                                                 int millisecsOrFrames, bool isBarsBeats, bool isFrames)
{
    forEachController ([=] (ExternalController& c)
    {
        c.timecodeChanged (barsOrHours, beatsOrMinutes, ticksOrSeconds, millisecsOrFrames, isBarsBeats, isFrames);
    });
}

// The level arrives with a track index while the controllers know channels, so a track without a
// channel is left out.
void ExternalControllerManager::channelLevelChanged (float level, int trackIndex)
{
    auto channel = getChannelForTrackIndex (trackIndex);

    if (channel >= 0)
        forEachController ([=] (ExternalController& c) { c.channelLevelChanged (channel, level); });
}

void ExternalControllerManager::clickChanged (bool b)   { forEachController ([=] (ExternalController& c) { c.clickChanged (b); }); }
void ExternalControllerManager::snapChanged (bool b)    { forEachController ([=] (ExternalController& c) { c.snapChanged (b); }); }
void ExternalControllerManager::loopChanged (bool b)    { forEachController ([=] (ExternalController& c) { c.loopChanged (b); }); }
void ExternalControllerManager::punchInOutChanged()     { forEachController ([] (ExternalController& c) { c.punchInOutChanged(); }); }
void ExternalControllerManager::updateUndoLights()      { forEachController ([] (ExternalController& c) { c.undoStatusChanged(); }); }
void ExternalControllerManager::auxSendLevelsChanged()  { forEachController ([] (ExternalController& c) { c.updateAuxes(); }); }

void ExternalControllerManager::automationModeChanged (bool isReading, bool isWriting)
{
    forEachController ([=] (ExternalController& c) { c.automationModeChanged (isReading, isWriting); });
}

// With onlyBlinking, a channel is sent only if flag 2 or 16 is set: flags of 10 pass because of
// the 2, flags of 9 (1 and 8) do not. Otherwise each channel is sent.
void ExternalControllerManager::sendSoloAndMuteStates (bool onlyBlinking)
{
    if (currentEditViewState == nullptr)
        return;

    auto& tracks = currentEditViewState->getTrackManager();
    int channel = 0;

    currentEditViewState->edit.forEachTrack ([&] (Track& t)
    {
        if (! (isChannelTrackType (t) && tracks.isTrackShown (t)))
            return true;

        auto flags = getMuteSoloStateFlags (t);

        if (! onlyBlinking || (flags & (2 | 16)) != 0)
            forEachController ([&] (ExternalController& c) { c.updateSoloAndMute (channel, flags, blinkOn); });

        // Counts the channel even when nothing was sent for it; otherwise the channels after it
        // would be numbered too low.
        ++channel;
        return true;
    });
}

void ExternalControllerManager::toggleBlink()
{
    blinkOn = ! blinkOn;
    sendSoloAndMuteStates (true);
}

void ExternalControllerManager::updateVolumeAndPanFilter (VolumeAndPanFilter* f)
{
    auto* edit = getCurrentEdit();

    if (f == nullptr || edit == nullptr)
        return;

    // The master is handled first because it has no channel: its volume and pan go out as a left
    // and right fader pair.
    if (f == edit->getMasterVolumeFilter())
    {
        float left = 0.0f, right = 0.0f;
        getMasterFaderPositions (*edit, left, right);
        forEachController ([=] (ExternalController& c) { c.moveMasterFaders (left, right); });
        return;
    }

    auto* track = dynamic_cast<AudioTrack*> (f->findOwningTrack());

    // The fader follows the one filter that the track itself names as its volume filter. Another
    // volume filter on the same track must not move it.
    if (track == nullptr || track->getVolumeAndPanFilter() != f)
        return;

    auto channel = getChannelForTrack (track);

    if (channel < 0)
        return;

    auto volume = f->getVolume(), pan = f->getPan();

    forEachController ([=] (ExternalController& c)
    {
        c.moveFader (channel, volume);
        c.movePanPot (channel, pan);
    });
}

// The folder track counterpart of updateVolumeAndPanFilter. The VCA level drives the fader, and as
// no pan is read from the filter, the pot is put at the centre.
void ExternalControllerManager::updateVcaFilter (VcaFilter* v)
{
    if (v == nullptr)
        return;

    auto* track = dynamic_cast<FolderTrack*> (v->findOwningTrack());

    if (track == nullptr || track->getVcaFilter() != v)
        return;

    auto channel = getChannelForTrack (track);

    if (channel < 0)
        return;

    auto level = v->getVolumeParameter()->getCurrentValue();

    forEachController ([=] (ExternalController& c)
    {
        c.moveFader (channel, level);
        c.movePanPot (channel, 0.0f);
    });
}

void ExternalControllerManager::filterChanged (AudioFilter* f)
{
    if (f != nullptr && parameterChangeSurface != nullptr)
        parameterChangeSurface->filterChanged (f);
}

//==============================================================================
void ExternalControllerManager::userMovedFader (float position, int channel)
{
    // An audio track takes the position on its volume filter, a folder on its VCA filter. The
    // return after each one keeps the spring-back below for tracks that lack the filter.
    auto* track = findTrackOnChannel (channel);

    if (track == nullptr)
        return;

    if (auto* audio = dynamic_cast<AudioTrack*> (track))
    {
        if (auto* vp = audio->getVolumeAndPanFilter())
        {
            vp->getVolumeParameter()->applyNewValue (position, false);
            return;
        }
    }
    else if (auto* folder = dynamic_cast<FolderTrack*> (track))
    {
        if (auto* vca = folder->getVcaFilter())
        {
            vca->getVolumeParameter()->applyNewValue (position, false);
            return;
        }
    }

    // Nothing to move: the faders showing this channel spring back to 0 dB.
    forEachController ([=] (ExternalController& c) { c.moveFader (channel, VolumeAndPanFilter::zeroDbPosition); });
}

void ExternalControllerManager::userMovedPanPot (int channel, float pan)
{
    // Values within 0.005 of the centre snap to 0, so the centre need not be hit exactly, and the
    // rest are clamped to the range -1 to 1. So 0.004 becomes 0 and 1.3 becomes 1.
    if (auto* audio = dynamic_cast<AudioTrack*> (findTrackOnChannel (channel)))
        if (auto* vp = audio->getVolumeAndPanFilter())
            vp->getPanParameter()->applyNewValue (std::abs (pan) <= 0.005f ? 0.0f : juce::jlimit (-1.0f, 1.0f, pan), false);
}

void ExternalControllerManager::userMovedAux (int channel, int bus, float position)
{
    if (auto* audio = dynamic_cast<AudioTrack*> (findTrackOnChannel (channel)))
        if (auto* send = audio->getAuxSendPlugin (bus))
            send->setFaderPosition (position);
}

void ExternalControllerManager::toggleAuxMute (int channel, int bus)
{
    if (auto* audio = dynamic_cast<AudioTrack*> (findTrackOnChannel (channel)))
        if (auto* send = audio->getAuxSendPlugin (bus))
            send->setMute (! send->isMuted());
}

// Handles two kinds of mute: volumeMute acts on the volume filter of an audio track, the other
// toggles the mute of the track itself. On a folder, volumeMute does nothing.
void ExternalControllerManager::userPressedMute (int channel, bool volumeMute)
{
    auto* track = findTrackOnChannel (channel);

    if (track == nullptr)
        return;

    if (! volumeMute)
    {
        track->setMute (! track->isMuted (false));
        return;
    }

    if (auto* audio = dynamic_cast<AudioTrack*> (track))
        if (auto* vp = audio->getVolumeAndPanFilter())
            vp->muteOrUnmute();
}

void ExternalControllerManager::userPressedSolo (int channel)
{
    if (auto* track = findTrackOnChannel (channel))
        track->setSolo (! track->isSolo (false));
}

void ExternalControllerManager::userPressedSoloIsolate (int channel)
{
    if (auto* track = findTrackOnChannel (channel))
        track->setSoloIsolate (! track->isSoloIsolate (false));
}

void ExternalControllerManager::toggleTrackSelection (int channel)
{
    auto* track = findTrackOnChannel (channel);

    if (track == nullptr || currentSelectionManager == nullptr)
        return;

    if (currentSelectionManager->isSelected (track))
        currentSelectionManager->deselect (track);
    else
        currentSelectionManager->addToSelection (track);
}

void ExternalControllerManager::selectFirstPluginOnChannel (int channel)
{
    if (auto* track = findTrackOnChannel (channel); track != nullptr && currentSelectionManager != nullptr)
        if (auto* first = track->getPluginList().getFilters().getFirst())
            currentSelectionManager->selectOnly (first);
}

void ExternalControllerManager::selectFirstClipOnChannel (int channel)
{
    if (auto* track = dynamic_cast<ClipTrack*> (findTrackOnChannel (channel)); track != nullptr && currentSelectionManager != nullptr)
        if (auto* first = track->getClips().getFirst())
            currentSelectionManager->selectOnly (first);
}

void ExternalControllerManager::userMovedMasterLevelFader (float position)
{
    if (auto* edit = getCurrentEdit())
        if (auto* master = edit->getMasterVolumeFilter())
            master->getVolumeParameter()->applyNewValue (position, false);
}

void ExternalControllerManager::userMovedMasterPanPot (float value)
{
    // Stretches a value from 0 to 1 over the pan range from -1 to 1: 0.5 is the centre, and 0.75
    // gives 0.5.
    if (auto* edit = getCurrentEdit())
        if (auto* master = edit->getMasterVolumeFilter())
            master->getPanParameter()->applyNewValue (value * 2.0f - 1.0f, false);
}

void ExternalControllerManager::userMovedQuickParam (float value)
{
    if (currentSelectionManager == nullptr)
        return;

    if (auto* plugin = currentSelectionManager->getFirstItemOfType<AudioFilter>())
        if (auto* p = plugin->getQuickControlParameter())
            p->setNormalisedParameter (value);
}

//==============================================================================
ExternalController* ExternalControllerManager::addController (std::unique_ptr<ControlSurface> surface)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (surface == nullptr)
        return nullptr;

    auto* c = controllers.add (std::make_unique<ExternalController> (std::move (surface)));
    // A controller added while an Edit is followed was not in the list for the setCurrentEdit
    // call, so it is told here, before listeners hear of the new controller. Without an Edit it
    // gets null.
    c->currentEditChanged (currentEditViewState);
    sendChangeMessage();
    return c;
}

bool ExternalControllerManager::createCustomController (const juce::String& name)
{
    // A controller's settings are kept under its name: a second of the same name would share them.
    if (name.trim().isEmpty() || getAllControllerNames().contains (name))
        return false;

    return addController (std::make_unique<CustomControlSurface> (*this, name)) != nullptr;
}

// A pointer that is not in the list is ignored before it is dereferenced. aboutToBeDeleted has to
// run before removeObject, which destroys the controller.
void ExternalControllerManager::deleteController (ExternalController* c)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! controllers.contains (c))
        return;

    c->aboutToBeDeleted();
    controllers.removeObject (c);
    sendChangeMessage();
}

juce::StringArray ExternalControllerManager::getAllControllerNames() const
{
    juce::StringArray names;

    for (auto* c : controllers)
        names.add (c->getName());

    return names;
}

// A controller set explicitly wins. Otherwise the first enabled one in the list whose surface
// accepts MIDI learn is taken, or null if there is none.
ExternalControllerManager::LearningController* ExternalControllerManager::getActiveCustomController() const
{
    if (activeCustomController != nullptr)
        return activeCustomController;

    for (auto* c : controllers)
        if (c->getSurface() != nullptr && c->getSurface()->acceptsMidiLearn && c->isEnabled())
            return c;

    return nullptr;
}

//==============================================================================
int ExternalControllerManager::getXTCount() const
{
    // A hand-edited count must not create dozens of extenders.
    return juce::jlimit (0, 3, (int) GlobalFunctions::getSettingValue (SettingKeys::xtCount));
}

// Works on the positions set up by createBuiltInControllers: the MCU at 0 and extender i at 1 + i.
// Going from 1 to 3, new units are inserted at 2 and 3; going from 3 to 1, positions 3 and 2 are
// removed.
void ExternalControllerManager::setXTCount (int n)
{
    if (! isMackieFirst())
        return;

    n = juce::jlimit (0, 3, n);
    const auto before = getXTCount();

    // New extenders go directly after the existing ones; fewer take the last ones away.
    for (int i = before; i < n; ++i)
        controllers.insert (1 + i, std::make_unique<ExternalController> (mackieTypes.createExtender (i)).release());

    // Removing from the back keeps the positions still to be removed valid.
    for (int position = before; position > n; --position)
        controllers.remove (position);

    // Saved before refreshXTOrder runs, because that reads the count back through getXTCount.
    GlobalFunctions::setSettingValue (SettingKeys::xtCount, n);
    refreshXTOrder();
    sendChangeMessage();
}

// Guards the fixed positions used by setXTCount and refreshXTOrder. It is also false when no MCU
// test is registered, the list is empty or the first controller has no surface.
bool ExternalControllerManager::isMackieFirst() const
{
    auto* first = controllers.getFirst();
    return mackieTypes.isMcu != nullptr && first != nullptr && first->getSurface() != nullptr
            && mackieTypes.isMcu (*first->getSurface());
}

void ExternalControllerManager::refreshXTOrder()
{
    if (! isMackieFirst() || mackieTypes.setChainPosition == nullptr)
        return;

    auto positions = getXTChainPositions (GlobalFunctions::getSettingValue (SettingKeys::xtIndices).toString(), getXTCount());
    mackieTypes.setChainPosition (*controllers.getFirst()->getSurface(), positions[0]);

    // Positions 1 to 3 may hold extenders. An index past the end gives null, and the type test
    // passes over other controllers that sit there. An extender beyond the configured count gets
    // -1.
    for (int k = 1; k <= 3; ++k)
        if (auto* c = controllers[k]; c != nullptr && c->getSurface() != nullptr && mackieTypes.isExtender (*c->getSurface()))
            mackieTypes.setChainPosition (*c->getSurface(), positions.size() > k ? positions[k] : -1);
}

// Turns the stored chain order into one position per unit, where unit 0 is the MCU. For "2 0" and
// a count of 2, the missing unit 1 is appended, making the order 2, 0, 1. The result is 1, 2, 0:
// unit 0 sits second, unit 1 last and unit 2 first.
juce::Array<int> ExternalControllerManager::getXTChainPositions (const juce::String& xtIndices, int xtCount)
{
    juce::StringArray tokens;
    tokens.addTokens (xtIndices, true);
    tokens.removeEmptyStrings();

    juce::Array<int> order;

    // Tokens that are not plain digits, units above the count and repeats are skipped, so a partly
    // unusable setting still contributes what it can.
    for (auto& token : tokens)
        if (token.containsOnly ("0123456789") && token.getIntValue() <= xtCount)
            order.addIfNotAlreadyThere (token.getIntValue());

    // Units the setting does not mention go to the end in ascending order. This way indexOf finds
    // each unit below and never returns -1.
    for (int unit = 0; unit <= xtCount; ++unit)
        order.addIfNotAlreadyThere (unit);

    juce::Array<int> positions;

    for (int unit = 0; unit <= xtCount; ++unit)
        positions.add (order.indexOf (unit));

    return positions;
}

void ExternalControllerManager::midiInOutDevicesChanged()
{
    JUCE_ASSERT_MESSAGE_THREAD
    forEachController ([] (ExternalController& c) { c.midiInOutDevicesChanged(); });
}

void ExternalControllerManager::updateDeviceStates()
{
    forEachController ([] (ExternalController& c) { c.updateDeviceState(); });
}

void ExternalControllerManager::updateParametersOfAll()
{
    forEachController ([] (ExternalController& c) { c.updateParameters(); });
}

// Asks for the instance without creating one, so a mere question does not bring the manager into
// being; with no manager the answer is false. A disabled controller does not count as using the
// device.
bool ExternalControllerManager::isMidiOutputUsedByController (const MidiOutputDevice* device)
{
    if (device == nullptr)
        return false;

    if (auto* ecm = getInstanceWithoutCreating())
        for (auto* c : ecm->controllers)
            if (c->getOutputDevice() == device && c->isEnabled())
                return true;

    return false;
}

//==============================================================================
juce::Colour ExternalControllerManager::getTrackColour (int trackIndex) const
{
    juce::Colour colour;
    auto channel = getChannelForTrackIndex (trackIndex);

    // The one colour variable is passed to the controllers in list order, so what it holds after
    // the last of them is the result. It stays at its default when the track has no channel.
    if (channel >= 0)
        for (auto* c : controllers)
            c->getTrackColour (channel, colour);

    return colour;
}

bool ExternalControllerManager::shouldTrackBeColoured (int trackIndex) const
{
    auto channel = getChannelForTrackIndex (trackIndex);

    if (channel >= 0)
        for (int i = controllers.size(); --i >= 0;)
            if (controllers.getUnchecked (i)->shouldTrackBeColoured (channel))
                return true;

    return false;
}

bool ExternalControllerManager::shouldPluginBeColoured (Selectable* object) const
{
    for (auto* c : controllers)
        if (c->shouldPluginBeColoured (object))
            return true;

    return false;
}

juce::Colour ExternalControllerManager::getSelectionColourFor (AudioFilter* filter) const
{
    juce::Array<ExternalController*> attached;

    if (filter == nullptr)
        return {};

    for (auto* c : controllers)
        if (c->shouldPluginBeColoured (filter))
            attached.add (c);

    return mixSelectionColours (attached);
}

// The first colour is taken as it is, and each later one is laid over the mix at 80% opacity, so
// the order matters and the last one dominates. An empty list gives the default, transparent
// colour.
juce::Colour ExternalControllerManager::mixSelectionColours (const juce::Array<ExternalController*>& showing)
{
    juce::Colour colour;

    for (int i = 0; i < showing.size(); ++i)
        colour = i == 0 ? showing[i]->getSelectionColour()
                        : colour.overlaidWith (showing[i]->getSelectionColour().withAlpha (0.8f));

    return colour;
}

// A controller counts if it is enabled, is showing its selection and has the channel in its bank.
// isTrackInSurfaceBank and getSurfaceColourForTrack both build on this list, so they agree on
// which tracks are covered.
juce::Array<ExternalController*> ExternalControllerManager::getControllersShowingTrack (int trackIndex) const
{
    juce::Array<ExternalController*> result;
    auto channel = getChannelForTrackIndex (trackIndex);

    if (channel < 0)
        return result;

    for (auto* c : controllers)
        if (c->isEnabled() && c->isShowingSelection() && c->isChannelInBank (channel))
            result.add (c);

    return result;
}

bool ExternalControllerManager::isTrackInSurfaceBank (int trackIndex) const
{
    return ! getControllersShowingTrack (trackIndex).isEmpty();
}

juce::Colour ExternalControllerManager::getSurfaceColourForTrack (int trackIndex) const
{
    return mixSelectionColours (getControllersShowingTrack (trackIndex));
}

// Gathers the mappings of the enabled custom surfaces into one list. The cast gives null for other
// kinds of surface and for a controller without one, so those are passed over.
juce::Array<CustomControlSurface::MappingRecord> ExternalControllerManager::getAllCustomMappings (int targetId) const
{
    juce::Array<CustomControlSurface::MappingRecord> records;

    for (auto* c : controllers)
        if (auto* custom = dynamic_cast<CustomControlSurface*> (c->getSurface()))
            if (c->isEnabled())
                custom->addMappingsForAction (targetId, records);

    return records;
}

bool ExternalControllerManager::selectionContainsFilter (const SelectableList& selection)
{
    return std::any_of (selection.begin(), selection.end(),
                        [] (Selectable* s) { return dynamic_cast<AudioFilter*> (s) != nullptr; });
}

//==============================================================================
void ExternalControllerManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The change message does not say what changed in the transport, so the play and record states
    // are both sent each time.
    if (source == currentTransport && currentTransport != nullptr)
    {
        playStateChanged (currentTransport->isPlaying());
        recordStateChanged (currentTransport->isRecording());
        return;
    }

    auto* selection = currentSelectionManager.get();

    if (selection == nullptr || source != selection)
        return;

    auto& sm = *selection;

    // A lone selected plugin is reported as a selection change and leaves the fader banks where
    // they are.
    if (sm.getNumObjectsSelected() == 1 && dynamic_cast<AudioFilter*> (sm.getSelectedObject (0)) != nullptr)
    {
        forEachController ([] (ExternalController& c) { c.selectionChanged(); });
        return;
    }

    if (auto* track = sm.getFirstItemOfType<Track>())
    {
        auto channel = getChannelForTrack (track);

        if (channel < 0)
            return;

        forEachController ([channel] (ExternalController& c)
        {
            // Asks for a shift equal to the distance from the start of the bank to the track: with
            // a start of 8 and the track on channel 11, that is 3. A bank that already starts at
            // the channel is left alone.
            if (c.getSurface()->followsTrackSelection && c.getChannelStart() != channel)
                c.changeFaderBank (channel - c.getChannelStart(), false);
        });
    }
}

} // namespace fervaline_engine
