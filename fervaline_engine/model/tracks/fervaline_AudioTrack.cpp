/*
 * Runs a track that holds audio and MIDI clips: its inputs, output queries, switches, freezing,
 * ghost tracks and guide notes. The tree node holds the lasting choices, and the device pointers
 * and ghost list are derived from its texts; valueTreePropertyChanged rebuilds them when a text
 * changes, undo included. Links to other tracks are stored as ids, so they can be resolved only
 * once those tracks exist, which connectTracksAfterLoading does for a whole Edit. Solo, naming and
 * length queries follow the output to the track it feeds, or look back at the tracks that feed
 * this one.
 */
#include "fervaline_AudioTrack.h"
#include "fervaline_AudioTrackNumbers.h"
#include "fervaline_MuteSoloStateFlags.h"
#include "fervaline_FolderTrack.h"
#include "fervaline_TrackOutput.h"
#include "../edit/fervaline_Edit.h"
#include "../clips/fervaline_MidiClip.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../plugins/fervaline_AuxSendFilter.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../playback/audionodes/fervaline_LiveMidiInjectingAudioNode.h"
#include "../../playback/devices/fervaline_DeviceManager.h"
#include "../../playback/devices/fervaline_MidiOutputDevice.h"
#include "../../playback/devices/fervaline_WaveInputDevice.h"
#include "../../playback/devices/fervaline_InputDeviceInstance.h"
#include "../../playback/devices/fervaline_VirtualMidiInputDevice.h"
#include "../../midi/fervaline_MidiProgramManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

/** Sends all-notes-off on every channel once, after MIDI clips were muted in one message-thread
    turn, so that no note is left hanging. */
struct AudioTrack::TrackMuter  : private juce::AsyncUpdater
{
    // Creating the object is the request: the callback comes later on the message thread, so clips
    // muted meanwhile share it.
    explicit TrackMuter (AudioTrack& t) : track (t)     { triggerAsyncUpdate(); }
    // A callback still pending must not reach a deleted object.
    ~TrackMuter() override                              { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        // Controller 123 is MIDI's all-notes-off, which acts on one channel, so it is sent on all
        // sixteen.
        for (int channel = 1; channel <= 16; ++channel)
            track.injectLiveMidiMessage (juce::MidiMessage::controllerEvent (channel, 123, 0));

        auto self = std::move (track.trackMuter);   // deleted on return; a later mute makes a new one
    }

    AudioTrack& track;
};

static const juce::Identifier& getSlotProperty (int slot)
{
    // The table has four entries and is indexed unchecked: maxNumInputSlots must not exceed four,
    // and callers pass a slot below it.
    static const juce::Identifier* const ids[] = { &IDs::inputDevice, &IDs::inputDevice1,
                                                   &IDs::inputDevice2, &IDs::inputDevice3 };
    return *ids[slot];
}

juce::Identifier AudioTrack::getInputPropertyName (int slot)
{
    if (juce::isPositiveAndBelow (slot, maxNumInputSlots))
        return getSlotProperty (slot);

    // The first slot's property has no number; a slot out of range, such as 7, still gets a name,
    // "inputDevice7".
    return "inputDevice" + juce::String (slot);
}

static bool isMidiOrStepClip (TrackItem::Type t)    { return t == TrackItem::Type::midi || t == TrackItem::Type::step; }

//==============================================================================
AudioTrack::AudioTrack (Edit& e, const juce::ValueTree& v)
    : ClipTrack (e, v, audioTrackKind, 50.0, 13.0, 2000.0)
{
    // These values have no undo manager, so assigning to one of them is not an undo step. Where
    // undo is wanted, as for ghost tracks, the manager is passed with the write.
    soloed.referTo (state, IDs::solo, nullptr, false);
    soloIsolated.referTo (state, IDs::soloIsolate, nullptr, false);
    muted.referTo (state, IDs::mute, nullptr, false);
    frozen.referTo (state, IDs::frozen, nullptr, false);
    frozenIndividually.referTo (state, IDs::frozenIndividually, nullptr, false);
    ghostTracks.referTo (state, IDs::ghostTracks, nullptr);
    maxInputs.referTo (state, IDs::maxInputs, nullptr, 1);
    compGroup.referTo (state, IDs::compGroup, nullptr, -1);
    midiVProp.referTo (state, IDs::midiVProp, nullptr, 0.0);
    midiVOffset.referTo (state, IDs::midiVOffset, nullptr, 0.0);

    for (int i = 0; i < maxNumInputSlots; ++i)
        inputSlotTexts[i].referTo (state, getSlotProperty (i), nullptr);

    auto idText = itemID.toString();
    // The endings " A" and " M" are the marks that connectTrackInputs looks for in a slot's text.
    // Edits store such texts, so the endings must stay in step with that method and with existing
    // files.
    waveInputDevice = std::make_unique<WaveInputDevice> (idText + " A", TRANS ("Track Wave Input"),
                                                         InputDevice::trackWaveDevice);
    midiInputDevice = std::make_unique<VirtualMidiInputDevice> (idText + " M", InputDevice::trackMidiDevice, this);
    output = std::make_unique<TrackOutput> (*this);

    // A node without these properties gives 0.0 for both. A proportion of 0.0 is below the minimum
    // of 0.1, so a new track gets its range from the user's setting here.
    auto offset = midiVOffset.get(), proportion = midiVProp.get();

    // A stored NaN passes every comparison, so it is tested for by name.
    if (! std::isfinite (offset) || ! std::isfinite (proportion)
         || offset < 0.0 || offset > 0.99 || proportion < 0.1 || proportion > 1.0)
        resetMidiEditorRange();
}

AudioTrack::~AudioTrack()
{
    // Listeners hear first, while the inputs, the output and the other members still exist.
    notifyListenersOfDeletion();

    // The input devices are destroyed with this track, so playback that may use them is released
    // first.
    if (waveInputDevice->isEnabled() || midiInputDevice->isEnabled())
        edit.getTransport().freePlaybackContext();

    // Every slot that holds one of this track's inputs lets go (held weakly, but the texts too).
    // A closing Edit skips it: its tracks go all together.
    if (! edit.isLoading())
        edit.forEachTrack ([this] (Track& t)
        {
            if (auto* at = dynamic_cast<AudioTrack*> (&t))
                if (at != this)
                {
                    at->clearSlotsHolding (waveInputDevice.get(), nullptr);
                    at->clearSlotsHolding (midiInputDevice.get(), nullptr);
                }

            return true;
        });

    // The muter refers back to this track; resetting it cancels its callback before the rest is
    // taken apart.
    trackMuter.reset();
    freezeUpdater.reset();
    ghostTrackList.clear();
    output.reset();
}

void AudioTrack::connectTracksAfterLoading (Edit& e)
{
    auto tracks = collectAudioTracks (e);

    // The output destinations of all tracks are resolved before the first track connects its
    // inputs or looks up its ghosts.
    for (auto* t : tracks)
        t->getOutput().resolveDestinationAfterLoading();

    for (auto* t : tracks)
    {
        t->connectTrackInputs();
        t->updateGhostTracks();
    }
}

//==============================================================================
void AudioTrack::initialise()
{
    FERVALINE_CRASH_TRACER
    ClipTrack::initialise();

    output->initialise();
    // This must run before connectTrackInputs: it empties all the slots and fills those that name
    // a hardware device, and the second step adds those that name a track. The other way round,
    // the track inputs would be wiped.
    readInputSlotsFromDevices();

    // During a load the tracks named may not exist yet; connectTracksAfterLoading makes this call
    // later.
    if (! edit.isLoading())
        connectTrackInputs();

    updateGhostTracks();
    updateInputDeviceAliases();
    startFreezeUpdater();

    // A freeze whose file has gone (another machine, a cleaned temporary folder) cannot play.
    if (frozenIndividually.get()
         && ! edit.getTempDirectory (false).getChildFile ("trackFreeze_" + itemID.toFileNameString() + ".freeze").existsAsFile())
        setFrozen (false, individualFreeze);
}

// Finds each slot's device by its stored name. Wave inputs are searched before MIDI inputs and the
// search stops at the first match, so a wave input wins when two devices share a name. Texts are
// read here, not changed.
void AudioTrack::readInputSlotsFromDevices()
{
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    for (int i = 0; i < maxNumInputSlots; ++i)
    {
        auto text = inputSlotTexts[i].get();
        inputSlots[i] = nullptr;

        if (text.isEmpty() || dm == nullptr)
            continue;

        // A device that is not there now (unplugged, another machine, an Edit opened without
        // devices) keeps its name in the slot, so that saving does not lose the choice.
        for (int d = 0; d < dm->getNumWaveInputDevices() && inputSlots[i] == nullptr; ++d)
            if (dm->getWaveInputDevice (d)->getName() == text)
                inputSlots[i] = dm->getWaveInputDevice (d);

        for (int d = 0; d < dm->getNumMidiInputDevices() && inputSlots[i] == nullptr; ++d)
            if (dm->getMidiInputDevice (d)->getName() == text)
                inputSlots[i] = dm->getMidiInputDevice (d);
    }
}

void AudioTrack::connectTrackInputs()
{
    // Listed only when a slot names another track: a load calls this for every track.
    juce::Array<AudioTrack*> tracks;

    for (int i = 0; i < maxNumInputSlots; ++i)
    {
        auto text = inputSlotTexts[i].get();

        if (text.isEmpty())
            continue;

        // "1234 M" gives m = "1234" and an empty a. An ordinary device name can contain a mark
        // too: "USB Audio" gives a = "USB", which does no harm unless a track's id has that text,
        // as the ids are compared whole.
        auto a = text.contains (" A") ? text.upToFirstOccurrenceOf (" A", false, false) : juce::String();
        auto m = text.contains (" M") ? text.upToFirstOccurrenceOf (" M", false, false) : juce::String();

        if (a.isEmpty() && m.isEmpty())
            continue;

        if (tracks.isEmpty())
            tracks = collectAudioTracks (edit);

        for (auto* t : tracks)
        {
            auto idText = t->itemID.toString();

            if (a.isNotEmpty() && idText == a)
            {
                // A track's own input is switched on when a slot is found to use it. The
                // destructor and detachFromOtherTracks read that state to tell whether playback
                // has to be released.
                t->waveInputDevice->setEnabled (true);
                inputSlots[i] = t->waveInputDevice.get();
            }
            else if (m.isNotEmpty() && idText == m)
            {
                t->midiInputDevice->setEnabled (true);
                inputSlots[i] = t->midiInputDevice.get();
            }
            else
            {
                continue;
            }

            inputSlotTexts[i].setValue (text, nullptr);
        }
    }
}

InputDevice* AudioTrack::getInputDevice (int slot) const
{
    return juce::isPositiveAndBelow (slot, maxNumInputSlots) ? inputSlots[slot].get() : nullptr;
}

// The text can name a device while getInputDevice returns null, for instance when the device is
// unplugged.
juce::String AudioTrack::getInputSlotText (int slot) const
{
    return juce::isPositiveAndBelow (slot, maxNumInputSlots) ? inputSlotTexts[slot].get() : juce::String();
}

bool AudioTrack::canChangeInput (InputDevice* device) const
{
    // A device without a current instance may be changed. The message is shown here, so callers
    // need only stop when they get false.
    if (auto* instance = edit.getCurrentInstanceForInputDevice (device))
    {
        if (instance->isRecording())
        {
            GlobalFunctions::showBubbleMessage (TRANS ("Can't change tracks whilst recording is active"));
            return false;
        }
    }

    return true;
}

void AudioTrack::detachFromOtherTracks()
{
    auto& um = edit.getUndoManager();
    auto audioTracks = collectAudioTracks (edit);

    // Both the ghost entries and the slots are removed with the undo manager. Undo then writes the
    // texts back, and the change callback finds the tracks and devices again.
    for (auto* at : audioTracks)
        at->setTrackToGhost (this, false, &um);

    juce::Array<InputDevice*> enabledInputs;

    if (getWaveInputDevice().isEnabled())  enabledInputs.add (&getWaveInputDevice());
    if (getMidiInputDevice().isEnabled())  enabledInputs.add (&getMidiInputDevice());

    // Playback is interrupted only if one of this track's inputs is in use.
    if (enabledInputs.isEmpty())
        return;

    edit.getTransport().freePlaybackContext();

    for (auto* at : audioTracks)
        if (at != this)
            for (auto* device : enabledInputs)
                at->removeInputDeviceFromSlots (device, &um);
}

void AudioTrack::removeInputDeviceFromSlots (InputDevice* device, juce::UndoManager* um)
{
    // Unlike clearSlotsHolding, which the destructor calls directly, this refuses while the device
    // is recording.
    if (canChangeInput (device))
        clearSlotsHolding (device, um);
}

void AudioTrack::setInputDevice (InputDevice* device, int slot)
{
    if (! juce::isPositiveAndBelow (slot, maxNumInputSlots))
        return;

    // A device feeds one slot at a time, so it is first taken out of the slots in use on every
    // audio track, this one included. The inner call passes null and therefore does not search
    // again.
    if (device != nullptr)
        for (auto* at : collectAudioTracks (edit))
            for (int j = 0; j < juce::jmin (maxNumInputSlots, at->maxInputs.get()); ++j)
                if (at->inputSlots[j] == device)
                    at->setInputDevice (nullptr, j);

    // The text first: its change makes the slots look their devices up again by name.
    if (device == nullptr)
        state.removeProperty (getSlotProperty (slot), nullptr);
    else
        state.setProperty (getSlotProperty (slot), device->isTrackDevice() ? device->getDeviceID() : device->getName(), nullptr);

    // Set after the text, because the callback has just rebuilt all the slots. Track devices are
    // stored by id, which a new track name leaves alone; others by name, which is how
    // readInputSlotsFromDevices finds them.
    inputSlots[slot] = device;
}

void AudioTrack::clearInputDevices()
{
    for (int i = maxNumInputSlots; --i >= 0;)
        setInputDevice (nullptr, i);
}

void AudioTrack::setMaxNumOfInputs (int n)
{
    // One slot whose device is recording blocks the change for the whole track. Lowering the
    // number leaves the higher slots' devices and texts as they are.
    for (int i = maxNumInputSlots; --i >= 0;)
        if (! canChangeInput (inputSlots[i].get()))
            return;

    if (n != maxInputs.get())
        maxInputs = n;
}

void AudioTrack::clearSlotsHolding (InputDevice* device, juce::UndoManager* um)
{
    if (device == nullptr)
        return;

    for (int i = maxNumInputSlots; --i >= 0;)
    {
        if (inputSlots[i] == device)
        {
            // Removing the property calls back into relinkInputSlots, which rebuilds every slot
            // from its text. If slots 0 and 2 hold the device, clearing 2 may find it again for 0,
            // whose text still stands; the loop then reaches 0 and clears that too.
            inputSlots[i] = nullptr;
            state.removeProperty (getSlotProperty (i), um);
        }
    }
}

void AudioTrack::relinkInputSlots()
{
    // A slot text written back by undo names a device again, or another track's input. The
    // cached texts may not have heard of the change yet.
    for (auto& text : inputSlotTexts)
        text.forceUpdateOfCachedValue();

    readInputSlotsFromDevices();

    if (! edit.isLoading())
        connectTrackInputs();
}

//==============================================================================
juce::String AudioTrack::getName()
{
    // An empty stored name means a numbered default, so the name shown follows the track's number.
    auto n = Track::getName();

    if (n.isEmpty())
        return TRANS ("Track") + " " + juce::String (getAudioTrackNumber());

    return n;
}

juce::String AudioTrack::getDescription()
{
    return TRANS ("Track") + " - \"" + getName() + "\"";
}

void AudioTrack::updateDefaultName()
{
    auto stored = Track::getName();

    if (stored.startsWithIgnoreCase ("Track ") || stored.startsWithIgnoreCase (TRANS ("Track") + " "))
    {
        // A stored "Track 12" is taken for a default and cleared, so that getName numbers the
        // track afresh; "Track 12b" is the user's own and stays.
        if (stored.substring (6).trim().containsOnly ("0123456789"))
        {
            clearName();
            markChanged();
        }
    }

    // Done even when the stored name stays, because the number in a default name may have changed.
    updateInputDeviceAliases();
}

void AudioTrack::updateInputDeviceAliases()
{
    auto name = getName();
    waveInputDevice->setAlias (name);
    midiInputDevice->setAlias (name);
}

void AudioTrack::flushPluginStateToValueTree()
{
    ClipTrack::flushPluginStateToValueTree();
    output->refreshDestinationText();
}

bool AudioTrack::isSidechainSource() const
{
    // The link is kept by the filter that receives the sidechain, so all the Edit's filters have
    // to be asked.
    for (auto* f : edit.getAllFilters (false))
        if (f->getSidechainSource() == itemID)
            return true;

    return false;
}

bool AudioTrack::canContainPlugin (const AudioFilter* f) const
{
    if (f == nullptr)
        return true;

    auto type = f->getPluginType();

    if (type == "vca")
        return false;

    // A track holds at most one freeze point. One that is already on this track passes, so it can
    // be moved within the track.
    if (type == "freezePoint" && edit.findTrackFor (f) != this)
        for (auto* p : getPluginList().getFilters())
            if (p->getPluginType() == "freezePoint")
                return false;

    return true;
}

int AudioTrack::getAudioTrackNumber() const
{
    return edit.getAudioTrackNumbers().find (*this);
}

//==============================================================================
bool AudioTrack::isMuted (bool includeParents) const
{
    return isSetHereOrInParentFolder (muted.get(), includeParents, &Track::isMuted);
}

bool AudioTrack::isSoloOrIsolate (bool setHere, bool includeParents, bool (Track::*query) (bool) const) const
{
    // The switch here decides first, then the parents. In a folder that is no submix, the folder's
    // answer is final and the output is not looked at. The query is passed as a method pointer so
    // that solo and isolate share this walk, and it is asked with true, so the walk goes on
    // upwards.
    if (setHere)
        return true;

    if (! includeParents)
        return false;

    // Inside a submix, or at the top, the track follows the track it feeds.
    if (! isPartOfSubmix())
        if (const Track* folder = getParentFolderTrack())
            return (folder->*query) (true);

    if (const Track* destination = output->getDestinationTrack())
        return (destination->*query) (true);

    return false;
}

bool AudioTrack::isSolo (bool includeParents) const
{
    return isSoloOrIsolate (soloed.get(), includeParents, &Track::isSolo);
}

bool AudioTrack::isSoloIsolate (bool includeParents) const
{
    return isSoloOrIsolate (soloIsolated.get(), includeParents, &Track::isSoloIsolate);
}

void AudioTrack::setMute (bool b)           { if (muted.get() != b) muted = b; }
void AudioTrack::setSolo (bool b)           { if (soloed.get() != b) soloed = b; }
void AudioTrack::setSoloIsolate (bool b)    { if (soloIsolated.get() != b) soloIsolated = b; }

bool AudioTrack::shouldBeAudible (bool anyTrackSoloed) const
{
    if (anyTrackSoloed)
    {
        // A soloed track that feeds this one has to be heard through it, so this answer comes
        // before the mute test at the end.
        if (isAnyInputTrackSoloed())
            return true;

        // Inside a submix the solo switches of the submix do not reach isSolo (its own node
        // applies them), but a soloed submix has to play what is inside it.
        if (! isSolo (true) && ! isSoloIsolate (true) && ! isInsideSoloedSubmix())
            return false;
    }

    // Otherwise mute wins over solo: a track that is both soloed and muted is silent.
    return ! isMuted (true);
}

int AudioTrack::getMuteSoloStateFlags() const
{
    return fervaline_engine::getMuteSoloStateFlags (*this);
}

juce::Array<AudioTrack*> AudioTrack::getInputTracks() const
{
    juce::Array<AudioTrack*> result;

    for (auto* t : collectAudioTracks (edit))
        if (t != this && t->getOutput().feedsInto (this))
            result.add (t);

    return result;
}

bool AudioTrack::isAnyInputTrackSoloed() const
{
    for (auto* t : getInputTracks())
        if (t->isSolo (true))
            return true;

    return false;
}

double AudioTrack::getLengthIncludingInputTracks() const
{
    double length = 0.0;

    for (auto* c : getClips())
        length = juce::jmax (length, c->getEnd());

    // Tracks that feed this one directly are asked for their own full length, and so on back along
    // the chain. With clips ending at 10 s here and at 14 s on a feeding track, the result is 14.
    // The routing must hold no circle, or the recursion would not end.
    for (auto* t : collectAudioTracks (edit))
        if (t->getOutput().getDestinationTrack() == this)
            length = juce::jmax (length, t->getLengthIncludingInputTracks());

    return length;
}

//==============================================================================
bool AudioTrack::isFrozen (int freezeType) const
{
    switch (freezeType)
    {
        case groupFreeze:       return frozen.get();
        case individualFreeze:  return frozenIndividually.get();
        // A type that is neither of the two asks whether the track is frozen in either way.
        default:                return frozen.get() || frozenIndividually.get();
    }
}

void AudioTrack::setFrozen (bool b, int freezeType)
{
    auto& flag = freezeType == individualFreeze ? frozenIndividually : frozen;

    if (flag.get() == b)
        return;

    // Group freezes stay as stored during a load. Individual ones may change, which lets
    // initialise drop a freeze whose file is gone.
    if (freezeType != individualFreeze && edit.isLoading())
        return;

    // Only freezing is refused; a frozen track that feeds another can still be unfrozen.
    if (b && output->getDestinationTrack() != nullptr)
    {
        GlobalFunctions::showBubbleMessage (TRANS ("Tracks which output to another track can't themselves be frozen; "
                                                   "instead, you should freeze the track they input into."));
        return;
    }

    // The write comes back through valueTreePropertyChanged, which marks the track changed and,
    // for an individual freeze, calls freezeStateChanged.
    flag = b;
}

//==============================================================================
AuxSendFilter* AudioTrack::getAuxSendPlugin (int bus) const
{
    for (auto* p : getPluginList().getFilters())
        if (auto* send = dynamic_cast<AuxSendFilter*> (p))
            if (bus < 0 || send->getBusNumber() == bus)
                return send;

    return nullptr;
}

bool AudioTrack::isAudioAudible() const
{
    if (! output->reachesAudioDevice())
        return false;

    // One plugin that takes no audio input, wherever it stands in the list, is enough to stop the
    // clips' sound.
    for (auto* p : getPluginList().getFilters())
        if (! p->takesAudioInput())
            return false;

    return true;
}

bool AudioTrack::canPlayMidi() const
{
    if (output->reachesMidiDevice())
        return true;

    auto anyTakesMidi = [] (const AudioFilterList& list)
    {
        for (auto* p : list.getFilters())
            if (p->takesMidiInput())
                return true;

        return false;
    };

    // A plugin that takes MIDI turns it into sound for this purpose, so what counts from here on
    // is whether audio reaches a device.
    if (anyTakesMidi (getPluginList()))
        return output->reachesAudioDevice();

    // In a submix the folder's plugins process this track too, so a synthesiser there can play its
    // MIDI.
    if (isPartOfSubmix())
        if (auto* folder = getParentFolderTrack())
            if (anyTakesMidi (folder->getPluginList()))
                return output->reachesAudioDevice();

    return false;
}

juce::String AudioTrack::getOutputWarning() const
{
    // Asked at every layout of the track's row: the clips are walked only as far as a kind of
    // clip that could go unheard needs it.
    const bool midiHeard = canPlayMidi();
    const bool audioHeard = isAudioAudible();

    if (midiHeard && audioHeard)
        return {};

    bool hasMidi = false, hasWave = false;

    for (auto* c : getClips())
    {
        hasMidi = hasMidi || isMidiOrStepClip (c->type);
        hasWave = hasWave || c->type == TrackItem::Type::wave;

        // Stops once both kinds are settled, each being either heard anyway or already found. If
        // MIDI is heard and audio is not, the first wave clip ends the walk.
        if ((midiHeard || hasMidi) && (audioHeard || hasWave))
            break;
    }

    auto destinationHint = [] { return TRANS ("To change a track's destination, select the track and use its destination list."); };

    // The MIDI warning comes first when both kinds go unheard; one text is returned at a time.
    if (hasMidi && ! midiHeard)
        return TRANS ("This track contains MIDI-generating clips which may be inaudible as it doesn't output "
                      "to a MIDI device or a plugin synthesiser.") + "\n\n" + destinationHint();

    if (! hasWave || audioHeard)
        return {};

    // The output is fine, so audioHeard can be false only because a plugin takes no audio input.
    if (output->reachesAudioDevice())
        return TRANS ("This track contains wave clips which may be inaudible as the audio will be blocked "
                      "by some of the track's filters.");

    return TRANS ("This track contains wave clips which may be inaudible as it doesn't output to an audio device.")
            + "\n\n" + destinationHint();
}

//==============================================================================
juce::StringArray AudioTrack::splitGhostTrackText (const juce::String& text)
{
    juce::StringArray entries;
    // Both separators are read, while setTrackToGhost writes "|". "12;15||18" gives three entries,
    // as the empty one is dropped.
    entries.addTokens (text, ";|", {});
    entries.removeEmptyStrings();
    return entries;
}

void AudioTrack::updateGhostTracks()
{
    ghostTracks.forceUpdateOfCachedValue();     // undo may write the node before the cached text hears
    // The list is rebuilt from the text. An id that matches no audio track is left out of the list
    // but stays in the text, so a later call can still find it.
    ghostTrackList.clear();

    for (auto& entry : splitGhostTrackText (ghostTracks.get()))
        if (auto* t = dynamic_cast<AudioTrack*> (edit.findTrackForID (ProjectItemID (entry))))
            ghostTrackList.add (t);

    markChanged();
}

juce::Array<AudioTrack*> AudioTrack::getGhostTracks() const
{
    juce::Array<AudioTrack*> result;

    // Entries that no longer lead to an audio track are skipped, so the result holds no null.
    for (auto& t : ghostTrackList)
        if (auto* at = dynamic_cast<AudioTrack*> (t.get()))
            result.add (at);

    return result;
}

void AudioTrack::setTrackToGhost (AudioTrack* other, bool shouldBeGhost, juce::UndoManager* um)
{
    if (other == nullptr)
        return;

    auto entries = splitGhostTrackText (ghostTracks.get());
    auto idText = other->itemID.toString();
    auto index = entries.indexOf (idText);

    if (shouldBeGhost && index < 0)
        entries.add (idText);
    else if (! shouldBeGhost && index >= 0)
        entries.remove (index);

    auto text = entries.joinIntoString ("|");

    // Nothing is written when the text stays the same, so asking for a state that already holds
    // adds no undo step. A write leads back to updateGhostTracks through the change callback.
    if (text != ghostTracks.get())
        ghostTracks.setValue (text, um);
}

//==============================================================================
void AudioTrack::resetMidiEditorRange()
{
    auto octaves = (int) GlobalFunctions::getUserSetting (SettingKeys::midiEditorOctaves);
    auto notes = octaves * 12;

    if (notes <= 0)
        notes = 1;

    // Five octaves are 60 notes: proportion 0.46875 and offset 0.265625, which centres the view.
    // Eleven octaves would be 132 notes, more than MIDI has, and become 128 with offset 0.
    if (notes != 128 && notes >= 125)
        notes = 128;

    auto proportion = notes / 128.0;
    auto offset = (1.0 - proportion) * 0.5;

    if (midiVProp.get() != proportion)
        midiVProp = proportion;

    if (midiVOffset.get() != offset)
        midiVOffset = offset;
}

void AudioTrack::setMidiVerticalPos (double proportion, double offset)
{
    auto p = juce::jlimit (0.0, 1.0, proportion);
    // The offset is limited by the proportion, so that the view ends within the range: proportion
    // 0.5 with offset 0.8 gives offset 0.5.
    auto o = juce::jlimit (0.0, 1.0 - p, offset);

    if (midiVOffset.get() != o)
        midiVOffset = o;

    auto newProportion = p < 0.1 ? 0.1 : juce::jmin (p, 1.0 - o);

    if (midiVProp.get() != newProportion)
        midiVProp = newProportion;
}

bool AudioTrack::mergeInMidiSequence (double time, const juce::MidiMessageSequence& sequence,
                                      MidiClip* clip, bool keepChannels)
{
    // A copy, since the shift by time must not reach the caller's sequence.
    juce::MidiMessageSequence events (sequence);
    events.updateMatchedPairs();
    events.addTimeToMessages (time);

    auto first = events.getNumEvents() > 0 ? events.getEventTime (0) : 0.0;
    auto last = events.getNumEvents() > 0 ? events.getEventTime (events.getNumEvents() - 1) : 0.0;

    if (clip == nullptr)
    {
        // Without a given clip, the first MIDI clip in the list that overlaps the events is used.
        // Touching at an edge is not enough, and with no such clip nothing is merged and the
        // caller gets false.
        for (auto* c : getClips())
        {
            if (c->getStart() < last && c->getEnd() > first)
                if (auto* mc = dynamic_cast<MidiClip*> (c))
                {
                    clip = mc;
                    break;
                }
        }

        if (clip == nullptr)
            return false;
    }

    // The clip grows to hold the events, with 0.1 s to spare. A clip from 4 s to 8 s that gets
    // events from 3 s to 9 s is extended to 2.9 s and 9.1 s; the start is kept from going below
    // zero.
    if (clip->getStart() > first)
        clip->extendStart (juce::jmax (0.0, first - 0.1));

    if (last > clip->getEnd())
        clip->setEnd (last + 0.1, true);

    clip->mergeInMidiSequence (events, keepChannels);
    return true;
}

void AudioTrack::injectLiveMidiMessage (const juce::MidiMessage& message)
{
    // Without a running graph nothing sounds: the user interface hears of it instead.
    if (! LiveMidiInjectingAudioNode::injectMessage (*this, message))
        edit.callListeners (0, this);
}

//==============================================================================
void AudioTrack::startGuideNote (int note, int channel, int velocity)
{
    // A note that already sounds is not started twice. It is recorded before it is sent, so that
    // turnOffGuideNotes can end it.
    if (heldGuideNotes.contains (note))
        return;

    heldGuideNotes.add (note);
    injectLiveMidiMessage (juce::MidiMessage::noteOn (channel, note, (juce::uint8) juce::jlimit (0, 127, velocity)));
}

void AudioTrack::playGuideNote (int note, int channel, int velocity, Clip*, bool force)
{
    // The previous notes end first, even if no new one follows, so a negative note simply silences
    // the guide. force overrides the user's setting.
    turnOffGuideNotes (channel);

    if (note < 0 || ! (force || GlobalFunctions::getPlayMidiGuideNotes()))
        return;

    startGuideNote (juce::jmin (127, note), channel, velocity);
}

void AudioTrack::playGuideNotes (const juce::Array<int>& notes, int channel, const juce::Array<int>& velocities, Clip*)
{
    turnOffGuideNotes (channel);

    if (notes.size() < 1 || notes.size() > 7 || ! GlobalFunctions::getPlayMidiGuideNotes())
        return;

    // Notes of 127 and 130 both become 127 and are started once. A velocity list shorter than the
    // notes reads as 0 beyond its end, as JUCE arrays do.
    for (int i = 0; i < notes.size(); ++i)
        startGuideNote (juce::jlimit (0, 127, notes.getUnchecked (i)), channel, velocities[i]);
}

// The list keeps note numbers without their channel, so the channel passed must be the one they
// were started on.
void AudioTrack::turnOffGuideNotes (int channel)
{
    for (int i = heldGuideNotes.size(); --i >= 0;)
        injectLiveMidiMessage (juce::MidiMessage::noteOff (channel, heldGuideNotes.getUnchecked (i), (juce::uint8) 0));

    heldGuideNotes.clear();
}

//==============================================================================
MidiOutputDevice* AudioTrack::findMidiOutputDevice() const
{
    // Null without a device manager, when no device has the stored name, or when the one found is
    // no MIDI output; callers then use their defaults.
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        return dynamic_cast<MidiOutputDevice*> (dm->findOutputDeviceWithName (output->getStoredName()));

    return nullptr;
}

// Asks from the nearest source to the most general: this track's plugins, the track it feeds, the
// master plugins, the MIDI device and last the standard names. The bank and program lookups below
// go the same way.
juce::String AudioTrack::getNameForMidiNote (int note, int channel) const
{
    juce::String name;

    for (auto* p : getPluginList().getFilters())
        if (p->getNameForMidiNote (note, channel, name))
            return name;

    // The destination's answer is final, as it goes through the master plugins and devices itself.
    if (auto* d = output->getDestinationTrack())
        return d->getNameForMidiNote (note, channel);

    for (auto* p : edit.getMasterPluginList().getFilters())
        if (p->getNameForMidiNote (note, channel, name))
            return name;

    if (auto* midiOut = dynamic_cast<MidiOutputDevice*> (output->getOutputDevice (true)))
        return midiOut->getNameForMidiNote (note, channel);

    // Channels count from 1, and General MIDI keeps channel 10 for percussion, where a note stands
    // for an instrument and not a pitch.
    if (channel == 10)
        return MidiProgramManager::getGeneralMidiPercussionName (note);

    return MidiOutputDevice::getNoteName (note);
}

juce::String AudioTrack::getNameForMidiBank (int bank) const
{
    juce::String name;

    for (auto* p : getPluginList().getFilters())
        if (p->getBankNameForMidi (bank, name))
            return name;

    if (auto* d = output->getDestinationTrack())
        return d->getNameForMidiBank (bank);

    for (auto* p : edit.getMasterPluginList().getFilters())
        if (p->getBankNameForMidi (bank, name))
            return name;

    if (auto* midiOut = findMidiOutputDevice())
        return midiOut->getBankName (bank);

    return MidiProgramManager::getInstance()->getBankName (0, bank);
}

int AudioTrack::getMidiBankID (int bank) const
{
    if (auto* d = output->getDestinationTrack(); d != nullptr && d != this)
        return d->getMidiBankID (bank);

    // Only a program set with an index above 0 translates the bank; otherwise the number is
    // returned as it came.
    if (auto* midiOut = findMidiOutputDevice())
        if (auto setIndex = midiOut->getProgramSetIndex(); setIndex > 0)
            return MidiProgramManager::getInstance()->getBankNumber (setIndex, bank);

    return bank;
}

juce::String AudioTrack::getNameForMidiProgram (int program, int bank) const
{
    juce::String name;

    for (auto* p : getPluginList().getFilters())
        if (p->getProgramNameForMidi (program, bank, name))
            return name;

    if (auto* d = output->getDestinationTrack())
        return d->getNameForMidiProgram (program, bank);

    for (auto* p : edit.getMasterPluginList().getFilters())
        if (p->getProgramNameForMidi (program, bank, name))
            return name;

    if (auto* midiOut = findMidiOutputDevice())
        return midiOut->getProgramName (program, bank);

    return MidiProgramManager::getGeneralMidiProgramName (program);
}

bool AudioTrack::areMidiPatchesZeroBased() const
{
    // The track that is fed decides, then the MIDI device; without either, the answer is false.
    if (auto* d = output->getDestinationTrack())
        return d->areMidiPatchesZeroBased();

    if (auto* midiOut = findMidiOutputDevice())
        return midiOut->areProgramsZeroBased();

    return false;
}

//==============================================================================
void AudioTrack::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (v == state)
    {
        if (id == IDs::ghostTracks)
        {
            updateGhostTracks();
        }
        else if (id == IDs::compGroup || id == IDs::frozen)
        {
            markChanged();
        }
        else if (id == IDs::frozenIndividually)
        {
            markChanged();
            // Read from the node itself, since the cached value may not have heard of the change
            // yet.
            freezeStateChanged ((bool) v.getProperty (id));
        }
        else if (id == IDs::name)
        {
            updateInputDeviceAliases();
        }
        else
        {
            // A change to one slot's text relinks all of them, which is also how undo brings a
            // device back.
            for (int i = 0; i < maxNumInputSlots; ++i)
                if (id == getSlotProperty (i))
                    relinkInputSlots();
        }
    }
    else if (v.hasType (IDs::CLIP) && v.getParent() == state)
    {
        // Muting a clip starts the muter and unmuting does not. While one is waiting, further
        // clips muted in the same turn add no second.
        if (id == IDs::mute && trackMuter == nullptr && static_cast<bool> (v[IDs::mute])
             && TrackItem::stringToType (v[IDs::type].toString()) == TrackItem::Type::midi)
            trackMuter = std::make_unique<TrackMuter> (*this);
    }

    // The base class hears of every change, including those handled above.
    ClipTrack::valueTreePropertyChanged (v, id);
}

} // namespace fervaline_engine
