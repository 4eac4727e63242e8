/*
 * Keeps one track's choice of output in the Edit's tree and turns it into the id of a destination
 * track. Setters only write the DEVICE properties, through writeDestination; the listener hears
 * the change and calls updateDestination, which sets destTrackID, so undo and redo take the same
 * path as a user's choice. Queries look that id up afresh or fall back on the stored device name.
 * During loading, initialise leaves a stored track destination to resolveDestinationAfterLoading.
 */
#include "fervaline_TrackOutput.h"
#include "fervaline_AudioTrack.h"
#include "fervaline_FolderTrack.h"
#include "../edit/fervaline_Edit.h"
#include "../../playback/devices/fervaline_DeviceManager.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

// Stored form, lower case and untranslated, so that a file reads alike in all languages. Lists
// show the translated getTrackEntryPrefix instead, and setOutputByName accepts both.
static const juce::String storedTrackPrefix ("track ");

// The names Edits store for the default outputs (the device manager resolves these and its own
// bracketed literals alike).
static const juce::String storedDefaultAudioOutputName ("Default audio output");
static const juce::String storedDefaultMidiOutputName ("Default MIDI output");

static DeviceManager* getDevices()
{
    return DeviceManager::getInstanceWithoutCreating();
}

static OutputDevice* findDeviceNamed (const juce::String& name)
{
    if (auto* dm = getDevices())
        return dm->findOutputDeviceWithName (name);

    return nullptr;
}

// Numbers start at 1, so 3 gives element 2. Text without a number arrives here as 0 and finds
// nothing.
static AudioTrack* getAudioTrackAtNumber (Edit& edit, int number)
{
    auto tracks = collectAudioTracks (edit);
    return number >= 1 && number <= tracks.size() ? tracks.getUnchecked (number - 1) : nullptr;
}

//==============================================================================
TrackOutput::TrackOutput (AudioTrack& o)
    : owner (o)
{
    auto* um = &owner.edit.getUndoManager();
    state = owner.state.getOrCreateChildWithName (IDs::OUTPUTDEVICES, um);
    deviceState = state.getOrCreateChildWithName (IDs::DEVICE, um);
    outputDevice.referTo (deviceState, IDs::name, um);
    // A ValueTree listener also hears its child nodes, so listening on the parent catches writes
    // to DEVICE.
    state.addListener (this);
}

TrackOutput::~TrackOutput()
{
    state.removeListener (this);
}

void TrackOutput::initialise()
{
    if (! owner.edit.isLoading())
        updateDestination();

    if (outputDevice.get().isEmpty() && getDestinationTrack() == nullptr)
        setOutputToDefaultDevice (false);
}

//==============================================================================
AudioTrack* TrackOutput::getStoredDestination() const
{
    // One hop, without a loop test. No pointer is kept, so a track that can no longer be found
    // gives null.
    if (destTrackID.isInvalid())
        return nullptr;

    auto* t = dynamic_cast<AudioTrack*> (owner.edit.findTrackForID (destTrackID));
    return t != &owner ? t : nullptr;
}

AudioTrack* TrackOutput::getDestinationTrack() const
{
    auto* first = getStoredDestination();

    if (first == nullptr)
        return nullptr;

    // A chain that comes back to this track is no destination; one that loops further on is
    // cut there, so each member of a loop answers null and every walk along destinations ends.
    juce::Array<const AudioTrack*> visited;

    // With A to B, B to C and C to B, asking A passes B and C, meets B again and stops, so A keeps
    // B. Asking B comes back to B through C, so B has no destination.
    for (auto* t = first; t != nullptr; t = t->getOutput().getStoredDestination())
    {
        if (t == &owner)
            return nullptr;

        if (visited.contains (t))
            break;

        visited.add (t);
    }

    return first;
}

bool TrackOutput::outputsDirectlyTo (const Track& t) const
{
    return destTrackID.isValid() && destTrackID == t.itemID;
}

bool TrackOutput::feedsInto (const Track* t) const
{
    // One walk along the stored destinations. Where it comes back to a track it has passed,
    // that track and those after it are in a loop and each has no destination, so the chain
    // this output feeds ends at the first of them.
    juce::Array<const AudioTrack*> chain { &owner };

    for (auto* d = getStoredDestination(); d != nullptr; d = d->getOutput().getStoredDestination())
    {
        auto loopStart = chain.indexOf (d);

        if (loopStart >= 0)
        {
            // With the same routes A to B, B to C and C to B, the chain A, B, C is cut after B: A
            // feeds B but not C. removeRange limits its count to the elements left.
            chain.removeRange (loopStart + 1, chain.size());
            break;
        }

        chain.add (d);
    }

    // Index 0 is the owner, which does not feed itself, and a track outside the chain gives -1.
    return chain.indexOf (dynamic_cast<const AudioTrack*> (t)) > 0;
}

static juce::Array<FolderTrack*> getEnclosingSubmixes (const Track& t)
{
    juce::Array<FolderTrack*> result;

    for (auto* f = t.getParentFolderTrack(); f != nullptr; f = f->getParentFolderTrack())
        if (f->containsProcessingPlugins())
            result.add (f);

    return result;
}

// Searches depth first. Example: this track is in submix F, and the candidate, track 2, is in no
// submix and outputs to track 3 in F. The step from track 2 to track 3 enters F from outside,
// finds the owner in F and returns true.
bool TrackOutput::wouldCloseLoop (AudioTrack& destination) const
{
    // The source is kept because a route between two members of a submix stays inside it and must
    // not count as entering.
    struct Step
    {
        AudioTrack* track;
        const Track* from;
    };

    std::vector<Step> pending { Step { &destination, &owner } };
    // Each track's destination is followed once and each submix entered once, so the search ends
    // however many routes meet.
    juce::Array<const AudioTrack*> followed;
    juce::Array<const FolderTrack*> enteredSubmixes;

    while (! pending.empty())
    {
        auto step = pending.back();
        pending.pop_back();
        auto* current = step.track;

        if (current == &owner)
            return true;

        for (auto* submix : getEnclosingSubmixes (*current))
        {
            if (step.from->isAChildOf (submix))
                continue;   // already inside: not a way in

            if (owner.isAChildOf (submix))
                return true;

            if (enteredSubmixes.contains (submix))
                continue;

            enteredSubmixes.add (submix);

            for (auto* member : submix->getAllAudioSubTracks (true))
                if (auto* d = member->getOutput().getDestinationTrack())
                    if (! d->isAChildOf (submix))
                        pending.push_back ({ d, member });
        }

        // A second visit skips only the onward route. The submix test above still runs, since
        // another source may enter a submix that the first was already inside.
        if (! followed.contains (current))
        {
            followed.add (current);

            if (auto* d = current->getOutput().getDestinationTrack())
                pending.push_back ({ d, current });
        }
    }

    return false;
}

bool TrackOutput::feedsIntoAnyOf (AudioTrack& track, const juce::Array<AudioTrack*>& tracks)
{
    if (tracks.contains (&track))
        return true;

    for (auto* t : tracks)
        if (track.getOutput().feedsInto (t))
            return true;

    return false;
}

//==============================================================================
juce::String TrackOutput::getTrackEntryPrefix()
{
    return TRANS ("Track") + " ";
}

int TrackOutput::getTrackNumberFromText (const juce::String& text)
{
    // "Track 3 (Drums 2)" is cut to "Track 3" and gives 3, so a track's own name cannot affect the
    // number.
    return text.upToFirstOccurrenceOf ("(", false, false).trim().getTrailingIntValue();
}

AudioTrack* TrackOutput::findTrackNamedByStoredText() const
{
    auto text = outputDevice.get();

    if (! text.startsWith (storedTrackPrefix))
        return nullptr;

    // A stored id decides even when it is invalid or its track is gone; the number could by now
    // belong to a different track.
    if (deviceState.hasProperty (IDs::destTrackId))
    {
        ProjectItemID id (deviceState[IDs::destTrackId].toString());
        return id.isValid() ? dynamic_cast<AudioTrack*> (owner.edit.findTrackForID (id)) : nullptr;
    }

    return getAudioTrackAtNumber (owner.edit, getTrackNumberFromText (text));
}

void TrackOutput::updateDestination()
{
    // A group-frozen render of the tracks this one fed no longer holds.
    juce::Array<AudioTrack*> chain;

    for (auto* d = getDestinationTrack(); d != nullptr && ! chain.contains (d); d = d->getOutput().getDestinationTrack())
        chain.add (d);

    for (auto* d : chain)
        d->setFrozen (false, Track::groupFreeze);

    auto oldID = destTrackID;
    // Cleared before the loop test, so that walks from other tracks through this one do not follow
    // its old route.
    destTrackID = {};

    if (outputDevice.get().startsWith (storedTrackPrefix))
    {
        if (auto* t = findTrackNamedByStoredText())
        {
            // A refused track leaves the stored text and id untouched here, so a later call can
            // accept them once the loop is gone.
            if (t != &owner && ! wouldCloseLoop (*t))
                destTrackID = t->itemID;
        }
        else if (deviceState.hasProperty (IDs::destTrackId))
        {
            // A destination that is gone keeps its id, so that undoing its deletion brings the
            // routing back; it is never looked for by number again.
            destTrackID = ProjectItemID (deviceState[IDs::destTrackId].toString());
        }
    }

    if (destTrackID != oldID)
    {
        owner.edit.requestGraphRebuild();
        owner.markChanged();
        owner.setFrozen (false, Track::groupFreeze);
    }
}

void TrackOutput::resolveDestinationAfterLoading()
{
    // If older tracks 1 and 2 name each other, track 1 resolves first and stores the id of track
    // 2. Track 2 then finds that track 1 leads back to it, is refused and stores an invalid id.
    updateDestination();

    if (outputDevice.get().startsWith (storedTrackPrefix) && ! deviceState.hasProperty (IDs::destTrackId))
    {
        auto* d = getStoredDestination();
        // Loading is no user step, hence no undo manager. The write also triggers the listener,
        // which resolves the choice again, now by id.
        deviceState.setProperty (IDs::destTrackId, (d != nullptr ? d->itemID : ProjectItemID()).toString(), nullptr);
    }
}

//==============================================================================
void TrackOutput::writeDestination (const juce::String& text, const juce::var& id, juce::UndoManager* um)
{
    // The id goes first: the listener runs updateDestination at each change, and a new "track 4"
    // text arriving before its id would be resolved by number. A void id, passed for device names,
    // removes the property, while an invalid one is stored as a marker.
    if (id.isVoid())
        deviceState.removeProperty (IDs::destTrackId, um);
    else
        deviceState.setProperty (IDs::destTrackId, id, um);

    outputDevice.setValue (text, um);
}

void TrackOutput::startUndoTransaction()
{
    if (! owner.edit.isLoading())
        owner.edit.startUndoTransactionTimer();
}

AudioTrack* TrackOutput::findTrackForOutputName (const juce::String& name) const
{
    if (name.startsWith (getTrackEntryPrefix()) || name.startsWith (storedTrackPrefix))
        return getAudioTrackAtNumber (owner.edit, getTrackNumberFromText (name));

    return nullptr;
}

void TrackOutput::setOutputByName (const juce::String& name)
{
    startUndoTransaction();

    if (name.startsWith (getTrackEntryPrefix()) || name.startsWith (storedTrackPrefix))
    {
        auto n = getTrackNumberFromText (name);

        // "Track 12" in an Edit of 8 tracks is stored with an invalid id, so it does not start
        // routing when a twelfth track is added.
        if (auto* t = findTrackForOutputName (name))
            setOutputToTrack (t);
        else
            writeDestination (storedTrackPrefix + juce::String (n), ProjectItemID().toString(),
                              &owner.edit.getUndoManager());

        return;
    }

    writeDestination (name, {}, &owner.edit.getUndoManager());
}

void TrackOutput::setOutputToTrack (AudioTrack* t)
{
    startUndoTransaction();
    auto* um = &owner.edit.getUndoManager();

    if (t == nullptr)
        writeDestination ({}, {}, um);
    else
        writeDestination (storedTrackPrefix + juce::String (t->getAudioTrackNumber()), t->itemID.toString(), um);
}

void TrackOutput::setOutputToDefaultDevice (bool midi)
{
    startUndoTransaction();
    writeDestination (midi ? storedDefaultMidiOutputName
                           : storedDefaultAudioOutputName,
                      {}, &owner.edit.getUndoManager());
}

void TrackOutput::refreshDestinationText()
{
    // Uses the single stored hop, so tracks in a loop are refreshed too. When track 3 has moved to
    // position 5, "track 3" becomes "track 5" and the id stays the same.
    if (auto* d = getStoredDestination())
        writeDestination (storedTrackPrefix + juce::String (d->getAudioTrackNumber()), d->itemID.toString(), nullptr);
}

//==============================================================================
juce::String TrackOutput::getOutputName() const
{
    if (auto* d = getDestinationTrack())
        return TRANS ("Track") + " " + juce::String (d->getAudioTrackNumber());

    return outputDevice.get();
}

juce::String TrackOutput::getDescriptiveOutputName() const
{
    if (auto* d = getDestinationTrack())
    {
        auto number = juce::String (d->getAudioTrackNumber());
        auto name = d->getName();

        if (name.startsWithIgnoreCase (getTrackEntryPrefix()))
            return TRANS ("Feeds into track 123").replace ("123", number);

        // The number goes in before the name, so a track called "Take 123" keeps its digits.
        return TRANS ("Feeds into track 123 (XZZX)").replace ("123", number).replace ("XZZX", name);
    }

    if (auto* device = findDeviceNamed (outputDevice.get()))
        return device->getAlias();

    return outputDevice.get();
}

OutputDevice* TrackOutput::getOutputDevice (bool followDestinations) const
{
    auto* device = findDeviceNamed (outputDevice.get());

    // A "track n" text normally matches no device, so the destination track is asked in turn. The
    // recursion ends because getDestinationTrack gives null to each member of a loop.
    if ((device != nullptr && device->isEnabled()) || ! followDestinations)
        return device;

    if (auto* d = getDestinationTrack())
        return d->getOutput().getOutputDevice (true);

    return device;
}

bool TrackOutput::outputsToDevice (const juce::String& name, bool matchDefaults) const
{
    // Only the number is compared, so "Track 3 (Bass)" still matches track 3 after a rename.
    if (auto* d = getDestinationTrack())
        return name.startsWithIgnoreCase (getTrackEntryPrefix())
                && getTrackNumberFromText (name) == d->getAudioTrackNumber();

    auto stored = outputDevice.get();

    if (name.equalsIgnoreCase (stored))
        return true;

    if (! matchDefaults)
        return false;

    auto* dm = getDevices();

    if (dm == nullptr)
        return false;

    auto matchesDefault = [&] (OutputDevice* device, const juce::String& defaultName)
    {
        if (device == nullptr || ! device->isEnabled())
            return false;

        return (name == defaultName && stored == device->getName())
            || (name == device->getName() && stored == defaultName);
    };

    return matchesDefault (dm->getDefaultWaveOutputDevice(), storedDefaultAudioOutputName)
        || matchesDefault (dm->getDefaultMidiOutputDevice(), storedDefaultMidiOutputName);
}

bool TrackOutput::reachesAudioDevice() const
{
    if (auto* device = findDeviceNamed (outputDevice.get()))
        if (! device->isMidi())
            return true;

    if (auto* d = getDestinationTrack())
        return d->isAudioAudible();

    return false;
}

bool TrackOutput::reachesMidiDevice() const
{
    if (auto* device = findDeviceNamed (outputDevice.get()))
        if (device->isMidi())
            return true;

    if (auto* d = getDestinationTrack())
        return d->canPlayMidi();

    return false;
}

void TrackOutput::getPossibleOutputs (const juce::Array<AudioTrack*>& tracks,
                                      juce::StringArray& names, juce::StringArray& displayNames,
                                      juce::BigInteger& audioBits, juce::BigInteger& midiBits)
{
    if (tracks.isEmpty())
        return;

    names.add (storedDefaultAudioOutputName);
    displayNames.add (DeviceManager::getDefaultAudioOutputName (true));
    // Bits are indexes into names, so the fixed 0 and 1 need empty lists on entry. addDevice sets
    // its bit before adding the name, when names.size() is the index to come: the first device
    // gets bit 2.
    audioBits.setBit (0);

    names.add (storedDefaultMidiOutputName);
    displayNames.add (DeviceManager::getDefaultMidiOutputName (true));
    midiBits.setBit (1);

    if (auto* dm = getDevices())
    {
        auto addDevice = [&] (OutputDevice& device)
        {
            if (! device.isEnabled())
                return;

            if (device.isMidi()
                  && ExternalControllerManager::isMidiOutputUsedByController (dynamic_cast<MidiOutputDevice*> (&device)))
                return;

            (device.isMidi() ? midiBits : audioBits).setBit (names.size());
            names.add (device.getName());
            displayNames.add (device.getAlias());
        };

        for (int i = 0; i < dm->getNumWaveOutputDevices(); ++i)
            addDevice (*dm->getWaveOutputDevice (i));

        for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
            addDevice (*dm->getMidiOutputDevice (i));
    }

    for (auto* t : collectAudioTracks (tracks.getFirst()->edit))
    {
        if (! t->canBeOutputDestination() || feedsIntoAnyOf (*t, tracks))
            continue;

        // feedsIntoAnyOf covers routes along destinations; this also drops tracks whose signal
        // would come back through a submix.
        if (std::any_of (tracks.begin(), tracks.end(), [t] (AudioTrack* routed) { return routed->getOutput().wouldCloseLoop (*t); }))
            continue;

        auto entry = getTrackEntryPrefix() + juce::String (t->getAudioTrackNumber());
        auto trackName = t->getName();

        // setOutputByName reads the number back from this entry, so it has to stand before the
        // first bracket.
        if (! trackName.startsWithIgnoreCase (getTrackEntryPrefix()))
            entry << " (" << trackName << ")";

        names.add (entry);
        displayNames.add (entry);
    }
}

//==============================================================================
void TrackOutput::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (v.hasType (IDs::DEVICE) && (id == IDs::name || id == IDs::destTrackId))
    {
        // The CachedValue refreshes through its own listener, which may run after this one;
        // without the forced update, updateDestination could read the old text.
        outputDevice.forceUpdateOfCachedValue();
        updateDestination();

        // A new device changes what the track's header says of it (its destination, its warning)
        // even when no destination track came or went.
        owner.markChanged();
    }
}

} // namespace fervaline_engine
