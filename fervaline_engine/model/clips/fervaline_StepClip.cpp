/*
 * Models a step sequencer clip and turns it into MIDI. The state tree is the source of truth: it
 * holds the channels, the patterns and a comma-separated "sequence" of pattern numbers, from which
 * rebuildSections() derives the section objects. Edits to the order therefore write the property
 * and leave the rebuild to the property callback. For playback, the sections are laid end to end
 * from the clip's offset start, and each one's steps become notes cut to the clip's range. Volume
 * and mute bypass the notes and reach the audio node through atomics.
 */
#include "fervaline_StepClip.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../edit/fervaline_Edit.h"
#include "../tempo/fervaline_GrooveTemplateManager.h"
#include "../tempo/fervaline_TempoSequence.h"
#include "../tempo/fervaline_TimeSigSetting.h"
#include "../../midi/fervaline_MidiProgramManager.h"
#include "../../playback/audionodes/fervaline_MidiAudioNode.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    // A walk over sections that give no length still moves on by this much.
    constexpr double lengthOfEmptySection = 4.0;

    // Notes end this far before the clip's end, so that their note-off is inside it.
    constexpr double endMarginBeats = 0.0001;
}

//==============================================================================
StepClip::Channel::Channel (StepClip& c, const juce::ValueTree& v)
    : clip (c), state (v)
{
    // With the clip's undo manager, changes to these values can be undone. A property missing from
    // the state reads as its default.
    auto* um = clip.getUndoManager();
    channel.referTo (state, IDs::channel, um, defaultChannel);
    noteNumber.referTo (state, IDs::note, um, defaultNote);
    noteValue.referTo (state, IDs::velocity, um, defaultVelocity);
    grooveTemplate.referTo (state, IDs::groove, um);
    name.referTo (state, IDs::name, um);
}

StepClip::Channel::~Channel()
{
    notifyListenersOfDeletion();
}

juce::String StepClip::Channel::getNameOrNumber() const
{
    return name.get().isNotEmpty() ? name.get() : juce::String (getIndex() + 1);
}

// The position among the sibling nodes, which is also the row this channel uses in every pattern;
// -1 once the node has no parent.
int StepClip::Channel::getIndex() const
{
    return state.getParent().indexOf (state);
}

StepClip::ChannelList::ChannelList (StepClip& c, const juce::ValueTree& channelsNode)
    : ValueTreeObjectList<Channel> (channelsNode), clip (c)
{
    // Called here and not in the base constructor, because building the objects needs the
    // overrides below, which a base constructor cannot reach.
    rebuildObjects();
}

StepClip::ChannelList::~ChannelList()
{
    // For the same reason the objects are freed here, while deleteObject() is still this class's
    // own.
    freeObjects();
}

bool StepClip::ChannelList::isSuitableType (const juce::ValueTree& v) const   { return v.hasType (IDs::CHANNEL); }
StepClip::Channel* StepClip::ChannelList::createNewObject (const juce::ValueTree& v) { return new Channel (clip, v); }
void StepClip::ChannelList::deleteObject (Channel* c)                         { delete c; }

//==============================================================================
StepClip::PatternInstance::PatternInstance (StepClip& c, int index)
    : clip (c), patternIndex (index)
{
}

StepClip::PatternInstance::~PatternInstance()
{
    notifyListenersOfDeletion();
}

// Looked up by number at each call, so the instance keeps no hold on a pattern's state.
StepClip::Pattern StepClip::PatternInstance::getPattern() const
{
    return clip.getPattern (patternIndex);
}

// Finds the section by identity, as several sections may play the same pattern. An instance no
// longer in the clip gives -1.
int StepClip::PatternInstance::getSectionIndex() const
{
    return clip.sections.indexOf (this);
}

juce::String StepClip::PatternInstance::getDescription()
{
    // The "123" inside the translated text is a placeholder, so a translation can put the number
    // where its grammar wants it.
    return clip.getName() + "  -  "
             + TRANS ("Section 123").replace ("123", juce::String (getSectionIndex() + 1))
             + " (" + TRANS ("Pattern 123").replace ("123", juce::String (patternIndex + 1)) + ")";
}

//==============================================================================
StepClip::StepClip (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id)
    : Clip (v, t, id, Type::step)
{
    auto* um = getUndoManager();
    channelList = std::make_unique<ChannelList> (*this, getChannelsState());

    repeatSequence.referTo (cachedValues, IDs::repeatSequence, um, false);
    volumeDb.referTo (cachedValues, IDs::volDb, um, 0.0f);
    mute.referTo (cachedValues, IDs::mute, um, false);

    // A clip without channels gets a drum kit. All the channels are inserted before they are given
    // notes and names.
    if (getChannels().isEmpty())
    {
        static constexpr int drumNotes[] = { 36, 38, 42, 46, 39, 45, 50, 51 };

        for (int i = 0; i < (int) std::size (drumNotes); ++i)
            insertNewChannel (-1);

        for (int i = 0; i < (int) std::size (drumNotes); ++i)
        {
            auto* c = getChannels()[i];
            c->noteNumber = drumNotes[i];
            c->name = MidiProgramManager::getGeneralMidiPercussionName (drumNotes[i]);
        }
    }

    // A state that came with a single channel is filled up to two.
    while (getChannels().size() < 2)
        insertNewChannel (-1);

    // A file's empty PATTERNS gets its pattern too: a clip always has one.
    if (getPatterns().isEmpty())
        addEmptyPattern();

    // Tests for the property and not for its content, so a sequence stored as empty stays empty.
    // Otherwise pattern 0 becomes the first section.
    if (! state.hasProperty (IDs::sequence))
        insertPatternInstance (0, -1);

    // Runs once channels, patterns and sequence are in place, whether they were loaded or just
    // made.
    rebuildSections();
    updateLiveValues();
}

StepClip::~StepClip()
{
    // Listeners hear of the deletion while the clip is still whole. The channels go next, as they
    // hold a reference to the clip.
    notifyListenersOfDeletion();
    channelList.reset();
    sections.clear();
}

juce::ValueTree StepClip::getChannelsState()    { return state.getOrCreateChildWithName (IDs::CHANNELS, getUndoManager()); }
juce::ValueTree StepClip::getPatternsState()    { return state.getOrCreateChildWithName (IDs::PATTERNS, getUndoManager()); }

juce::String StepClip::getDescription()
{
    return TRANS ("Step Clip") + " - \"" + getName() + "\"";
}

bool StepClip::isSuitableForTrack (const Track& t) const
{
    return dynamic_cast<const AudioTrack*> (&t) != nullptr;
}

void StepClip::setMuted (bool b)
{
    // Without the test, setting a value equal to the default would still write the property into a
    // state that lacks it, adding an undo step and a change notice.
    if (mute.get() != b)
        mute = b;
}

void StepClip::setRepeatSequence (bool b)
{
    if (repeatSequence.get() != b)
        repeatSequence = b;
}

void StepClip::setVolumeDb (float db)
{
    // The clip can only be turned down: +6 is stored as 0, and -200 as -100.
    db = juce::jlimit (-100.0f, 0.0f, db);

    if (volumeDb.get() != db)
        volumeDb = db;
}

//==============================================================================
void StepClip::insertNewChannel (int index)
{
    if (getChannels().size() >= maxNumChannels)
    {
        GlobalFunctions::showBubbleMessage (TRANS ("This clip already contains the maximum number of channels!"));
        return;
    }

    juce::ValueTree v (IDs::CHANNEL);
    // The node is not in the tree yet, so its properties need no undo; adding it below is the one
    // step to undo.
    v.setProperty (IDs::channel, defaultChannel, nullptr);
    v.setProperty (IDs::note, defaultNote, nullptr);
    v.setProperty (IDs::velocity, defaultVelocity, nullptr);
    getChannelsState().addChild (v, index, getUndoManager());

    // Patterns find their rows by channel index, so each gets a row at the same place. Without it,
    // the rows after the insertion would play on the wrong channels. An index of -1 appends.
    for (auto& p : getPatterns())
        p.insertChannel (index);
}

void StepClip::removeChannel (int index)
{
    if (! juce::isPositiveAndBelow (index, getChannels().size()))
        return;

    auto* um = getUndoManager();
    getChannelsState().removeChild (getChannels()[index]->state, um);

    // The matching row goes from every pattern, so that later rows stay lined up with their
    // channels.
    for (auto& p : getPatterns())
        p.removeChannel (index);
}

juce::Array<StepClip::Pattern> StepClip::getPatterns()
{
    juce::Array<Pattern> result;

    for (auto p : state.getChildWithName (IDs::PATTERNS))
        if (p.hasType (IDs::PATTERN))
            result.add (Pattern (*this, p));

    return result;
}

StepClip::Pattern StepClip::getPattern (int index)
{
    // An index out of range gives a pattern around an invalid tree, not an error.
    return Pattern (*this, state.getChildWithName (IDs::PATTERNS).getChild (index));
}

int StepClip::getTimeSigNumeratorAtStart() const
{
    if (auto* sig = edit.getTempoSequence().getTimeSigAt (getStart()))
        return sig->getNumerator();

    return 4;
}

int StepClip::addEmptyPattern()
{
    juce::ValueTree p (IDs::PATTERN);
    // Four steps of a quarter beat for each beat of the bar: in 3/4 that is 12 steps, or 3 beats.
    p.setProperty (IDs::numNotes, 4 * getTimeSigNumeratorAtStart(), nullptr);
    p.setProperty (IDs::noteLength, 0.25, nullptr);

    auto patterns = getPatternsState();
    patterns.addChild (p, -1, getUndoManager());
    // The number of patterns after adding, which is one more than the new pattern's index: the
    // first call on an empty list returns 1.
    return patterns.getNumChildren();
}

int StepClip::appendPatternCopy (const Pattern& pattern)
{
    auto patterns = getPatternsState();
    // A node can have only one parent, so the list needs a copy of its own.
    patterns.addChild (pattern.state.createCopy(), -1, getUndoManager());
    return patterns.getNumChildren();
}

bool StepClip::getNoteAt (int patternIndex, int channel, int step)
{
    return getPattern (patternIndex).getNote (channel, step);
}

void StepClip::setNoteAt (int patternIndex, int channel, int step, bool on)
{
    auto p = getPattern (patternIndex);

    // An unchanged note returns early, and a channel or step outside the clip's grid is ignored.
    if (p.getNote (channel, step) == on || ! juce::isPositiveAndBelow (channel, getChannels().size())
         || ! juce::isPositiveAndBelow (step, p.getNumNotes()))
        return;

    p.setNote (channel, step, on);
}

// Removes the patterns that no section plays and renumbers the sequence to match. With patterns 0
// to 3 and the sequence "0,2,2", patterns 3 and 1 go and the sequence becomes "0,1,1".
void StepClip::removeUnusedPatterns()
{
    auto patterns = getPatternsState();
    juce::Array<int> used;
    juce::Array<juce::ValueTree> playedTrees;

    for (auto* s : sections)
    {
        used.addIfNotAlreadyThere (s->patternIndex);
        // Remembers the node itself, because its number may change once earlier patterns are
        // removed.
        playedTrees.add (patterns.getChild (s->patternIndex));
    }

    auto* um = getUndoManager();

    // Counts down so that a removal does not shift the indexes still to be visited.
    for (int i = patterns.getNumChildren(); --i >= 0;)
        if (patterns.getChild (i).hasType (IDs::PATTERN) && ! used.contains (i))
            patterns.removeChild (i, um);

    juce::StringArray order;

    for (auto& tree : playedTrees)
        order.add (juce::String (juce::jmax (0, patterns.indexOf (tree))));

    state.setProperty (IDs::sequence, order.joinIntoString (","), um);
}

//==============================================================================
StepClip::PatternInstance::Ptr StepClip::getPatternInstance (int index, bool repeat) const
{
    // With three sections, index 4 gives section 1 when repeating (4 % 3) and the last section, 2,
    // when not. Null comes back only for a negative index or a clip without sections.
    if (sections.isEmpty() || index < 0)
        return {};

    return sections[repeat ? index % sections.size() : juce::jmin (index, sections.size() - 1)];
}

void StepClip::setPatternInstance (int sectionIndex, int patternIndex)
{
    // The change is made on a copy of the list and only its pattern numbers are stored; the clip's
    // own list follows when the property changes. A section index out of range appends, and the
    // pattern number is held to the existing patterns.
    auto newSections = sections;
    auto* instance = new PatternInstance (*this, juce::jlimit (0, juce::jmax (0, getPatterns().size() - 1), patternIndex));

    if (juce::isPositiveAndBelow (sectionIndex, newSections.size()))
        newSections.set (sectionIndex, instance);
    else
        newSections.add (instance);

    storePatternOrder (newSections);
}

void StepClip::insertPatternInstance (int patternIndex, int insertIndex)
{
    auto newSections = sections;
    // A negative insert index appends.
    newSections.insert (insertIndex, new PatternInstance (*this, juce::jlimit (0, juce::jmax (0, getPatterns().size() - 1), patternIndex)));
    storePatternOrder (newSections);
}

void StepClip::storePatternOrder (const juce::ReferenceCountedArray<PatternInstance>& newSections)
{
    juce::StringArray order;

    for (auto* s : newSections)
        order.add (juce::String (s->patternIndex));

    // Setting this property is what triggers rebuildSections(). The text is one undo step, however
    // many sections moved.
    state.setProperty (IDs::sequence, order.joinIntoString (","), getUndoManager());
}

// Brings the section objects in line with the stored text. The pattern numbers are not capped
// here, so a section may name a pattern that does not exist; getSectionLengthBeats() gives such a
// section four beats.
void StepClip::rebuildSections()
{
    auto tokens = juce::StringArray::fromTokens (state[IDs::sequence].toString(), ",", {});
    tokens.removeEmptyStrings();

    juce::ReferenceCountedArray<PatternInstance> newSections;

    for (int i = 0; i < tokens.size(); ++i)
    {
        auto index = juce::jmax (0, tokens[i].trim().getIntValue());   // junk plays pattern 0

        // An instance whose place and pattern are unchanged is kept, so a selection of it
        // survives. Going from "0,1" to "0,2" keeps the first object and replaces the second.
        if (auto* old = sections[i].get(); old != nullptr && old->patternIndex == index)
            newSections.add (old);
        else
            newSections.add (new PatternInstance (*this, index));
    }

    // This copy keeps the replaced instances alive until they have been deselected, and by then
    // the clip already shows the new list.
    auto old = sections;
    sections = newSections;

    for (auto* s : old)
        if (! sections.contains (s))
            SelectionManager::deselectFromAllManagers (s);

    sendChangeMessage();
}

//==============================================================================
void StepClip::copyPropertiesFrom (const Clip& other)
{
    // A clip of another kind copies nothing, not even the common properties.
    auto* o = dynamic_cast<const StepClip*> (&other);

    if (o == nullptr)
        return;

    Clip::copyPropertiesFrom (other);

    if (repeatSequence.get() != o->repeatSequence.get())  repeatSequence = o->repeatSequence.get();
    if (volumeDb.get() != o->volumeDb.get())              volumeDb = o->volumeDb.get();
    if (mute.get() != o->mute.get())                      mute = o->mute.get();

    for (auto id : { IDs::CHANNELS, IDs::PATTERNS })
    {
        // The contents are replaced inside the existing node, without undo. If the other clip
        // lacks the list, an empty one of the same type clears this one.
        auto mine = state.getOrCreateChildWithName (id, nullptr);
        mine.copyPropertiesAndChildrenFrom (o->state.getChildWithName (id).isValid() ? o->state.getChildWithName (id)
                                                                                     : juce::ValueTree (id), nullptr);
    }

    // Stored after the patterns, so that the sections rebuilt from it refer to the copied ones.
    state.setProperty (IDs::sequence, o->state[IDs::sequence], nullptr);
    markChanged();
}

//==============================================================================
void StepClip::updateLiveValues()
{
    // Publishes volume and mute for the audio node, which cannot read the state tree while the
    // message thread changes it. A volume that is not finite plays as 0 dB. The two values do not
    // depend on each other, so relaxed order is enough.
    auto db = volumeDb.get();
    liveVolumeDb.store (std::isfinite (db) ? db : 0.0f, std::memory_order_relaxed);
    liveMute.store (mute.get(), std::memory_order_relaxed);
}

bool StepClip::isInPattern (const juce::ValueTree& v) const
{
    // Two levels up, because a pattern sits in the PATTERNS node, which sits in the clip's state.
    return v.hasType (IDs::PATTERN) && v.getParent().getParent() == state;
}

void StepClip::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    Clip::valueTreePropertyChanged (v, id);

    // Notices may concern nodes outside this clip; those must not mark it as changed.
    if (! v.isAChildOf (state) && v != state)
        return;

    // The repeat flag leaves the section objects as they are, but the rebuild also sends the
    // change message.
    if (v == state && (id == IDs::sequence || id == IDs::repeatSequence))
        rebuildSections();

    if (v == state && (id == IDs::volDb || id == IDs::mute))
        updateLiveValues();

    markChanged();
}

void StepClip::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    Clip::valueTreeChildAdded (parent, child);

    // A child added to a pattern alters what is played without any property of the clip changing.
    if (isInPattern (parent))
        markChanged();
}

void StepClip::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    Clip::valueTreeChildRemoved (parent, child, index);

    if (isInPattern (parent))
        markChanged();
}

//==============================================================================
double StepClip::getSectionLengthBeats (const PatternInstance* section) const
{
    if (section == nullptr)
        return lengthOfEmptySection;

    // Read straight from the tree, so a pattern number out of range gives zero steps and takes the
    // fallback below. At speed 2, 16 steps of 0.25 beats last 2 beats instead of 4.
    auto pattern = state.getChildWithName (IDs::PATTERNS).getChild (section->patternIndex);
    auto speedFactor = 1.0 / getSpeedRatio();
    auto length = (int) pattern[IDs::numNotes] * (double) pattern[IDs::noteLength] * speedFactor;

    // A section that would not move the walk on (no pattern, no steps, a NaN) plays nothing for
    // four beats, as a missing one does.
    return std::isfinite (length) && length > 0.0 ? length : lengthOfEmptySection;
}

// Where each section begins, in Edit beats. The walk starts at the clip's start less its offset,
// so the first entries may lie before the clip. For a clip over beats 8 to 16, an offset reaching
// 2 beats back and sections of 4 beats, the starts are 6, 10 and 14.
juce::Array<double> StepClip::getSectionStartBeats() const
{
    auto& tempo = edit.getTempoSequence();
    auto b = tempo.timeToBeats (getStart() - getOffset());
    auto clipEndBeat = tempo.timeToBeats (getEnd());
    juce::Array<double> starts;

    // Ends because a section's length is always above zero. The loop index is the section number,
    // so sections before the clip still count.
    for (int i = 0; b < clipEndBeat; ++i)
    {
        starts.add (b);
        b += getSectionLengthBeats (getPatternInstance (i, repeatSequence.get()).get());
    }

    return starts;
}

void StepClip::generateMidiSequence (juce::MidiMessageSequence& result, bool inSeconds)
{
    auto& tempo = edit.getTempoSequence();
    auto clipStartBeat = tempo.timeToBeats (getStart());
    auto clipEndBeat = tempo.timeToBeats (getEnd());

    if (sections.isEmpty())
        return;

    auto starts = getSectionStartBeats();

    for (int i = 0; i < starts.size(); ++i)
        if (auto section = getPatternInstance (i, repeatSequence.get()))
            generateMidiSequenceForChannels (result, inSeconds, section->getPattern(), starts.getUnchecked (i),
                                             clipStartBeat, clipEndBeat, tempo);

    // The notes were added channel by channel within each step. Pairing searches forward from a
    // note-on for its note-off, so the events have to be in time order first.
    result.sort();
    result.updateMatchedPairs();
}

void StepClip::generateMidiSequenceForChannels (juce::MidiMessageSequence& result, bool inSeconds, const Pattern& pattern,
                                                double pos, double clipStartBeat, double clipEndBeat, TempoSequence& tempo)
{
    // Seconds are counted from the clip's start, while beats stay Edit beats.
    const auto clipStartTime = inSeconds ? getStart() : 0.0;
    const auto speedFactor = 1.0 / getSpeedRatio();
    auto* grooves = GrooveTemplateManager::getInstance();

    const auto numChannels = getChannels().size();
    const auto numSteps = pattern.getNumNotes();
    const auto noteLength = pattern.getNoteLength();
    const auto stepLength = noteLength * speedFactor;

    struct ChannelSnapshot
    {
        Pattern::RowSnapshot row;
        int midiChannel, note, velocity;
        const GrooveTemplate* groove;
    };

    // Each channel is read once before the steps, so the loop does not go back to the state tree
    // for every note. The limits keep stored values inside MIDI's ranges.
    std::vector<ChannelSnapshot> channels;
    channels.reserve ((size_t) numChannels);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* ch = getChannels()[c];
        channels.push_back ({ pattern.getSnapshot (c), juce::jlimit (1, 16, ch->channel.get()),
                              juce::jlimit (0, 127, ch->noteNumber.get()), juce::jlimit (0, 127, ch->noteValue.get()),
                              grooves != nullptr ? grooves->getTemplateByName (ch->grooveTemplate.get()) : nullptr });
    }

    // A step that is zero, negative or NaN would never carry the position forward.
    if (! (stepLength > 0.0) || ! std::isfinite (stepLength))
        return;

    for (int i = 0; i < numSteps; ++i)
    {
        if (pos >= clipEndBeat)
            break;

        const auto next = pos + stepLength;

        // Steps that end before the clip starts are passed over, but the position still moves on.
        if (next > clipStartBeat)
        {
            for (auto& c : channels)
            {
                if (! c.row.steps[i])
                    continue;

                // A step already running at the clip's start begins there. The gate scales the
                // step's length: 0.5 of a 0.25 beat step sounds for 0.125 beats at speed 1.
                auto start = juce::jmax (pos, clipStartBeat);
                auto end = juce::jmin (pos + c.row.getGate (i) * noteLength * speedFactor, clipEndBeat - endMarginBeats);

                // Drops a note that the cuts have left with no usable length, so no note-off lands
                // on or before its note-on.
                if (end <= start + endMarginBeats)
                    continue;

                if (inSeconds)
                {
                    start = tempo.beatsToTime (start) - clipStartTime;
                    end = tempo.beatsToTime (end) - clipStartTime;

                    // The groove comes after the cuts and in the unit of the result: this branch
                    // shifts seconds, the one below shifts beats.
                    if (c.groove != nullptr)
                    {
                        start = c.groove->editTimeToGroovyTime (start, tempo);
                        end = c.groove->editTimeToGroovyTime (end, tempo);
                    }
                }
                else if (c.groove != nullptr)
                {
                    start = c.groove->beatsTimeToGroovyTime (start);
                    end = c.groove->beatsTimeToGroovyTime (end);
                }

                // Step and channel velocity multiply as fractions of 127: a step of 64 on a
                // channel of 100 gives 0.504 x 0.787, about 0.40.
                auto velocity = (c.row.getVelocity (i) / 127.0f) * (c.velocity / 127.0f);
                result.addEvent (juce::MidiMessage::noteOn (c.midiChannel, c.note, velocity), start);
                result.addEvent (juce::MidiMessage::noteOff (c.midiChannel, c.note, (juce::uint8) c.velocity), end);
            }
        }

        pos = next;
    }
}

AudioNode* StepClip::createAudioNode (CreateAudioNodeParams&)
{
    juce::MidiMessageSequence sequence;
    generateMidiSequence (sequence, true);
    // Volume and mute go in as pointers to the live atomics and are not part of the note
    // velocities, so changing them needs no new sequence.
    return new MidiAudioNode (sequence, 0, getStart(), getEnd(), &liveVolumeDb, &liveMute);
}

} // namespace fervaline_engine
