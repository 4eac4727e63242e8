/*
 * Holds a comp group as COMPSECTION child nodes that each store a track id and an end but no
 * start, so a section begins where the one before it ends. getSectionsWithTimes turns the ends
 * into ranges, and the queries, edits and audio code build on those. Edits write to the tree
 * through the Edit's undo manager, and the list base class makes and drops the section objects as
 * nodes come and go. Order in the tree is therefore meaningful, and an edit that moves an end past
 * its neighbours must sort afterwards. Ends are in seconds or beats, and are converted to seconds
 * for playback.
 */
#include "fervaline_TrackComp.h"
#include "fervaline_CompGateRanges.h"
#include "fervaline_Track.h"
#include "../edit/fervaline_Edit.h"
#include "../tempo/fervaline_TempoSequence.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

using TrackComp = TrackCompManager::TrackComp;
using CompSection = TrackCompManager::CompSection;

namespace
{
    constexpr double minimumSectionLength = 0.01;   // in the group's unit

    // A null track accepts every section, blank ones included. A track without a valid id accepts
    // none, so it never picks up the blank sections.
    bool isSectionOf (const CompSection& s, const Track* t)
    {
        return t == nullptr || (t->itemID.isValid() && s.getTrackID() == t->itemID);
    }

    struct SectionEndOrder
    {
        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
        {
            return CompSection::readEnd (a) < CompSection::readEnd (b) ? -1 : 1;
        }
    };
}

//==============================================================================
TrackComp::TrackComp (Edit& e, const juce::ValueTree& v)
    : ValueTreeObjectList<CompSection> (v), state (v), edit (e)
{
    auto* um = getUndoManager();
    name.referTo (state, IDs::name, um, {});
    includedColour.referTo (state, IDs::includedColour, um, juce::Colour ((juce::uint8) 0, 128, 0));
    excludedColour.referTo (state, IDs::excludedColour, um, juce::Colour ((juce::uint8) 255, 0, 0));
    timeFormat.referTo (state, IDs::timecodeFormat, um, seconds);

    // Must run here and not in the base constructor, because it relies on the virtual
    // isSuitableType and createNewObject of this class.
    rebuildObjects();
}

TrackComp::~TrackComp()
{
    notifyListenersOfDeletion();
    // Has to happen before the base destructor, while deleteObject still resolves to this class.
    freeObjects();
}

juce::String TrackComp::getDescription()
{
    return TRANS ("Track Comp Group");
}

juce::UndoManager* TrackComp::getUndoManager() const
{
    return &edit.getUndoManager();
}

//==============================================================================
bool TrackComp::isSuitableType (const juce::ValueTree& v) const
{
    return v.hasType (IDs::COMPSECTION);
}

CompSection* TrackComp::createNewObject (const juce::ValueTree& v)
{
    auto* s = new CompSection (v);
    // The list stores plain pointers, so its share of the ownership is counted by hand;
    // deleteObject gives it back, and a section held elsewhere by a Ptr outlives its node.
    s->incReferenceCount();
    return s;
}

void TrackComp::deleteObject (CompSection* s)
{
    s->decReferenceCount();
}

void TrackComp::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& property)
{
    if (v.hasType (IDs::COMPSECTION))
        if (auto* s = getSectionForNode (v))
            s->updateFrom (property);
}

CompSection* TrackComp::getSectionForNode (const juce::ValueTree& v) const
{
    return objects[indexOf (v)];
}

//==============================================================================
juce::Array<TrackComp::TimedSection> TrackComp::getSectionsWithTimes (const Track* onlyFor) const
{
    juce::Array<TimedSection> result;
    double prevEnd = 0.0;

    for (auto* s : objects)
    {
        // The running maximum keeps ranges from going backwards when ends are out of order: ends
        // 4, 3, 9 give 0-4, 4-4 and 4-9.
        auto end = juce::jmax (prevEnd, s->getEnd());

        if (isSectionOf (*s, onlyFor))
            result.add ({ s, prevEnd, end });

        prevEnd = end;
    }

    return result;
}

CompSection* TrackComp::findSectionAt (double time) const
{
    // Ranges are half open: with ends 4 and 8, time 4 belongs to the second section. Empty
    // sections are never found, nor is a time at or after the last end.
    for (auto& t : getSectionsWithTimes())
        if (t.start <= time && time < t.end)
            return t.section;

    return nullptr;
}

CompSection* TrackComp::findSectionBoundary (const Track* track, double from, double to, bool& isStartEdge) const
{
    for (auto& t : getSectionsWithTimes (track))
    {
        if (from <= t.start && t.start < to)
        {
            isStartEdge = true;
            // A start is stored as the end of the section before, so that one is returned as the
            // section to edit. For the first section this is null with isStartEdge true.
            return objects[objects.indexOf (t.section) - 1];
        }

        if (from <= t.end && t.end < to)
        {
            isStartEdge = false;
            return t.section;
        }
    }

    return nullptr;
}

// Gives the start of the section. An unknown section also gives 0, so callers check membership
// first.
double TrackComp::getEndBefore (const CompSection& s) const
{
    for (auto& t : getSectionsWithTimes())
        if (t.section == &s)
            return t.start;

    return 0.0;
}

//==============================================================================
CompSection* TrackComp::insertSection (double end, ProjectItemID trackID)
{
    if (! std::isfinite (end))
        return nullptr;

    end = juce::jmax (0.0, end);

    juce::ValueTree v (IDs::COMPSECTION);
    // No undo is needed while the node is outside the tree; adding it below is the one undoable
    // step.
    v.setProperty (IDs::track, trackID.toString(), nullptr);
    v.setProperty (IDs::end, end, nullptr);

    // In front of the sections that end at or after it; the sort settles the rest.
    int index = -1;

    // With ends 2, 5, 8 a new end of 5 goes to index 1, ahead of the equal one. If every end is
    // smaller, the index stays -1 and the node is appended.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        if (CompSection::readEnd (state.getChild (i)) < end)
            break;

        index = i;
    }

    state.addChild (v, index, getUndoManager());
    sortSections();
    return getSectionForNode (v);
}

void TrackComp::sortSections()
{
    SectionEndOrder order;
    state.sort (order, getUndoManager(), true);
}

// Does not sort, so a caller can change several ends before putting the nodes in order.
void TrackComp::setEnd (CompSection& s, double newEnd)
{
    s.state.setProperty (IDs::end, newEnd, getUndoManager());
}

CompSection* TrackComp::addSectionAt (double end, const Track* track)
{
    return insertSection (end, track != nullptr ? track->itemID : ProjectItemID());
}

CompSection* TrackComp::splitSectionAt (double time)
{
    auto* holder = findSectionAt (time);
    // The new section takes the front part and the old one keeps the rest: splitting 2-8 at 5
    // gives 2-5 and 5-8 on the same track. Past the last end the new section is blank.
    return insertSection (time, holder != nullptr ? holder->getTrackID() : ProjectItemID());
}

void TrackComp::setSectionTrack (CompSection* s, const Track* track)
{
    if (s != nullptr)
        s->state.setProperty (IDs::track, (track != nullptr ? track->itemID : ProjectItemID()).toString(),
                              getUndoManager());
}

void TrackComp::setSectionEnd (double newEnd, CompSection* s)
{
    if (s == nullptr || ! std::isfinite (newEnd) || objects.indexOf (s) < 0)
        return;

    CompSection::Ptr keep (s);
    auto prevEnd = getEndBefore (*s);

    if (newEnd >= s->getEnd())
    {
        // Growing swallows the sections it covers: with ends 4, 8, 12, stretching the first to 9
        // removes the second and leaves the third as 9-12.
        removeSectionsWithinRange (s, prevEnd, newEnd);
        setEnd (*s, newEnd);
    }
    else
    {
        // Shrinking stops just after the section's start; the next section then begins earlier and
        // fills the space.
        setEnd (*s, juce::jmax (newEnd, prevEnd + minimumSectionLength));
    }

    sortSections();
}

void TrackComp::moveSection (double delta, CompSection* s)
{
    if (s == nullptr || delta == 0.0 || ! std::isfinite (delta))
        return;

    auto index = objects.indexOf (s);
    auto wasFirst = index == 0;

    if (index < 0 || (wasFirst && delta <= 0.0))
        return;

    CompSection::Ptr keep (s);
    juce::Range<double> oldRange (getEndBefore (*s), s->getEnd());
    auto newRange = oldRange + delta;

    if (newRange.getStart() < 0.0)
        newRange = newRange.movedToStartAt (0.0);

    if (newRange == oldRange)
        return;

    // Clears what lies wholly within the old and new positions together. With ends 4, 8, 12,
    // moving the middle section by 5 to 9-13 removes the last one, and the first then stretches to
    // 9.
    removeSectionsWithinRange (s, juce::jmin (oldRange.getStart(), newRange.getStart()),
                                  juce::jmax (oldRange.getEnd(), newRange.getEnd()));

    if (auto* before = objects[objects.indexOf (s) - 1])
        setEnd (*before, newRange.getStart());

    setEnd (*s, newRange.getEnd());

    // The first section has no neighbour to stretch, so a blank one takes up the space in front;
    // otherwise it would still start at 0. insertSection sorts as well.
    if (wasFirst)
        insertSection (newRange.getStart(), {});
    else
        sortSections();
}

void TrackComp::moveSectionTo (double newEnd, CompSection* s)
{
    if (s != nullptr)
        moveSection (newEnd - s->getEnd(), s);
}

void TrackComp::removeSection (CompSection* s)
{
    auto index = objects.indexOf (s);

    if (index < 0)
        return;

    auto* um = getUndoManager();
    auto node = s->state;

    if (auto* next = objects[index + 1])
    {
        // Removing the node would let the next section start earlier and play its track there, so
        // the section is blanked instead. A blank next section can simply absorb the space.
        if (next->hasTrack())
            node.setProperty (IDs::track, ProjectItemID().toString(), um);
        else
            state.removeChild (node, um);
    }
    else if (auto* previous = objects[index - 1])
    {
        // A blank section at the end separates nothing, so it goes together with the last section.
        if (! previous->hasTrack())
        {
            auto previousNode = previous->state;
            state.removeChild (previousNode, um);
        }

        state.removeChild (node, um);
    }
}

int TrackComp::removeSectionsWithinRange (CompSection* except, double start, double end)
{
    auto timed = getSectionsWithTimes();
    juce::ReferenceCountedArray<CompSection> keep;

    // Removing a node makes the list release its section; these references keep the pointers in
    // the snapshot valid throughout the loop.
    for (auto& t : timed)
        keep.add (t.section);

    auto* um = getUndoManager();
    int numRemoved = 0;

    for (int i = timed.size(); --i >= 0;)
    {
        auto& t = timed.getReference (i);

        // Also drops a section whose stored end lies before its start, meaning an earlier section
        // has overtaken it.
        if (t.section != except
             && ((start <= t.start && t.end <= end) || t.section->getEnd() < t.start))
        {
            state.removeChild (t.section->state, um);
            ++numRemoved;
        }

        // Starts never increase going backwards, so no earlier section can lie wholly within the
        // range.
        if (t.start < start)
            break;
    }

    return numRemoved;
}

//==============================================================================
void TrackComp::setTimeFormat (int newFormat)
{
    if ((newFormat != seconds && newFormat != beats) || newFormat == timeFormat.get())
        return;

    auto wasInBeats = isInBeats();
    timeFormat = newFormat;

    if (wasInBeats == isInBeats())
        return;

    auto& tempo = edit.getTempoSequence();

    // Ends are rewritten so that sections keep their place in time when the unit changes.
    for (auto* s : objects)
        setEnd (*s, wasInBeats ? tempo.beatsToTime (s->getEnd()) : tempo.timeToBeats (s->getEnd()));
}

juce::Range<double> TrackComp::toSeconds (const TimedSection& t) const
{
    if (! isInBeats())
        return { t.start, t.end };

    auto& tempo = edit.getTempoSequence();
    return { tempo.beatsToTime (t.start), tempo.beatsToTime (t.end) };
}

juce::Range<double> TrackComp::getTimeRange() const
{
    auto half = CompGateRanges::getCrossfadeSeconds() * 0.5;
    juce::Range<double> result;

    for (auto& t : getSectionsWithTimes())
    {
        if (! t.section->hasTrack())
            continue;

        auto r = toSeconds (t);
        // Widened by half a crossfade at both sides, so a section starting at 0 gives a range that
        // begins below 0 when the crossfade is not zero.
        r = { r.getStart() - half, r.getEnd() + half };
        result = result.isEmpty() ? r : result.getUnionWith (r);
    }

    return result;
}

AudioNode* TrackComp::createAudioNode (Track& track, AudioNode* input)
{
    if (input == nullptr)
        return nullptr;

    juce::Array<juce::Range<double>> times;

    // Only this track's sections are passed on, already in seconds; a track with none passes an
    // empty list.
    for (auto& t : getSectionsWithTimes (&track))
        times.add (toSeconds (t));

    return CompGateRanges::fromSections (times, CompGateRanges::getCrossfadeSeconds()).createNode (input);
}

} // namespace fervaline_engine
