/*
 * Keeps the key changes of an Edit as PITCH children of a value tree, with a list of setting
 * objects that follows the tree. Edits are made on the tree, through the host's undo manager
 * except in copyFrom, and the list reacts by scheduling one rebuild of the loop data. setState
 * must come first, as it supplies the host and the tree and makes the list; until then there are
 * no settings and inserting returns null. Lookups walk back from the last setting and so need the
 * settings in order of their start.
 */
#include "fervaline_PitchSequence.h"
#include "fervaline_EditTempoHost.h"
#include "fervaline_TempoSequence.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ValueTreeObjectList.h"

namespace fervaline_engine
{

//==============================================================================
/** The settings over the `PITCH` children. Any change tells the Edit to rebuild the loop data
    of its audio clips, once, later (not while the Edit loads). */
class PitchSequence::PitchList  : public ValueTreeObjectList<PitchSetting>,
                                  private juce::AsyncUpdater
{
public:
    PitchList (PitchSequence& s, const juce::ValueTree& v)
        : ValueTreeObjectList<PitchSetting> (v), sequence (s)
    {
        // Called here and not in the base constructor, where the overrides below would not be
        // reached yet.
        rebuildObjects();
    }

    ~PitchList() override
    {
        // An update still pending must not arrive once the list is gone. The objects are freed
        // here as well, while deleteObject can still be reached.
        cancelPendingUpdate();
        freeObjects();
    }

    bool isSuitableType (const juce::ValueTree& v) const override   { return v.hasType (IDs::PITCH); }

    PitchSetting* createNewObject (const juce::ValueTree& v) override
    {
        auto* p = new PitchSetting (sequence, v);
        // The list holds one reference to each setting and deleteObject drops it, so a setting
        // that someone else also holds outlives its removal from the list.
        p->incReferenceCount();
        return p;
    }

    void deleteObject (PitchSetting* p) override    { p->decReferenceCount(); }
    void newObjectAdded (PitchSetting*) override    { changed(); }
    void objectRemoved (PitchSetting*) override     { changed(); }
    void objectOrderChanged() override              { changed(); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override  { changed(); }

private:
    PitchSequence& sequence;

    void changed()
    {
        auto* host = sequence.getHost();

        // Several changes in a row, such as a clear followed by an insert, end in one call of
        // handleAsyncUpdate.
        if (host != nullptr && ! host->isLoading())
            triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        if (auto* host = sequence.getHost())
            host->invalidateAllLoopData();
    }
};

//==============================================================================
PitchSequence::PitchSequence() = default;

PitchSequence::~PitchSequence()
{
    // The list refers back to this sequence, so it goes before the other members.
    list.reset();
}

void PitchSequence::setState (EditTempoHost& h, const juce::ValueTree& v)
{
    FERVALINE_CRASH_TRACER
    host = &h;
    state = v;
    list.reset();
    // The host and state are set before this, because the list asks the sequence for its host
    // whenever something changes.
    list = std::make_unique<PitchList> (*this, state);

    // A tree without key changes gets one at beat 0, so lookups have a setting to return.
    if (getNumPitches() == 0)
        insertPitch (0.0, 60);

    sortItems();
}

void PitchSequence::copyFrom (const PitchSequence& other)
{
    // The null undo manager means that this copy can't be undone.
    FERVALINE_CRASH_TRACER
    state.copyPropertiesAndChildrenFrom (other.state, nullptr);
}

void PitchSequence::clear()
{
    FERVALINE_CRASH_TRACER
    auto firstPitch = getNumPitches() > 0 ? getPitch (0)->getPitch() : 60;

    // Counting down keeps the indexes still to be visited valid after each removal. Children of
    // other types stay.
    for (auto i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (IDs::PITCH))
            state.removeChild (i, getUndoManager());

    // The first pitch was read before the removal, so the sequence restarts with the key it began
    // with.
    insertPitch (0.0, firstPitch);
}

void PitchSequence::sortItems()
{
    struct ByStart
    {
        static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
        {
            // Any foreign child goes after the key changes, so the order stays a strict one.
            auto aIsPitch = a.hasType (IDs::PITCH), bIsPitch = b.hasType (IDs::PITCH);

            if (aIsPitch != bIsPitch)
                return aIsPitch ? -1 : 1;

            if (! aIsPitch)
                return 0;

            double sa = a.getProperty (IDs::start, 0.0), sb = b.getProperty (IDs::start, 0.0);
            return sa < sb ? -1 : (sb < sa ? 1 : 0);
        }
    } comparator;

    // Sorting an already sorted node would still record an undo step; skip it.
    for (int i = 1; i < getNumPitches(); ++i)
    {
        if (getPitch (i)->getStartBeat() < getPitch (i - 1)->getStartBeat())
        {
            // The last argument keeps settings with equal starts in their present order.
            state.sort (comparator, getUndoManager(), true);
            return;
        }
    }
}

juce::UndoManager* PitchSequence::getUndoManager() const
{
    return host != nullptr ? host->getUndoManager() : nullptr;
}

//==============================================================================
int PitchSequence::getNumPitches() const noexcept
{
    return list != nullptr ? list->objects.size() : 0;
}

PitchSetting* PitchSequence::getPitch (int index) const noexcept
{
    return list != nullptr ? list->objects[index] : nullptr;
}

int PitchSequence::indexOfPitchAtOrBefore (double beat) const noexcept
{
    // Index 0 is left out of the loop and serves as the fallback: with settings at beats 0, 8 and
    // 16, beat 10 gives 1 and beat -2 gives 0.
    for (auto i = getNumPitches(); --i > 0;)
        if (getPitch (i)->getStartBeat() <= beat)
            return i;

    return getNumPitches() > 0 ? 0 : -1;
}

PitchSetting* PitchSequence::getPitchAtBeat (double beat) const noexcept
{
    return getPitch (indexOfPitchAtOrBefore (beat));
}

int PitchSequence::indexOfPitchAt (double time) const
{
    // The same walk in seconds; unlike the beat version it gives 0, not -1, for an empty list.
    for (auto i = getNumPitches(); --i > 0;)
        if (time >= getPitch (i)->getStart())
            return i;

    return 0;
}

PitchSetting* PitchSequence::getPitchAt (double time) const
{
    return getPitch (indexOfPitchAt (time));
}

PitchSetting* PitchSequence::insertPitchAtTime (double time)
{
    // The -1 asks insertPitch to take over the pitch in force at that beat. Without a host there
    // is no tempo to convert with, so beat 0 is used.
    return insertPitch (host != nullptr ? host->getTempoSequence().timeToBeats (time) : 0.0, -1);
}

PitchSetting* PitchSequence::insertPitch (double beat, int pitch)
{
    FERVALINE_CRASH_TRACER

    if (list == nullptr || ! std::isfinite (beat))
        return nullptr;

    auto* previous = getPitchAtBeat (beat);

    // A beat holds one setting: inserting there again changes its pitch, or leaves it alone when
    // none was given, and returns it.
    if (previous != nullptr && previous->getStartBeat() == beat)
    {
        if (pitch >= 0)
            previous->setPitch (pitch);

        return previous;
    }

    if (pitch < 0)
        pitch = previous != nullptr ? previous->getPitch() : 60;

    juce::ValueTree v (IDs::PITCH);
    // The node isn't in the tree yet, so its properties need no undo; adding the finished child is
    // the one undoable change.
    v.setProperty (IDs::start, beat, nullptr);
    v.setProperty (IDs::pitch, juce::jlimit (0, 127, pitch), nullptr);

    // The new child goes right after the setting in force: with settings at beats 0 and 16, one at
    // beat 8 lands between them. With no setting yet, -1 appends it.
    state.addChild (v, previous != nullptr ? state.indexOf (previous->state) + 1 : -1, getUndoManager());
    // Adding the child made the list create its object, so the setting is looked up by its tree.
    return getPitch (list->indexOf (v));
}

} // namespace fervaline_engine
