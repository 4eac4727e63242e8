/*
 * Keeps a MIDI clip's settings and takes in step with its ValueTree and turns the chosen take into
 * playback events. Setters and take edits write to the tree; the listener callbacks at the end
 * refresh cached values, rebuild the take lists and drop the looped copy. Playback takes the
 * current list, unrolls the loop into a cached copy, exports it as a MIDI sequence and wraps that
 * in a node. initialise() builds the first takes, and until then readers get a shared empty list.
 * Several methods rely on the listener having run by the time a tree call returns.
 */
#include "fervaline_MidiClip.h"
#include "fervaline_CompFactory.h"
#include "fervaline_MidiCompManager.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../tracks/fervaline_FolderTrack.h"
#include "../tracks/fervaline_TrackInsertPoint.h"
#include "../edit/fervaline_Edit.h"
#include "../tempo/fervaline_GrooveTemplateManager.h"
#include "../tempo/fervaline_QuantisationType.h"
#include "../tempo/fervaline_TempoSequence.h"
#include "../../midi/fervaline_MidiList.h"
#include "../../midi/fervaline_MidiNote.h"
#include "../../midi/fervaline_MidiControllerEvent.h"
#include "../../midi/fervaline_MidiSysexEvent.h"
#include "../../midi/fervaline_MidiProgramManager.h"
#include "../../midi/fervaline_SelectedMidiEvents.h"
#include "../../playback/audionodes/fervaline_MidiAudioNode.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"

#include <algorithm>
#include <cmath>

namespace fervaline_engine
{

namespace
{
    // One host serves all clips. It is not owned, so it has to stay alive until another is set;
    // with nullptr the lookup falls back to GrooveTemplateManager.
    MidiClip::GrooveTemplateHost* grooveTemplateHost = nullptr;

    // A clip without takes (before initialise, or one whose tree lost them) answers with this.
    MidiList& getSharedEmptyList()
    {
        static MidiList emptyList;
        return emptyList;
    }

    // A loop far shorter than the clip would make the looped copy's size explode; past this
    // many passes the rest of the clip stays silent.
    constexpr int maxLoopPasses = 100000;
}

void MidiClip::setGrooveTemplateHost (GrooveTemplateHost* host) noexcept   { grooveTemplateHost = host; }

MidiClip::GrooveTemplateHost* MidiClip::getGrooveTemplateHost()
{
    if (grooveTemplateHost != nullptr)
        return grooveTemplateHost;

    return GrooveTemplateManager::getInstance();
}

//==============================================================================
MidiClip::MidiClip (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id)
    : Clip (v, t, id, Type::midi),
      converter (edit.getTempoSequence())
{
    auto* um = getUndoManager();

    auto quantisationState = state.getChildWithName (IDs::QUANTISATION);
    // Has to be read before the child is appended: afterwards the child exists in both cases, and
    // whether the old text needs carrying over could no longer be told.
    const bool isNewQuantisation = ! quantisationState.isValid();

    if (isNewQuantisation)
    {
        quantisationState = juce::ValueTree (IDs::QUANTISATION);
        state.appendChild (quantisationState, um);
    }

    quantisation = std::make_unique<QuantisationType> (quantisationState, um);

    // Older Edits kept only the type name on the clip. Once the QUANTISATION child exists it
    // holds the user's choice, so the old text must not overwrite it on every load.
    if (isNewQuantisation && state.hasProperty (IDs::quantisation))
        quantisationState.setProperty (IDs::type, state[IDs::quantisation].toString(), um);

    grooveState = state.getOrCreateChildWithName (IDs::GROOVE, um);

    // Each value is bound to a property with the default used when the property is absent. Writing
    // one later goes through the undo manager and comes back through valueTreePropertyChanged().
    volumeDb.referTo (cachedValues, IDs::volDb, um, 0.0f);
    mute.referTo (cachedValues, IDs::mute, um, false);
    sendProgramChange.referTo (cachedValues, IDs::sendProgramChange, um, true);
    sendBankChange.referTo (cachedValues, IDs::sendBankChange, um, true);
    showingNoteAutomation.referTo (cachedValues, IDs::showingNoteAutomation, um, false);
    maxNumChannels.referTo (cachedValues, IDs::maxNumChannels, um, 0);
    loopStartBeats.referTo (cachedValues, IDs::loopStartBeats, um, 0.0);
    loopLengthBeats.referTo (cachedValues, IDs::loopLengthBeats, um, 0.0);
    originalLength.referTo (cachedValues, IDs::originalLength, um, 0.0);
    currentTake.referTo (cachedValues, IDs::currentTake, um, 0);
    grooveTemplate.referTo (grooveState, IDs::current, um, {});

    // Values already in the tree cause no property change, so the atomics are filled here once.
    updateLiveValues();
}

MidiClip::~MidiClip()
{
    // Comes first, so that listeners hear of the deletion while the takes and the comp manager
    // still exist. The manager is then released before the takes.
    notifyListenersOfDeletion();
    compManager = nullptr;
    cachedLoopSequence.reset();
    takes.clear();
    quantisation.reset();
}

//==============================================================================
juce::String MidiClip::getDescription()
{
    return TRANS ("MIDI Clip") + " - \"" + getName() + "\"";
}

// Builds the take lists from the tree. The order matters: takes first, then the current index that
// is checked against them, then the comp manager, which depends on both takes and comps.
void MidiClip::initialise()
{
    Clip::initialise();

    auto takesState = state.getChildWithName (IDs::TAKES);

    if (takesState.isValid() && takesState.getNumChildren() > 0)
    {
        // Starts from an empty array, so each list is made anew from its tree instead of being
        // matched with an earlier one.
        takes.clear();
        syncTakesWithTree();
    }

    if (takes.isEmpty())
    {
        if (state.getChildWithName (IDs::MIDISEQUENCE).isValid())
            syncTakesWithTree();
        else
            state.appendChild (MidiList::createDefaultState(), getUndoManager());   // the listener makes the take
    }

    // A stored index may lie beyond the takes that were loaded; with three takes, 0 to 2 are kept
    // and 3 or -1 becomes 0.
    if (! juce::isPositiveAndBelow (currentTake.get(), takes.size()))
        currentTake = 0;

    // Comps are ready before anything plays; an Edit loading elsewhere makes the manager in its
    // load-finished step on the message thread (never by a blocking call from here).
    if (state.getChildWithName (IDs::COMPS).isValid())
        getCompManager();

    adoptEmbeddedGrooveTemplate();

    // Loop points and events are held in beats, so the clip is kept at a speed ratio of 1.
    if (getSpeedRatio() != 1.0)
        setSpeedRatio (1.0);
}

bool MidiClip::isSuitableForTrack (const Track& t) const
{
    return dynamic_cast<const AudioTrack*> (&t) != nullptr;
}

void MidiClip::setMuted (bool b)
{
    if (mute.get() != b)
        mute = b;
}

AudioTrack* MidiClip::getAudioTrack() const
{
    return dynamic_cast<AudioTrack*> (getTrack());
}

//==============================================================================
double MidiClip::getBeatsPerSecondAtStart() const
{
    auto& tempo = edit.getTempoSequence();
    // Without a tempo to ask, 2 beats per second is used, which is 120 beats per minute. The
    // result is used as a divisor by the loop getters, so the fallback must not be zero.
    return tempo.getNumTempos() > 0 ? tempo.getBeatsPerSecondAt (getStart()) : 2.0;
}

// Converts with the one tempo found at the clip start, so later tempo changes do not count: at 2
// beats per second a loop start of 8 beats gives 4 seconds.
double MidiClip::getLoopStart() const    { return loopStartBeats.get() / getBeatsPerSecondAtStart(); }
double MidiClip::getLoopLength() const   { return loopLengthBeats.get() / getBeatsPerSecondAtStart(); }

// Takes seconds. The length is measured through the tempo sequence from the clip start, so tempo
// changes within it count, while the loop start uses the tempo at the clip start. At a steady 2
// beats per second, 1 to 3 seconds becomes beats 2 to 6.
void MidiClip::setLoopRange (juce::Range<double> range)
{
    auto& tempo = edit.getTempoSequence();
    auto startBeat = tempo.timeToBeats (getStart());
    auto lengthBeats = tempo.timeToBeats (getStart() + range.getLength()) - startBeat;
    auto loopStart = range.getStart() * getBeatsPerSecondAtStart();

    setLoopRangeBeats ({ loopStart, loopStart + lengthBeats });
}

// Other loop setters end up here. Negative starts and lengths become 0, and an empty range turns
// looping off. Values that are already set return early, so no undo step or cache rebuild results.
void MidiClip::setLoopRangeBeats (juce::Range<double> range)
{
    auto newStart = juce::jmax (0.0, range.getStart());
    auto newLength = juce::jmax (0.0, range.getLength());

    if (newStart == loopStartBeats.get() && newLength == loopLengthBeats.get())
        return;

    setSpeedRatio (1.0);

    // Has to be noted before the loop values are written, since it is the unlooped length that
    // setNumberOfLoops() repeats later.
    if (! isLooping())
        originalLength = getEndBeat() - getStartBeat();

    if (loopStartBeats.get() != newStart)
        loopStartBeats = newStart;

    if (loopLengthBeats.get() != newLength)
        loopLengthBeats = newLength;
}

// Makes the clip's original content the loop and stretches the clip over the given number of
// passes. With an original length of 4 beats, a start at beat 8 and 3 loops, the new end is at
// beat 8 + 3 * 4 = 20.
void MidiClip::setNumberOfLoops (int numLoops)
{
    restartUndoTransactionTimer();

    if (! isLooping())
        originalLength = getEndBeat() - getStartBeat();

    // The offset becomes the loop start here, which is why it can be set to 0 at the end; clearing
    // it earlier would lose the position.
    auto loopStart = getOffset() * getBeatsPerSecondAtStart();
    setLoopRangeBeats ({ loopStart, loopStart + originalLength.get() });

    auto& tempo = edit.getTempoSequence();
    auto newEnd = tempo.beatsToTime (getStartBeat() + numLoops * originalLength.get());
    setLength (newEnd - getStart(), true);
    setOffset (0.0);
}

// Leaves one pass of the loop, or less if the clip is already shorter. At 2 beats per second, with
// a loop start of 4 beats and no offset, the clip ends up with an offset of 2 seconds, so it still
// begins with the same events.
void MidiClip::disableLooping()
{
    auto& tempo = edit.getTempoSequence();
    auto start = getStart();
    auto startBeat = tempo.timeToBeats (start);
    auto loopEnd = tempo.beatsToTime (startBeat + loopLengthBeats.get());
    auto loopStartTime = tempo.beatsToTime (startBeat + getOffsetInBeats() + loopStartBeats.get());

    // Zeroes the loop values, so everything that depends on them has been worked out above.
    setLoopRangeBeats ({});
    setPosition (start, juce::jmin (getLength(), loopEnd - start), loopStartTime - start);
    restartUndoTransactionTimer();
}

// Scales events and loop range by the same factor so that they stay aligned: a loop over beats 4
// to 8 with factor 2 covers 8 to 16. The base class then handles the position.
void MidiClip::rescale (double pivotTime, double factor)
{
    getCurrentTakeList().rescale (factor, getUndoManager());

    auto newStart = loopStartBeats.get() * factor;
    setLoopRangeBeats ({ newStart, newStart + loopLengthBeats.get() * factor });

    Clip::rescale (pivotTime, factor);
}

//==============================================================================
MidiList& MidiClip::getCurrentTakeList() const
{
    // The array gives nullptr for an index out of range, as can happen briefly while takes are
    // being added or removed. The first take then stands in, so callers get a valid reference in
    // any case.
    if (auto* take = takes[currentTake.get()])
        return *take;

    if (! takes.isEmpty())
        return *takes.getFirst();

    return getSharedEmptyList();
}

// Returns the take itself when there is no loop, otherwise a copy built on first use. The
// reference to the copy holds until the next change that resets the cache, so it should not be
// stored.
MidiList& MidiClip::getSequenceLooped()
{
    if (! isLooping())
        return getCurrentTakeList();

    if (cachedLoopSequence == nullptr)
        cachedLoopSequence = createLoopedSequence (getCurrentTakeList());

    return *cachedLoopSequence;
}

void MidiClip::clearCachedLoopSequence()
{
    cachedLoopSequence.reset();
}

// Writes the loop out as a flat list in which beat 0 is the start of the first pass. The copies
// have no undo manager and point back to the source events through sourceState.
std::unique_ptr<MidiList> MidiClip::createLoopedSequence (const MidiList& source) const
{
    auto result = std::make_unique<MidiList>();
    auto loopLength = loopLengthBeats.get();

    // Written as a negated comparison so that NaN lands here too, along with zero and negative
    // lengths; the division below then has a positive divisor.
    if (! (loopLength > 0.0))
    {
        result->copyFrom (source, nullptr);
        return result;
    }

    auto loopStart = loopStartBeats.get();
    // The passes have to cover the offset as well as the clip's length. With a loop of 4 beats, an
    // offset of 1 and a clip of 10 beats this gives ceil(0.25) + ceil(2.5) = 4 passes, or 16 beats
    // for the 11 needed.
    auto numPasses = std::ceil (getOffsetInBeats() / loopLength) + std::ceil ((getEndBeat() - getStartBeat()) / loopLength);
    // The limit is applied to the double, because converting a value too large for an int is
    // undefined. Infinity and NaN give no passes.
    auto passes = (int) juce::jlimit (0.0, (double) maxLoopPasses, std::isfinite (numPasses) ? numPasses : 0.0);

    // Where an event lands inside its pass does not depend on the pass, so what each pass
    // holds is worked out once and then repeated.
    struct NotePlace { const MidiNote* note; double start, length; };
    juce::Array<NotePlace> notePlaces;

    for (auto* note : source.getNotes())
    {
        auto start = note->getStartBeat() - loopStart;
        auto length = note->getLengthBeats();

        // A note that began before the loop keeps just the part inside it. With a loop start of 4,
        // a note at 3.5 with length 1 has start -0.5 and becomes start 0, length 0.5. One that
        // ended earlier gets a length of zero or less and is dropped below.
        if (start < 0.0)
        {
            length += start;
            start = 0.0;
        }

        // Cuts a note at the loop end so that it does not ring into the next pass: in a loop of 4
        // beats, start 3 with length 3 becomes length 1.
        if (start + length > loopLength)
            length = loopLength - start;

        if (0.0 <= start && start < loopLength && length > 0.0)
            notePlaces.add ({ note, start, length });
    }

    // Half open: an event exactly on the loop end belongs to the next pass, where the one on the
    // loop start is played. Including both would double events at the seam.
    auto isInLoop = [=] (double beat) { return 0.0 <= beat - loopStart && beat - loopStart < loopLength; };
    juce::Array<const MidiControllerEvent*> controllers;
    juce::Array<const MidiSysexEvent*> sysexes;

    for (auto* e : source.getControllerEvents())
        if (isInLoop (e->getBeatPosition()))
            controllers.add (e);

    for (auto* e : source.getSysexEvents())
        if (isInLoop (e->getBeatPosition()))
            sysexes.add (e);

    for (int pass = 0; pass < passes; ++pass)
    {
        // Multiplied afresh for each pass instead of added up, so rounding errors do not grow over
        // many passes.
        auto windowStart = pass * loopLength;

        for (auto& place : notePlaces)
            if (auto* copy = result->addNote (place.note->getNoteNumber(), place.note->getVelocity(), place.note->getColour(),
                                              nullptr, windowStart + place.start, place.length))
                copy->sourceState = place.note->state;

        for (auto* e : controllers)
            result->addControllerEvent (e->getType(), e->getControllerValue(), e->getMetadata(), nullptr,
                                        e->getBeatPosition() - loopStart + windowStart);

        for (auto* e : sysexes)
            if (auto* copy = result->addSysExEvent (e->getMessage(), e->getBeatPosition() - loopStart + windowStart, nullptr))
                copy->sourceState = e->state;
    }

    result->setMidiChannel (source.getMidiChannel());
    return result;
}

//==============================================================================
juce::MidiMessageSequence MidiClip::createPlaybackSequence()
{
    juce::MidiMessageSequence sequence;
    // The clip is passed along as the context that supplies quantisation, groove and similar
    // settings for the export.
    getSequenceLooped().exportToPlaybackMidiSequence (sequence, *this, getMaxNumChannels());
    return sequence;
}

AudioNode* MidiClip::createAudioNode (CreateAudioNodeParams&)
{
    // The caller takes ownership of the raw pointer.
    return createMidiAudioNode().release();
}

std::unique_ptr<MidiAudioNode> MidiClip::createMidiAudioNode()
{
    auto channel = takes.isEmpty() ? 1 : getCurrentTakeList().getMidiChannel();

    // The sequence is a snapshot, but volume and mute are handed over as addresses of the clip's
    // atomics. Those members must therefore outlive any use the node makes of them.
    return std::make_unique<MidiAudioNode> (createPlaybackSequence(), channel, getStart(), getEnd(),
                                            &liveVolumeDb, &liveMute);
}

//==============================================================================
void MidiClip::setQuantisation (const QuantisationType& newType)
{
    // Compares type names, so choosing the type already in use writes nothing to the tree.
    if (newType.getTypeName (false) != quantisation->getTypeName (false))
        *quantisation = newType;
}

void MidiClip::setGrooveTemplate (const juce::String& name)
{
    if (grooveTemplate.get() != name)
        grooveTemplate = name;
}

int MidiClip::getMaxNumChannels() const
{
    // A file may hold anything; the channel assigners need 0..16.
    return juce::jlimit (0, 16, maxNumChannels.get());
}

void MidiClip::setMaxNumChannels (int num)
{
    num = juce::jlimit (0, 16, num);

    if (maxNumChannels.get() != num)
        maxNumChannels = num;
}

void MidiClip::setVolumeDb (float newDb)
{
    if (volumeDb.get() != newDb)
        volumeDb = newDb;
}

void MidiClip::setSendingBankChanges (bool b)
{
    if (sendBankChange.get() != b)
        sendBankChange = b;
}

void MidiClip::setShowingNoteAutomation (bool b)
{
    if (showingNoteAutomation.get() != b)
        showingNoteAutomation = b;
}

//==============================================================================
void MidiClip::importIntoList (MidiList& list, const juce::MidiMessageSequence& sequence, bool keepChannels)
{
    // The edit time at which the content's beat 0 lies. A clip at 10 seconds with an offset of 2
    // seconds has its content start at 8.
    auto contentStart = getStart() - getOffset();

    if (keepChannels)
    {
        list.importMidiSequenceKeepingChannels (sequence, &converter, getUndoManager(), contentStart);
        return;
    }

    juce::MidiMessageSequence onListChannel (sequence);

    // Works on a copy because the caller's sequence is const. Messages without a channel, such as
    // sysex and meta events, report 0 and are left as they are.
    for (auto* e : onListChannel)
        if (e->message.getChannel() > 0)
            e->message.setChannel (list.getMidiChannel());

    // Note-ons and note-offs are matched by channel as well as note number, so the pairs have to
    // be found again after the channels changed.
    onListChannel.updateMatchedPairs();
    list.importMidiSequence (onListChannel, &converter, getUndoManager(), contentStart);
}

void MidiClip::addTake (const juce::MidiMessageSequence& sequence, bool keepChannels)
{
    auto* um = getUndoManager();
    // Read before the takes are rearranged: ensureTakesState() can destroy the list that is
    // current now, and the new take should keep its channel.
    auto oldChannel = getCurrentTakeList().getMidiChannel();
    ensureTakesState();

    state.getChildWithName (IDs::TAKES).appendChild (MidiList::createDefaultState(), um);
    // The append above has made the listener add a list for the new sequence, so the last index is
    // the new take. The current list has to be fetched again after this.
    currentTake = takes.size() - 1;

    auto& list = getCurrentTakeList();
    list.setMidiChannel (oldChannel);
    importIntoList (list, sequence, keepChannels);
    markChanged();
}

void MidiClip::mergeInMidiSequence (const juce::MidiMessageSequence& sequence, bool keepChannels)
{
    importIntoList (getCurrentTakeList(), sequence, keepChannels);
    markChanged();
}

// Moves the clip's left edge while its end stays put. When the edge goes earlier, the events are
// pushed later by the same number of beats: moving from beat 8 to beat 4, an event at content beat
// 1 goes to 5 and still sounds at beat 9 of the Edit, taking no offset.
void MidiClip::extendStart (double newStart)
{
    newStart = juce::jlimit (0.0, maximumLength, newStart);

    auto& tempo = edit.getTempoSequence();
    // The old bounds have to be read before setPosition() changes them.
    auto oldStart = getStart();
    auto oldEnd = getEnd();

    setPosition (newStart, juce::jmax (0.0, oldEnd - newStart), getOffset());

    auto deltaBeats = tempo.timeToBeats (oldStart) - tempo.timeToBeats (newStart);

    if (deltaBeats > 0.0)
        getCurrentTakeList().moveAllBeatPositions (deltaBeats, getUndoManager());
}

//==============================================================================
void MidiClip::ensureTakesState()
{
    auto* um = getUndoManager();
    auto takesState = state.getChildWithName (IDs::TAKES);

    if (! takesState.isValid())
    {
        takesState = juce::ValueTree (IDs::TAKES);
        state.appendChild (takesState, um);
    }

    // The sequence the clip played so far becomes take 0.
    if (! takesState.getChildWithName (IDs::MIDISEQUENCE).isValid())
    {
        auto direct = state.getChildWithName (IDs::MIDISEQUENCE);

        if (direct.isValid())
        {
            // A tree can have one parent at a time, so the sequence leaves the clip before it
            // joins TAKES. In between, the listener finds no sequence and empties the takes, then
            // makes a new list after the append. References to the earlier MidiList do not survive
            // this.
            state.removeChild (direct, um);
            takesState.appendChild (direct, um);
        }
    }
}

// Makes the list array match the tree, in tree order. Sequences under TAKES win; one held directly
// by the clip counts when TAKES has none. Lists whose tree is still present are reused, so
// references to them stay valid.
void MidiClip::syncTakesWithTree()
{
    juce::Array<juce::ValueTree> sequences;

    for (auto child : state.getChildWithName (IDs::TAKES))
        if (child.hasType (IDs::MIDISEQUENCE))
            sequences.add (child);

    if (sequences.isEmpty())
    {
        auto direct = state.getChildWithName (IDs::MIDISEQUENCE);

        if (direct.isValid())
            sequences.add (direct);
    }

    juce::OwnedArray<MidiList> newTakes;

    for (auto& sequence : sequences)
    {
        int existing = -1;

        for (int i = takes.size(); --i >= 0;)
            if (takes.getUnchecked (i)->state == sequence)
                existing = i;

        if (existing >= 0)
            newTakes.add (takes.removeAndReturn (existing));
        else
            newTakes.add (new MidiList (sequence, getUndoManager()));
    }

    // What is left in the old array belongs to sequences that are gone, and is deleted as newTakes
    // leaves scope. With lists A, B, C and a tree holding A, C, D, both A and C move over, D is
    // made and B is destroyed.
    takes.swapWith (newTakes);
}

MidiList* MidiClip::findTakeForState (const juce::ValueTree& sequence) const
{
    for (int i = takes.size(); --i >= 0;)
        if (takes.getUnchecked (i)->state == sequence)
            return takes.getUnchecked (i);

    return nullptr;
}

//==============================================================================
bool MidiClip::isTakeComp (int index) const
{
    // The comp manager's take tree marks the comps.
    return (bool) state.getChildWithName (IDs::COMPS).getChild (index).getProperty (IDs::isComp, false);
}

// Creates the manager on first need, and otherwise returns what exists. The result can be nullptr:
// off the message thread, while a manager is being made, or when the clip has neither takes nor
// comps.
MidiCompManager* MidiClip::getCompManager() const
{
    if (compManager == nullptr && ! makingCompManager && juce::MessageManager::existsAndIsCurrentThread()
         && (hasAnyTakes() || state.getChildWithName (IDs::COMPS).isValid()))
    {
        // The manager's constructor may add "COMPS", which brings the listener back here.
        const juce::ScopedValueSetter<bool> making (makingCompManager, true);
        auto manager = CompFactory::getInstance()->getCompManager (const_cast<MidiClip&> (*this));
        compManager = dynamic_cast<MidiCompManager*> (manager.get());

        if (compManager != nullptr)
            compManager->initialise();
    }

    return compManager.get();
}

void MidiClip::setCurrentTake (int index)
{
    // An index that is out of range or already current is ignored.
    if (index == currentTake.get() || ! juce::isPositiveAndBelow (index, takes.size()))
        return;

    currentTake = index;
    restartUndoTransactionTimer();
}

int MidiClip::getNumTakes (bool includeComps) const
{
    if (includeComps)
        return takes.size();

    if (! hasAnyTakes())
        return 0;

    // The index of the first comp doubles as the number of plain takes, which relies on comps
    // coming after them: for take, take, comp the answer is 2.
    for (int i = 0; i < takes.size(); ++i)
        if (isTakeComp (i))
            return i;

    return takes.size();
}

bool MidiClip::isCurrentTakeComp() const
{
    return hasAnyTakes() && isTakeComp (currentTake.get());
}

juce::StringArray MidiClip::getTakeDescriptions() const
{
    juce::StringArray descriptions;

    // Looks at the member directly, so asking for names does not create a manager. Without one,
    // comps cannot be told apart here and each entry is named as a take.
    if (compManager != nullptr)
    {
        int numPlainTakes = 0;

        for (int i = 0; i < takes.size(); ++i)
        {
            auto number = juce::String (i + 1);

            // Comps are numbered on their own by subtracting the plain takes seen so far. Two
            // takes and a comp give "1. Take #1", "2. Take #2" and "3. Comp #1", the last from 3 -
            // 2.
            if (isTakeComp (i))
                descriptions.add (number + ". " + TRANS ("Comp") + " #" + juce::String (i + 1 - numPlainTakes));
            else
                descriptions.add (number + ". " + TRANS ("Take") + " #" + juce::String (++numPlainTakes));
        }
    }
    else
    {
        for (int i = 0; i < takes.size(); ++i)
            descriptions.add ("Take #" + juce::String (i + 1));
    }

    return descriptions;
}

// Reduces the clip to its current take, held directly in the clip's state again, and removes the
// TAKES and COMPS trees.
void MidiClip::clearTakes()
{
    if (takes.isEmpty())
        return;

    restartUndoTransactionTimer();

    auto* um = getUndoManager();
    // Holding the tree keeps the sequence alive when it is taken out of TAKES below. The MidiList
    // around it may be destroyed by the listener, so it is the tree that is remembered and not the
    // list.
    auto kept = getCurrentTakeList().state;
    auto takesState = state.getChildWithName (IDs::TAKES);

    // Goes backwards because each removal shifts the indices of the children after it.
    for (int i = takesState.getNumChildren(); --i >= 0;)
        takesState.removeChild (i, um);

    for (int i = state.getNumChildren(); --i >= 0;)
        if (auto child = state.getChild (i); child.hasType (IDs::MIDISEQUENCE) && child != kept)
            state.removeChild (i, um);

    if (kept.getParent() != state)
        state.appendChild (kept, um);

    // Looked up afresh, since the listener may have built a new list for the kept sequence. As a
    // lone sequence it is no longer a comp.
    if (auto* take = findTakeForState (kept))
        if (take->isComp())
            take->setComp (false);

    if (currentTake.get() != 0)
        currentTake = 0;

    state.removeChild (state.getChildWithName (IDs::TAKES), um);
    state.removeChild (state.getChildWithName (IDs::COMPS), um);
    compManager = nullptr;
    Selectable::markChanged();
}

// Returns false just when the user cancels the warning; the clip is then unchanged.
bool MidiClip::deleteAllUnusedTakes (bool showWarning)
{
    if (showWarning
         && ! ApplicationServices::get().showOkCancelBox (TRANS ("Delete Unused Takes"),
                                                          TRANS ("This will permanently delete all unused MIDI takes in this clip.")
                                                            + "\n\n" + TRANS ("Are you sure you want to do this?"),
                                                          TRANS ("Delete"), TRANS ("Cancel")))
        return false;

    clearTakes();
    return true;
}

// Makes one clip for each take that is not a comp, either all on this clip's track or each on a
// track of its own. This clip and its takes stay as they are.
juce::ReferenceCountedArray<Clip> MidiClip::unpackTakes (EditViewState& view, bool toNewTracks)
{
    juce::ReferenceCountedArray<Clip> newClips;
    auto* ownTrack = getClipTrack();
    auto stripped = state.createCopy();

    if (ownTrack == nullptr || ! stripped.isValid())
        return newClips;

    const bool wasShowingTakes = isShowingTakes();

    if (wasShowingTakes)
        setShowingTakes (view, false);

    // This is a detached copy, so no undo manager is involved. Without TAKES and COMPS each new
    // clip has a single sequence, and without the stored index it starts at take 0.
    stripped.removeChild (stripped.getChildWithName (IDs::TAKES), nullptr);
    stripped.removeChild (stripped.getChildWithName (IDs::COMPS), nullptr);
    stripped.removeProperty (IDs::mediaId, nullptr);
    stripped.removeProperty (IDs::currentTake, nullptr);

    // The clip object may go while tracks are inserted; keep what the loop needs.
    juce::Array<juce::ValueTree> takeStates;

    for (auto* take : takes)
        takeStates.add (take->state.createCopy());

    const auto start = getStart(), length = getLength(), offset = getOffset();
    const auto ownIndex = collectAllTracks (edit).indexOf (ownTrack);
    Track* previousTarget = ownTrack;
    int numUnpacked = 0;

    for (int i = 0; i < takeStates.size(); ++i)
    {
        if (isTakeComp (i))
            continue;

        auto* target = collectAllTracks (edit)[ownIndex + (toNewTracks ? numUnpacked : 0)];

        // Each new track is placed relative to the previous one, so the tracks follow the order of
        // the takes.
        if (toNewTracks || dynamic_cast<AudioTrack*> (target) == nullptr)
            target = edit.insertNewAudioTrack (nullptr, getTrackInsertPointNextTo (*previousTarget, false));

        auto* clipTrack = dynamic_cast<ClipTrack*> (target);

        if (clipTrack == nullptr)
            continue;

        // Numbered by position among all takes, so a skipped comp leaves a gap instead of changing
        // the numbers after it.
        auto* clip = clipTrack->insertNewClip (TRANS ("Take") + " #" + juce::String (i + 1), Type::midi, false, false,
                                               stripped.createCopy(), {}, start, length, offset, {});

        if (clip == nullptr)
            continue;

        if (auto* midiClip = dynamic_cast<MidiClip*> (clip))
        {
            // A temporary list around the copied tree gives copyFrom() something to read; the new
            // clip's own sequence is filled through the undo manager.
            MidiList take (takeStates.getReference (i), nullptr);
            midiClip->getCurrentTakeList().copyFrom (take, getUndoManager());
        }

        newClips.add (clip);
        previousTarget = target;
        ++numUnpacked;
    }

    if (wasShowingTakes)
        setShowingTakes (view, true);

    return newClips;
}

void MidiClip::copyPropertiesFrom (const Clip& c)
{
    auto* other = dynamic_cast<const MidiClip*> (&c);

    if (other == nullptr)
        return;

    Clip::copyPropertiesFrom (c);

    // Writes a value when it differs and skips it otherwise, so equal clips cause no change
    // messages.
    auto copy = [] (auto& mine, const auto& theirs)
    {
        if (mine.get() != theirs.get())
            mine = theirs.get();
    };

    copy (currentTake, other->currentTake);
    copy (maxNumChannels, other->maxNumChannels);
    copy (volumeDb, other->volumeDb);
    copy (originalLength, other->originalLength);
    copy (sendProgramChange, other->sendProgramChange);
    copy (mute, other->mute);
    copy (sendBankChange, other->sendBankChange);
    copy (showingNoteAutomation, other->showingNoteAutomation);

    if (grooveTemplate.get() != other->grooveTemplate.get())
        grooveState.setProperty (IDs::current, other->grooveTemplate.get(), nullptr);

    auto otherType = other->quantisation->state[IDs::type];

    if (quantisation->state[IDs::type] != otherType)
        quantisation->state.setProperty (IDs::type, otherType, getUndoManager());

    quantisation->setProportion (juce::jlimit (0.0f, 1.0f, other->quantisation->getProportion()));

    auto* um = getUndoManager();

    if (other->takes.size() > takes.size())
    {
        ensureTakesState();
        auto takesState = state.getChildWithName (IDs::TAKES);

        // Ends because each appended sequence makes the listener add a list to takes. The current
        // index was copied earlier and may be out of range until this is done.
        while (takes.size() < other->takes.size())
            takesState.appendChild (MidiList::createDefaultState(), um);
    }

    for (int i = 0; i < other->takes.size() && i < takes.size(); ++i)
        takes.getUnchecked (i)->copyFrom (*other->takes.getUnchecked (i), um);

    // Removes from the end, after the contents were copied, so the takes that remain keep their
    // indices. The listener shrinks the array with each removal.
    while (takes.size() > other->takes.size())
    {
        auto surplus = takes.getLast()->state;
        surplus.getParent().removeChild (surplus, um);
    }
}

//==============================================================================
void MidiClip::makeLegato (MidiNote& note, const juce::Array<MidiNote*>& orderedNotes, juce::UndoManager* um,
                           double endBeat)
{
    // Lengths are measured between quantised starts, as they are heard, while the note's own
    // unquantised start is kept.
    auto start = note.getQuantisedStartBeat (this);

    for (int i = orderedNotes.indexOf (&note) + 1; i < orderedNotes.size(); ++i)
    {
        auto nextStart = orderedNotes.getUnchecked (i)->getQuantisedStartBeat (this);

        // Notes of the same chord share a start and are passed over. With starts 1, 1 and 2.5, the
        // first note gets a length of 1.5. If quantising has put the next different start earlier,
        // the note is left unchanged.
        if (nextStart != start)
        {
            if (nextStart - start > 0.0)
                note.setStartAndLength (note.getStartBeat(), nextStart - start, um);

            return;
        }
    }

    // With no later start to reach, the last note of the take is drawn out to endBeat.
    if (getCurrentTakeList().getNotes().getLast() == &note)
        note.setStartAndLength (note.getStartBeat(), endBeat - start, um);
}

void MidiClip::trimBeyondEnds (bool beyondStart, bool beyondEnd, juce::UndoManager* um)
{
    auto& list = getCurrentTakeList();

    if (beyondStart)
    {
        // The content beat at the clip's left edge. Events before it are cut, the rest move back
        // by it and the offset goes to 0, so they sound where they did: with an edge at beat 2, a
        // note at 3 goes to 1.
        auto startBeat = timeToBeatPosition (getStart());
        list.trimOutside (startBeat, maximumLength, um);
        list.moveAllBeatPositions (-startBeat, um);
        setOffset (0.0);
    }

    // Converted after the start was trimmed, because the offset that the conversion depends on may
    // just have changed.
    if (beyondEnd)
        list.trimOutside (0.0, timeToBeatPosition (getEnd()), um);
}

// Replaces the given clips with one that spans them all and returns it. All clips are checked
// before anything is inserted, so a nullptr result leaves the Edit unchanged. On success the
// passed pointers should be treated as dead, since their states are removed.
MidiClip* MidiClip::mergeMidiClips (juce::Array<Clip*> clips)
{
    juce::Array<MidiClip*> midiClips;

    for (auto* c : clips)
    {
        auto* mc = dynamic_cast<MidiClip*> (c);

        // Only MIDI clips have events to carry over: anything else would be deleted unmerged.
        if (mc == nullptr || mc->getClipTrack() == nullptr || mc->getClipTrack()->isFrozen (Track::anyFreeze))
            return nullptr;

        midiClips.add (mc);
    }

    if (midiClips.isEmpty())
        return nullptr;

    // Stable, so clips with equal starts keep the order they were given in. The first one decides
    // the track, name, quantisation, groove and channel of the result.
    std::stable_sort (midiClips.begin(), midiClips.end(),
                      [] (const MidiClip* a, const MidiClip* b) { return a->getStart() < b->getStart(); });

    auto* first = midiClips.getFirst();
    auto& edit = first->edit;
    auto* um = &edit.getUndoManager();
    auto channel = first->takes.isEmpty() ? 1 : first->getCurrentTakeList().getMidiChannel();

    auto* merged = dynamic_cast<MidiClip*> (first->getClipTrack()->insertNewClip (first->getName(), Type::midi, false, false,
                                                                                  {}, {}, first->getStart(),
                                                                                  first->getLength(), first->getOffset(), {}));

    if (merged == nullptr)
        return nullptr;

    merged->setQuantisation (*first->quantisation);
    merged->setGrooveTemplate (first->getGrooveTemplate());
    merged->getCurrentTakeList().setMidiChannel (channel);

    // Starting values beyond any expected position, replaced by those of the first clip in the
    // loop.
    double startBeat = 1.0e10, startTime = 1.0e10, endTime = 0.0;

    for (auto* mc : midiClips)
    {
        startBeat = juce::jmin (startBeat, mc->getStartBeat());
        startTime = juce::jmin (startTime, mc->getStart());
        endTime = juce::jmax (endTime, mc->getEnd());
    }

    juce::Array<juce::ValueTree> events;

    for (auto* mc : midiClips)
    {
        auto offsetBeats = mc->getOffsetInBeats();
        MidiList copy;
        // Uses the looped form, so a looping clip contributes its repeats as ordinary events.
        // Working on a copy leaves the original untouched.
        copy.copyFrom (mc->getSequenceLooped(), nullptr);
        copy.trimOutside (offsetBeats, offsetBeats + (mc->getEndBeat() - mc->getStartBeat()), nullptr);
        // Turns content beats into beats of the merged clip. If the merge starts at beat 4 and
        // this clip at beat 8 with an offset of 1, the shift is 8 - 4 - 1 = 3, so content beat 1
        // goes to 4, which is beat 8 of the Edit.
        copy.moveAllBeatPositions (mc->getStartBeat() - startBeat - offsetBeats, nullptr);

        for (auto child : copy.state)
            events.add (child.createCopy());
    }

    merged->setPosition (startTime, endTime - startTime, 0.0);

    auto target = merged->getCurrentTakeList().state;

    for (auto& e : events)
        target.appendChild (e, um);

    // Collected before any removal: taking a state out of its track may delete the clip, so the
    // loop below works on trees and not on clip pointers.
    juce::Array<juce::ValueTree> originals;

    for (auto* mc : midiClips)
        originals.add (mc->state);

    for (int i = originals.size(); --i >= 0;)
    {
        auto v = originals.getReference (i);
        v.getParent().removeChild (v, um);
    }

    return merged;
}

//==============================================================================
MidiClip::ScopedPlaybackSelection::ScopedPlaybackSelection (MidiClip& c, SelectedMidiEvents& selection)
    : clip (c)
{
    // Stored by address, so the selection has to outlive this scope. The looped copy is dropped so
    // that it is built again under the selection.
    clip.playbackSelection = &selection;
    clip.clearCachedLoopSequence();
}

MidiClip::ScopedPlaybackSelection::~ScopedPlaybackSelection()
{
    // A render dialog runs a modal loop inside the scope, and the clip may be deleted meanwhile.
    if (Selectable::isSelectableValid (&clip))
        clip.playbackSelection = nullptr;
}

//==============================================================================
MidiClipContext::Quantisation MidiClip::getQuantisation() const
{
    Quantisation q;
    q.isEnabled = quantisation->isEnabled();
    q.intervalBeats = quantisation->getFraction();
    q.proportion = quantisation->getProportion();
    return q;
}

double MidiClip::applyGroove (double editTime) const
{
    auto name = grooveTemplate.get();

    // With no groove chosen the time comes back unchanged and no host is asked.
    if (name.isEmpty())
        return editTime;

    return getGrooveTemplateHost()->applyGroove (name, editTime, edit.getTempoSequence());
}

bool MidiClip::canNamePrograms() const
{
    return getAudioTrack() != nullptr;
}

juce::String MidiClip::getBankName (int bank) const
{
    // The track knows the names its plug-ins or its MIDI output's program set give the bank.
    if (auto* t = getAudioTrack())
        return t->getNameForMidiBank (bank);

    return MidiProgramManager::getInstance()->getBankName (0, bank);
}

juce::String MidiClip::getProgramName (int bank, int program) const
{
    if (auto* t = getAudioTrack())
        return t->getNameForMidiProgram (program, bank);

    return {};
}

void MidiClip::setHasOverlappingNotes (bool b)
{
    if (overlappingNotes != b)
    {
        overlappingNotes = b;
        Selectable::markChanged();
    }
}

void MidiClip::restartUndoTransactionTimer()
{
    edit.startUndoTransactionTimer();
}

// Offers the template stored inside the clip to the host when the host has none of that name. A
// template already known there wins, so loading a clip does not replace it.
void MidiClip::adoptEmbeddedGrooveTemplate()
{
    auto name = grooveTemplate.get();

    if (name.isEmpty() || grooveState.getNumChildren() == 0)
        return;

    if (auto* host = getGrooveTemplateHost(); ! host->hasTemplate (name))
        host->adoptStoredTemplate (grooveState.getChild (0));
}

//==============================================================================
void MidiClip::updateLiveValues()
{
    auto db = volumeDb.get();
    // Infinity and NaN become 0 dB before they reach playback. Relaxed order is enough because
    // each value stands on its own and publishes no other data.
    liveVolumeDb.store (std::isfinite (db) ? db : 0.0f, std::memory_order_relaxed);
    liveMute.store (mute.get(), std::memory_order_relaxed);
}

void MidiClip::invalidateAndMarkChanged()
{
    cachedLoopSequence.reset();
    markChanged();
}

// A selection may be held by several managers, so the search repeats until none is found. Meeting
// the same manager twice in a row means that deselecting did not release it, and the loop stops
// instead of running forever.
void MidiClip::deselectPlaybackSelectionEverywhere()
{
    if (playbackSelection == nullptr)
        return;

    SelectionManager* last = nullptr;

    while (auto* manager = SelectionManager::findManagerHolding (playbackSelection))
    {
        if (manager == last)
            break;

        manager->deselectAll();
        last = manager;
    }
}

// Handles both the clip's own properties and changes further down its tree. Whatever alters the
// events or how they play drops the looped copy; purely visual changes do not.
void MidiClip::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (v == state)
    {
        if (id == IDs::mute)
        {
            // The cached value listens to the tree on its own and may be told after this callback,
            // so it is refreshed before anything here reads it.
            mute.forceUpdateOfCachedValue();
            updateLiveValues();

            // Each folder above the track is told, not just the nearest one.
            if (auto* t = getTrack())
                for (auto* folder = t->getParentFolderTrack(); folder != nullptr; folder = folder->getParentFolderTrack())
                    folder->invalidateCollectionClips();

            invalidateAndMarkChanged();
        }
        else if (id == IDs::volDb)
        {
            volumeDb.forceUpdateOfCachedValue();
            updateLiveValues();
            invalidateAndMarkChanged();
        }
        else if (id == IDs::maxNumChannels || id == IDs::loopStartBeats || id == IDs::loopLengthBeats)
        {
            maxNumChannels.forceUpdateOfCachedValue();
            loopStartBeats.forceUpdateOfCachedValue();
            loopLengthBeats.forceUpdateOfCachedValue();
            invalidateAndMarkChanged();
        }
        else if (id == IDs::showingNoteAutomation)
        {
            showingNoteAutomation.forceUpdateOfCachedValue();
            markChanged();
        }
        else if (id == IDs::currentTake)
        {
            currentTake.forceUpdateOfCachedValue();
            // The selected events belong to the take being left.
            deselectPlaybackSelectionEverywhere();
            invalidateAndMarkChanged();
        }
        else if (id == IDs::length || id == IDs::offset)
        {
            // The number of loop passes depends on length and offset, so the copy may now be too
            // short. The base class still needs to see the change.
            cachedLoopSequence.reset();
            markChanged();
            Clip::valueTreePropertyChanged (v, id);
        }
        else
        {
            Clip::valueTreePropertyChanged (v, id);
        }

        return;
    }

    // Reached for descendants of the clip's state. Of a sequence's own properties, just the
    // channel and the bulk-written ones affect the events, so others leave the cache alone.
    if (v.hasType (IDs::NOTE) || v.hasType (IDs::CONTROL) || v.hasType (IDs::SYSEX) || v.hasType (IDs::QUANTISATION)
         || (v.hasType (IDs::MIDISEQUENCE) && (id == IDs::channelNumber || MidiNote::isBulkWritten (id)))
         || (v.hasType (IDs::GROOVE) && id == IDs::current))
    {
        if (v.hasType (IDs::GROOVE))
            grooveTemplate.forceUpdateOfCachedValue();

        invalidateAndMarkChanged();
    }
}

// True for the places syncTakesWithTree() reads from: a sequence or TAKES directly in the clip, or
// a sequence inside the clip's own TAKES. Other children do not trigger a rebuild.
bool MidiClip::isTakeSequenceChange (const juce::ValueTree& parent, const juce::ValueTree& child) const
{
    if (parent == state)
        return child.hasType (IDs::MIDISEQUENCE) || child.hasType (IDs::TAKES);

    return parent.hasType (IDs::TAKES) && parent.getParent() == state && child.hasType (IDs::MIDISEQUENCE);
}

// Also covers undo and redo, since those change the tree without passing through the clip's
// methods.
void MidiClip::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent.hasType (IDs::MIDISEQUENCE))
    {
        invalidateAndMarkChanged();
        return;
    }

    // An undo that brings the comps back brings their manager back.
    if (parent == state && child.hasType (IDs::COMPS))
    {
        getCompManager();
        return;
    }

    if (isTakeSequenceChange (parent, child))
    {
        syncTakesWithTree();
        invalidateAndMarkChanged();
    }
}

void MidiClip::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent.hasType (IDs::MIDISEQUENCE))
    {
        invalidateAndMarkChanged();
        return;
    }

    if (parent == state && child.hasType (IDs::COMPS))
    {
        // The manager works on the comps tree, so it goes when that tree goes;
        // valueTreeChildAdded() asks for a new one if the tree returns.
        compManager = nullptr;
        invalidateAndMarkChanged();
        return;
    }

    if (isTakeSequenceChange (parent, child))
    {
        // When TAKES itself was removed, the rebuild falls back to a sequence held directly in the
        // clip, which clearTakes() puts there beforehand.
        syncTakesWithTree();
        invalidateAndMarkChanged();
    }
}

} // namespace fervaline_engine
