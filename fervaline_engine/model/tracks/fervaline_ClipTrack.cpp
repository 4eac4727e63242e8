/*
 * Keeps a track's clips in step with the CLIP children of its state: edits change the tree, and
 * two listeners on it, ClipList and CollectionClipList, make, drop and group the objects in
 * answer. New nodes are filled in and added by insertNewClip(); splitting builds on that, and
 * cutting a region out of a clip's middle builds on splitting. The collection list is made in the
 * constructor and the clip list in initialise(), so until then the track reports no clips. Clips
 * and collections together are served from a start-ordered cache, rebuilt on the next request
 * after markTrackItemsDirty().
 */
#include "fervaline_ClipTrack.h"
#include "fervaline_AudioTrack.h"
#include "../clips/fervaline_Clip.h"
#include "../clips/fervaline_AudioClipBase.h"
#include "../clips/fervaline_MarkerClip.h"
#include "../clips/fervaline_ClipFactory.h"
#include "../clips/fervaline_CollectionClip.h"
#include "../loops/fervaline_LoopInfo.h"
#include "../edit/fervaline_Edit.h"
#include "../view/fervaline_EditViewState.h"
#include "../edit/fervaline_MarkerManager.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../audio_files/fervaline_AudioFileInfo.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_StretchModes.h"
#include "../../utilities/fervaline_TempoRemapSettings.h"
#include "../../utilities/fervaline_ValueTreeObjectList.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace fervaline_engine
{

namespace
{
    // ValueTree::sort() wants an object with a compareElements() method. getSortedIndex() uses the
    // same Clip order, so insertion and sorting agree.
    struct TrackChildComparator
    {
        static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
        {
            return Clip::compareTrackChildren (a, b);
        }
    };

    /** Splits a plain non-negative decimal ("12.5", "3", "0.25") into its integer digits without
        leading zeros and its fraction digits; false for any other text. */
    bool splitPlainDecimal (const juce::var& v, std::string_view& integer, std::string_view& fraction)
    {
        // A start set in memory, as insertNewClip() does, is a double and not text; it is turned
        // down here and isStartBefore() compares the values directly.
        if (! v.isString())
            return false;

        auto* text = v.toString().toRawUTF8();     // the var keeps the string alive
        // Without a point the whole text is the integer part. A second point ends up in the
        // fraction, where allDigits refuses it, as it refuses a sign, space or exponent in either
        // part.
        std::string_view all (text);
        auto point = all.find ('.');
        integer = all.substr (0, point);
        fraction = point == std::string_view::npos ? std::string_view() : all.substr (point + 1);

        auto allDigits = [] (std::string_view d)
        {
            return std::all_of (d.begin(), d.end(), [] (char c) { return c >= '0' && c <= '9'; });
        };

        if (integer.size() + fraction.size() == 0 || ! allDigits (integer) || ! allDigits (fraction))
            return false;

        // Leading zeros must go because isStartBefore() takes the longer integer part as the
        // larger number: "007" becomes "7", and the integer part of "0.25" becomes empty.
        while (! integer.empty() && integer.front() == '0')
            integer.remove_prefix (1);

        return true;
    }

    /** Whether the clip start a is less than b, as the doubles read from them compare. Reading a
        number keeps the order of the values it reads, so two plain decimals whose texts do not
        put a first need no reading at all; that is nearly every pair of a loaded track. */
    bool isStartBefore (const juce::var& a, const juce::var& b)
    {
        std::string_view intA, fracA, intB, fracB;

        if (splitPlainDecimal (a, intA, fracA) && splitPlainDecimal (b, intB, fracB))
        {
            auto textLess = [&]
            {
                // With no leading zeros, more digits mean a larger number: 99 comes before 100
                // although '9' sorts after '1'.
                if (intA.size() != intB.size())
                    return intA.size() < intB.size();

                if (auto c = intA.compare (intB); c != 0)
                    return c < 0;

                // The shorter fraction is read as if padded with zeros: 12.5 against 12.50 finds
                // no difference, and 12.45 against 12.5 is settled by the first digit, 4 against
                // 5.
                for (size_t i = 0; i < std::max (fracA.size(), fracB.size()); ++i)
                {
                    auto da = i < fracA.size() ? fracA[i] : '0', db = i < fracB.size() ? fracB[i] : '0';

                    if (da != db)
                        return da < db;
                }

                return false;
            };

            // Less as text may still read as equal doubles: only then is reading needed.
            if (! textLess())
                return false;
        }

        return static_cast<double> (a) < static_cast<double> (b);
    }

    /** Stable: clips by start, other node types in a fixed order; no undo step when in order. */
    void sortTrackChildren (juce::ValueTree& trackNode, juce::UndoManager* um)
    {
        // Loaded tracks are nearly always in order already: one pass instead of a sort that
        // reads every clip's start many times over. Between two clips the order is that of
        // their starts, so each start is read once and carried to the next pair.
        auto previous = trackNode.getChild (0);
        auto previousIsClip = previous.hasType (IDs::CLIP);

        for (int i = 1; i < trackNode.getNumChildren(); ++i)
        {
            auto child = trackNode.getChild (i);
            auto isClip = child.hasType (IDs::CLIP);

            // Equal starts do not count as out of order: 1, 2, 2, 3 passes untouched, while 1, 3,
            // 2 is caught at the third child.
            auto outOfOrder = isClip && previousIsClip ? isStartBefore (child[IDs::start], previous[IDs::start])
                                                       : Clip::compareTrackChildren (child, previous) < 0;

            if (outOfOrder)
            {
                TrackChildComparator comparator;
                // The last argument keeps equal elements in their present order. One sort settles
                // the whole list, so the scan need not go on.
                trackNode.sort (comparator, um, true);
                return;
            }

            previous = std::move (child);
            previousIsClip = isClip;
        }
    }

    /** Where a clip node goes among the track's children so that they stay in order. */
    int getSortedIndex (const juce::ValueTree& trackNode, const juce::ValueTree& clipNode)
    {
        // Stops at the first child that belongs after the clip, so a clip goes behind those with
        // the same start: among starts 0, 4, 4, 8 a new 4 gets index 3. With no later child the
        // result is the child count, which appends.
        int index = 0;

        for (; index < trackNode.getNumChildren(); ++index)
            if (Clip::compareTrackChildren (clipNode, trackNode.getChild (index)) < 0)
                break;

        return index;
    }
}

//==============================================================================
/** One Clip per CLIP child, in child order; re-sorts the children by start once per message
    loop turn after clips come, go or move. */
class ClipTrack::ClipList  : public ValueTreeObjectList<Clip>,
                             private juce::AsyncUpdater
{
public:
    // The objects are built here and not by the base constructor, because createNewObject() is
    // virtual and needs the track reference to be set. The track's clipList is still null
    // meanwhile, so getClips() is empty until this constructor returns.
    explicit ClipList (ClipTrack& t)
        : ValueTreeObjectList<Clip> (t.state), track (t)
    {
        rebuildObjects();
        track.markTrackItemsDirty();
    }

    ~ClipList() override
    {
        // No sort may fire once the clips start to go.
        cancelPendingUpdate();

        // Other holders of a reference can keep a clip alive beyond this list, so its pointer to
        // the track is cleared. A clip that has gone over to another track keeps that one.
        for (auto* c : objects)
            if (c->getClipTrack() == &track)
                c->setTrack (nullptr);

        // Has to happen in this destructor: in the base destructor a call to deleteObject() would
        // no longer reach the override below.
        freeObjects();
    }

    bool isSuitableType (const juce::ValueTree& v) const override   { return v.hasType (IDs::CLIP); }

    // Hands the list a raw pointer that carries one reference, taken by incReferenceCount() and
    // given back in deleteObject(). Without it the clip would die with the local pointer on
    // return.
    Clip* createNewObject (const juce::ValueTree& v) override
    {
        auto clip = createClipFromState (v, track, track.edit.getProjectItemID().getProjectNumber());

        if (clip == nullptr)
            return nullptr;

        clip->setTrack (&track);

        // During loading this is how grouped clips reach their collection: the tree listener looks
        // clips up through getClips(), which is still empty then. The track's collection list must
        // therefore exist before this one.
        if (clip->isGrouped())
            track.addToCollectionClip (*clip);

        track.markTrackItemsDirty();
        clip->incReferenceCount();
        return clip.get();
    }

    void deleteObject (Clip* c) override
    {
        // The cached item array holds raw pointers, so it must be rebuilt before it is used again
        // after a clip has gone.
        track.markTrackItemsDirty();

        // A clip moved to another track has been taken over there already.
        if (c->getClipTrack() == &track && c->state.getParent() != parent)
            c->setTrack (nullptr);

        c->decReferenceCount();
    }

    void newObjectAdded (Clip* c) override      { clipsChanged (c); }
    void objectRemoved (Clip* c) override       { clipsChanged (c); }
    void objectOrderChanged() override          { clipsChanged (nullptr); }

    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override
    {
        // A ValueTree listener also hears of changes deeper in the tree, so the parent check keeps
        // out nodes that are not direct children.
        if ((id == IDs::start || id == IDs::length) && v.hasType (IDs::CLIP) && v.getParent() == parent)
        {
            // The sort is put off and not done here, so a loop that moves several clips, such as
            // the one in insertSpaceIntoTrack(), does not have the child order change beneath it.
            triggerAsyncUpdate();
            track.markTrackItemsDirty();
        }
    }

private:
    ClipTrack& track;

    // Null stands for a change of order alone, with no single clip to look at. A clip of unknown
    // type changes nothing here, neither the freeze state nor the order.
    void clipsChanged (Clip* c)
    {
        if (c != nullptr && c->type == TrackItem::Type::unknown)
            return;

        track.markChanged();
        track.setFrozen (false, Track::groupFreeze);

        // The track's constructor has sorted the children already, so loading needs no further
        // sort.
        if (! track.edit.isLoading())
            triggerAsyncUpdate();

        track.markTrackItemsDirty();
    }

    void handleAsyncUpdate() override
    {
        // Goes through the undo manager, unlike the sort in the constructor, because the
        // reordering happens to a live Edit whose earlier steps must still find their children
        // when undone.
        sortTrackChildren (track.state, &track.edit.getUndoManager());
    }

    JUCE_DECLARE_NON_COPYABLE (ClipList)
};

//==============================================================================
/** The collection clips of the track's grouped clips, at most one per group id; follows the
    group ids, positions and presence of the clip nodes. */
class ClipTrack::CollectionClipList  : private juce::ValueTree::Listener
{
public:
    explicit CollectionClipList (ClipTrack& t) : track (t), state (t.state)
    {
        state.addListener (this);
    }

    ~CollectionClipList() override
    {
        state.removeListener (this);
    }

    // Null when the group has no collection on this track. The linear search relies on
    // findOrCreate() to keep group ids unique among the collections it makes.
    CollectionClip* find (ProjectItemID groupID) const
    {
        for (auto* cc : collectionClips)
            if (cc->getGroupID() == groupID)
                return cc;

        return nullptr;
    }

    CollectionClip* findOrCreate (ProjectItemID groupID)
    {
        if (auto* cc = find (groupID))
            return cc;

        track.markTrackItemsDirty();
        // The array takes the owning reference; the returned pointer is good for as long as the
        // collection stays in the array.
        return collectionClips.add (new CollectionClip (track, groupID));
    }

    void add (Clip& clip)
    {
        auto* cc = findOrCreate (clip.getGroupID());

        // A locked collection takes no new clip, but its range is still brought up to date.
        if (! cc->isLocked())
            cc->addClip (&clip);

        cc->updateRange();
        track.markTrackItemsDirty();
    }

    juce::ReferenceCountedArray<CollectionClip> collectionClips;

private:
    ClipTrack& track;
    // Listeners belong to this particular ValueTree object and not to the data it refers to, so it
    // has to be a member that lives as long as the listening does.
    juce::ValueTree state;

    Clip* findClip (const juce::ValueTree& v) const
    {
        return dynamic_cast<Clip*> (track.findItemForID (readMediaId (v)));
    }

    bool isClipNode (const juce::ValueTree& v) const
    {
        return v.hasType (IDs::CLIP) && v.getParent() == state;
    }

    /** Takes the clip out of the collections that hold it; an emptied collection goes. */
    void removeFromCollections (Clip& clip)
    {
        for (int i = 0; i < collectionClips.size(); ++i)
        {
            auto* cc = collectionClips.getObjectPointerUnchecked (i);

            if (! cc->containsClip (&clip))
                continue;

            cc->removeClip (&clip);
            track.markTrackItemsDirty();

            // What is left may span less than before, so the range is worked out again.
            if (cc->getNumClips() > 0)
            {
                cc->updateRange();
                continue;
            }

            collectionClips.remove (i);
            break;
        }
    }

    // A new group id moves the clip between collections; a new start or length only stretches or
    // shrinks the collection it is in.
    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override
    {
        if (! isClipNode (v))
            return;

        if (id == IDs::groupId)
        {
            if (auto* clip = findClip (v))
            {
                // Holds the clip while its old collection lets go of it, since it is used again
                // afterwards. Removal comes first so that the clip does not stay in the old
                // group's collection when it joins the new one.
                Clip::Ptr keepAlive (clip);
                removeFromCollections (*clip);

                if (clip->isGrouped())
                {
                    add (*clip);
                    SelectionManager::deselectFromAllManagers (clip);
                }
            }
        }
        else if ((id == IDs::start || id == IDs::length) && ! collectionClips.isEmpty())
        {
            // Reached only when there is some collection, which spares tracks without groups an id
            // search on each move.
            if (auto* clip = findClip (v))
            {
                if (clip->isGrouped())
                {
                    if (auto* cc = find (clip->getGroupID()))
                    {
                        cc->updateRange();
                        track.markTrackItemsDirty();
                    }
                }
            }
        }
    }

    // Finds the clip only if ClipList has already made it for this node. If not, createNewObject()
    // adds it to its collection when it does.
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override
    {
        if (parent == state && child.hasType (IDs::CLIP))
            if (auto* clip = findClip (child))
                if (clip->isGrouped())
                    add (*clip);
    }

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override
    {
        if (parent != state || ! child.hasType (IDs::CLIP))
            return;

        // Works from the id in the removed node and not from a Clip, because ClipList may have
        // dropped the object by now.
        auto id = readMediaId (child);

        for (int i = 0; i < collectionClips.size(); ++i)
        {
            auto* cc = collectionClips.getObjectPointerUnchecked (i);

            if (! cc->removeClipWithID (id))
                continue;

            track.markTrackItemsDirty();

            if (cc->getNumClips() == 0)
            {
                collectionClips.remove (i);
                break;
            }

            cc->updateRange();
        }
    }

    JUCE_DECLARE_NON_COPYABLE (CollectionClipList)
};

//==============================================================================
ClipTrack::ClipTrack (Edit& e, const juce::ValueTree& v, int kind, double defH, double minH, double maxH)
    : Track (e, v, kind, defH, minH, maxH)
{
    // Sorted before any clip object exists, so ClipList starts out in start order. No undo manager
    // is passed: putting a loaded track in order is not a user's edit.
    sortTrackChildren (state, nullptr);
    // Must be there before initialise() makes the clip list, whose createNewObject() passes
    // grouped clips to it.
    collectionClipList = std::make_unique<CollectionClipList> (*this);
}

ClipTrack::~ClipTrack()
{
    // The cached raw pointers go first, then the collections, then the clips they were built from.
    trackItems.clear();
    collectionClipList.reset();
    clipList.reset();
}

void ClipTrack::initialise()
{
    Track::initialise();

    // Made here, not in the constructor: the factory asks the finished track what it accepts.
    clipList = std::make_unique<ClipList> (*this);
}

//==============================================================================
const juce::Array<Clip*>& ClipTrack::getClips() const
{
    // The shared empty array lets callers loop before initialise() without a check. Otherwise this
    // is the live list, which changes when clips are added or removed, so code that does either
    // while looping collects its clips first.
    static const juce::Array<Clip*> none;
    return clipList != nullptr ? clipList->objects : none;
}

Clip::Ptr ClipTrack::findClipForState (const juce::ValueTree& v) const
{
    // ValueTree's == asks whether both refer to the same node, so a copy with equal properties
    // does not match.
    for (auto* c : getClips())
        if (c->state == v)
            return c;

    return {};
}

bool ClipTrack::containsClip (const Clip* c) const
{
    return c != nullptr && indexOfClip (c) >= 0;
}

int ClipTrack::indexOfClip (const Clip* c) const
{
    return getClips().indexOf (const_cast<Clip*> (c));
}

double ClipTrack::getLatestClipEnd() const
{
    double end = 0.0;

    // Looks at all clips because the one that starts last need not end last: with 0 to 10 and 4 to
    // 6 the answer is 10. An empty track gives 0.
    for (auto* c : getClips())
        end = juce::jmax (end, c->getEnd());

    return end;
}

bool ClipTrack::hasAudioClipUsingFile (const AudioFile& f) const
{
    for (auto* c : getClips())
        if (auto* audio = dynamic_cast<AudioClipBase*> (c))
            if (audio->isUsingFile (f))
                return true;

    return false;
}

//==============================================================================
Clip* ClipTrack::insertNewClip (TrackItem::Type kind, juce::Range<double> range, SelectionManager* sm)
{
    FERVALINE_CRASH_TRACER

    edit.startUndoTransactionTimer();

    // The MIDI editor of a track's first MIDI clip starts from the default note range.
    if (kind == TrackItem::Type::midi)
    {
        if (auto* at = dynamic_cast<AudioTrack*> (this))
        {
            // Asked before the insertion, since the new clip would count as well afterwards.
            auto hasMidiClip = std::any_of (getClips().begin(), getClips().end(),
                                            [] (Clip* c) { return c->type == TrackItem::Type::midi; });

            if (! hasMidiClip)
                at->resetMidiEditorRange();
        }
    }

    auto* clip = insertNewClip (TRANS (TrackItem::getNewItemName (kind)), kind, false, false, {},
                                edit.createNewProjectItemID(), range.getStart(), range.getLength(), 0.0, {});

    if (sm != nullptr && clip != nullptr)
    {
        sm->select (clip, false);
        sm->revealSelection();
    }

    return clip;
}

// Fills in a node, adds it to the state and returns the Clip that ClipList made from it while
// addChild() ran. Returns null when the start is NaN or too late, when no length is left, or when
// no clip was made. A given node keeps the sync, autoCrossfade and LOOPINFO it already has, which
// is what lets splitClip() pass a copy of an existing clip.
Clip* ClipTrack::insertNewClip (const juce::String& name, TrackItem::Type kind, bool deleteExistingClips,
                                bool alignToFirstMark, juce::ValueTree node, ProjectItemID clipID,
                                double start, double length, double offset, ProjectItemID sourceID)
{
    FERVALINE_CRASH_TRACER

    if (std::isnan (start) || start >= Clip::maximumLength)
        return nullptr;

    // A negative start moves to 0 and the length stays: -2 with length 5 becomes 0 to 5.
    start = juce::jmax (0.0, start);

    // Written as a negated comparison so that NaN, for which all comparisons are false, becomes 0
    // too. The offset below is treated the same way.
    if (! (length > 0.0))
        length = 0.0;

    // Keeps the clip's end within maximumLength; the subtraction is positive because later starts
    // were refused above.
    length = juce::jmin (length, Clip::maximumLength - start);

    // A clip of no length shows nothing and would be dropped at the next load.
    if (length <= 0.0)
        return nullptr;

    if (! (offset > 0.0))
        offset = 0.0;

    if (! clipID.isValid())
        clipID = edit.createNewProjectItemID();

    // A node can have one parent at a time, so one that is in a tree is copied and its owner keeps
    // it. A free node is used as it is and the caller sees it change.
    if (! node.isValid())
        node = juce::ValueTree (IDs::CLIP);
    else if (node.getParent().isValid())
        node = node.createCopy();

    setFrozen (false, groupFreeze);

    if (deleteExistingClips)
        deleteRegion ({ start, start + length }, nullptr);

    // Properties are set without the undo manager because the node is not in the Edit yet. The
    // addChild() further down is the recorded step, and undoing it takes the finished clip away
    // whole.
    node.setProperty (IDs::name, name, nullptr);
    node.setProperty (IDs::type, TrackItem::typeToString (kind), nullptr);
    node.setProperty (IDs::start, start, nullptr);
    node.setProperty (IDs::length, length, nullptr);
    node.setProperty (IDs::offset, offset, nullptr);

    if (sourceID.isValid())
        node.setProperty (IDs::source, sourceID.toString(), nullptr);

    auto& remap = getTempoRemapSettings();

    if (kind == TrackItem::Type::midi)
    {
        if (! node.hasProperty (IDs::sync))
            node.setProperty (IDs::sync, remap.get (TempoRemapSettings::Option::midiClips) ? 0 : 1, nullptr);
    }
    else if (kind == TrackItem::Type::wave || kind == TrackItem::Type::edit)
    {
        if (sourceID.isValid() && ! node.getChildWithName (IDs::LOOPINFO).isValid())
        {
            // A source without a file leaves an empty LOOPINFO, which then adds nothing to the
            // node.
            auto sourceFile = edit.findSourceFileForItem (sourceID);
            auto loopState = sourceFile != juce::File() ? AudioFile (sourceFile).getInfo().loopInfo : juce::ValueTree();
            LoopInfo loopInfo (loopState.isValid() ? loopState.createCopy() : juce::ValueTree (IDs::LOOPINFO),
                               nullptr, false);

            if (loopInfo.getRootNote() != -1)
                node.setProperty (IDs::autoPitch, true, nullptr);

            if (loopInfo.isLoopable())
            {
                node.setProperty (IDs::autoTempo, true, nullptr);
                node.setProperty (IDs::stretchMode, true, nullptr);
                node.setProperty (IDs::elastiqueMode, (int) StretchMode::elastiquePro, nullptr);

                // The loop's beats replace the length passed in. At a steady 2 beats per second a
                // loop of 8 beats gets 4 seconds; taking the difference of two times, not a fixed
                // rate, also covers a tempo change inside the loop.
                auto& tempo = edit.getTempoSequence();
                auto startBeat = tempo.timeToBeats (start);
                auto loopLength = tempo.beatsToTime (startBeat + loopInfo.getNumBeats()) - tempo.beatsToTime (startBeat);
                node.setProperty (IDs::length, juce::jlimit (0.0, Clip::maximumLength - start, loopLength), nullptr);
            }

            auto copy = loopInfo.getStateCopy();

            if (copy.getNumProperties() > 0 || copy.getNumChildren() > 0)
                node.appendChild (copy, nullptr);
        }

        if (! node.hasProperty (IDs::sync))
        {
            // Depends on autoTempo, which the loop data may just have switched on, so this has to
            // come after that block.
            auto option = static_cast<bool> (node[IDs::autoTempo]) ? TempoRemapSettings::Option::autoTempoClips
                                                                    : TempoRemapSettings::Option::audioClips;
            node.setProperty (IDs::sync, remap.get (option) ? 0 : 1, nullptr);
        }

        if (! node.hasProperty (IDs::autoCrossfade))
            if (static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::xFade)))
                node.setProperty (IDs::autoCrossfade, true, nullptr);
    }

    // The id has to be in the node before it is added, because the clip is built from the node
    // during addChild().
    node.setProperty (IDs::mediaId, clipID.toString(), nullptr);

    if (kind == TrackItem::Type::marker && ! node.hasProperty (IDs::sync))
    {
        if (getKind() == barsBeatsMarkerTrackKind)
            node.setProperty (IDs::sync, (int) Clip::syncBarsBeats, nullptr);
        else if (getKind() == timecodeMarkerTrackKind)
            node.setProperty (IDs::sync, (int) Clip::syncAbsolute, nullptr);
    }

    // The sorted position keeps the children in order at once, without waiting for ClipList's
    // delayed sort.
    state.addChild (node, getSortedIndex (state, node), &edit.getUndoManager());

    // The factory may have had to give the node a fresh id: find the clip by its node.
    auto clip = findClipForState (node);

    if (clip == nullptr)
        return nullptr;

    if (auto* at = dynamic_cast<AudioTrack*> (this))
    {
        if (clip->getColour() == clip->getDefaultColour())
        {
            // Spreads nine hues over the track numbers: track 1 gets 0, track 9 gets 8/9 and track
            // 10 gets 0 again. The added 9 keeps the remainder from being negative for number 0, a
            // track in no list, which gets 8/9.
            auto n = at->getAudioTrackNumber();
            auto hue = (float) (((n - 1) % 9 + 9) % 9) / 9.0f;
            clip->setColour (clip->getDefaultColour().withHue (hue));
        }
    }

    if (alignToFirstMark)
    {
        // Moves the clip back so that its first mark falls on the requested start. With a mark at
        // 3, an offset of 1 and a start of 10, the mark is 2 into the clip and the clip goes to 8.
        // A mark outside the clip counts as its nearest edge, and the start stops at 0.
        auto marks = edit.getMarksForItem (clip->getSourceID());
        auto toFirstMark = marks.isEmpty() ? 0.0
                                           : juce::jlimit (0.0, clip->getLength(), marks.getFirst() - clip->getOffset());
        clip->setStart (juce::jmax (0.0, clip->getStart() - toFirstMark), false, false);
    }

    return clip.get();
}

Clip* ClipTrack::insertNewClipForView (EditViewState& view, TrackItem::Type kind, SelectionManager* sm)
{
    auto fit = static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::fitClipsToRegion));
    return insertNewClip (kind, getNewClipPosition (view, view.cursorPosition.get(), kind, fit), sm);
}

// Works out where a new clip would go and changes nothing. A marker gets one bar; others get the
// marked region if asked for and long enough, or else a share of the visible time, in whole bars
// for MIDI.
juce::Range<double> ClipTrack::getNewClipPosition (EditViewState& view, double time, TrackItem::Type kind,
                                                   bool fitToMarkedRegion) const
{
    // A clip fills 60 percent of the visible time: 9 seconds in a view of 15.
    auto viewPart = (view.viewRight.get() - view.viewLeft.get()) * 0.6;

    // Stands when there is no usable tempo or time signature at this time; it equals a 4/4 bar at
    // 120 bpm.
    double barLength = 2.0;

    // A whole note lasts 240 / bpm seconds. For 6/8 at 120 bpm that gives 240 / (8 * 120) * 6 =
    // 1.5 seconds.
    if (auto* tempo = edit.getTempoSequence().getTempoAt (time))
        if (auto* sig = tempo->getTimeSig())
            if (sig->getDenominator() > 0 && tempo->bpm.get() > 0.0)
                barLength = 240.0 / (sig->getDenominator() * tempo->bpm.get()) * sig->getNumerator();

    double length = viewPart;

    if (kind == TrackItem::Type::marker)
    {
        length = barLength;
    }
    else
    {
        if (fitToMarkedRegion)
        {
            // The two marks may be in either order. A region shorter than 2 seconds is passed
            // over, and one that is used also sets the start, so the given time is then ignored.
            auto lo = juce::jmin (view.markIn.get(), view.markOut.get());
            auto hi = juce::jmax (view.markIn.get(), view.markOut.get());

            if (hi - 2.0 >= lo)
                return { lo, hi };
        }

        // A new Edit's format is empty, which reads as bars and beats too.
        auto inBars = kind == TrackItem::Type::midi
                       || (kind == TrackItem::Type::unknown && edit.getTimecodeFormat() == TimeDisplayFormat::barsBeats);

        // Rounds down to whole bars but never below one: 9 seconds with 2-second bars gives 4
        // bars, 8 seconds, while 1.2 seconds gives one bar of 2.
        if (inBars && barLength > 0.0)
            length = juce::jmax (std::floor (viewPart / barLength), 1.0) * barLength;
    }

    return { time, juce::jmax (time + length, time) };
}

// Moves a clip here from wherever it is, or adds a free one. True also when it is on this track
// already; false for null or a full track, in which case the clip stays where it was.
bool ClipTrack::addClip (Clip::Ptr clip)
{
    if (clip == nullptr)
        return false;

    if (clip->state.getParent() == state)
        return true;

    if (getClips().size() >= maximumNumClips)
    {
        GlobalFunctions::showBubbleMessage (TRANS ("Can't add any more clips to a single track!"));
        return false;
    }

    auto* um = &edit.getUndoManager();
    auto oldParent = clip->state.getParent();

    // The node must leave its old parent before it can join this one. Both steps go to the undo
    // manager, so undo can put the clip back, and the pointer taken by value keeps the clip alive
    // in between.
    if (oldParent.isValid())
        oldParent.removeChild (clip->state, um);

    state.addChild (clip->state, getSortedIndex (state, clip->state), um);
    markChanged();
    edit.startUndoTransactionTimer();
    return true;
}

//==============================================================================
Clip* ClipTrack::splitClip (Clip& clip, double time)
{
    FERVALINE_CRASH_TRACER

    setFrozen (false, groupFreeze);

    // Both halves must be longer than a millisecond: a clip from 2 to 6 is not split at 2.0005. A
    // clip in a group is not split either.
    if (! containsClip (&clip) || ! (clip.getStart() < time - 0.001) || ! (clip.getEnd() > time + 0.001)
         || clip.isGrouped())
        return nullptr;

    edit.startUndoTransactionTimer();
    Clip::Ptr keepAlive (&clip);

    // The new clip is a full copy at the same place; the cut comes about below, when its start and
    // the old clip's end are both set to the split time.
    Clip::Ptr newClip = insertNewClip (clip.getName(), clip.type, false, false, clip.state.createCopy(),
                                       edit.createNewProjectItemID(), clip.getStart(), clip.getLength(),
                                       clip.getOffset(), clip.getSourceID());

    if (newClip == nullptr)
        return nullptr;

    // The fades at the cut are dropped, so the outer fades remain: the fade-in on the left half
    // and the fade-out on the right.
    if (auto* audio = dynamic_cast<AudioClipBase*> (newClip.get()))
        audio->setFadeIn (0.0);

    if (auto* audio = dynamic_cast<AudioClipBase*> (&clip))
        audio->setFadeOut (0.0);

    newClip->setStart (time, true, false);
    clip.setEnd (time, true);

    auto* oldMarker = dynamic_cast<MarkerClip*> (&clip);
    auto* newMarker = dynamic_cast<MarkerClip*> (newClip.get());

    if (oldMarker != nullptr && newMarker != nullptr)
    {
        // The right half needs a marker number of its own. A default name follows that number,
        // while another name is counted up, so "Verse 1" gives "Verse 2".
        auto number = edit.getMarkerManager().findUnusedMarkerNumber (oldMarker->getMarkerID());
        auto defaultName = TRANS ("Marker") + " " + juce::String (oldMarker->getMarkerID());

        newMarker->setMarkerNumber (number);
        newMarker->setName (oldMarker->getName() == defaultName ? TRANS ("Marker") + " " + juce::String (number)
                                                                 : incrementTrailingNumber (oldMarker->getName()));
    }

    auto loopBeats = newClip->getLoopLengthBeats();

    if (loopBeats > 0.0)
    {
        // Takes whole passes of the loop out of the right half's offset: 10 beats into a loop of 4
        // is 2 passes and 2 beats, which is 1 second at 2 beats per second. The small addend lets
        // an offset a rounding error short of a full pass count as one.
        auto offsetBeats = newClip->getOffsetInBeats();
        auto wholeLoops = (int) (offsetBeats / loopBeats + 0.00001);

        if (wholeLoops != 0)
            newClip->setOffset ((offsetBeats - wholeLoops * loopBeats)
                                  / edit.getTempoSequence().getBeatsPerSecondAt (newClip->getStart()));
    }

    return newClip.get();
}

void ClipTrack::splitAt (double time)
{
    // Collected first because splitClip() adds clips to the list that is being looped over.
    juce::ReferenceCountedArray<Clip> spanning;

    for (auto* c : getClips())
        if (c->getStart() <= time && time < c->getStart() + c->getLength())
            spanning.add (c);

    for (int i = spanning.size(); --i >= 0;)
        splitClip (*spanning.getObjectPointerUnchecked (i), time);
}

void ClipTrack::deleteRegion (juce::Range<double> range, SelectionManager* sm)
{
    setFrozen (false, groupFreeze);
    setFrozen (false, individualFreeze);

    juce::ReferenceCountedArray<Clip> overlapping;

    // Clips that merely touch the range are left alone: 4 to 8 does not affect a clip from 8 to
    // 10. They are collected with references since the next loop may remove them from the track.
    for (auto* c : getClips())
        if (c->getStart() < range.getEnd() && c->getStart() + c->getLength() > range.getStart())
            overlapping.add (c);

    for (int i = overlapping.size(); --i >= 0;)
        deleteRegionOfClip (overlapping.getObjectPointerUnchecked (i), range, sm);

    edit.startUndoTransactionTimer();
}

// Three cases: a clip wholly inside the range goes, a range wholly inside the clip leaves a piece
// on both sides, and an overlap at one end is trimmed. The pointer is taken by value so that the
// clip outlives its removal.
void ClipTrack::deleteRegionOfClip (Clip::Ptr clip, juce::Range<double> range, SelectionManager* sm)
{
    if (clip == nullptr)
        return;

    setFrozen (false, groupFreeze);
    setFrozen (false, individualFreeze);

    if (clip->getStart() >= range.getStart() && clip->getStart() + clip->getLength() <= range.getEnd())
    {
        clip->removeFromParentTrack();
        return;
    }

    if (range.getStart() > clip->getStart() && clip->getEnd() > range.getEnd())
    {
        // For a clip from 0 to 10 and a range of 4 to 6, the split at 4 gives 0 to 4 and 4 to 10,
        // and the right part then starts at 6.
        if (Clip::Ptr right = splitClip (*clip, range.getStart()))
        {
            right->setStart (range.getEnd(), true, false);
            clip->setEnd (range.getStart(), true);
            SelectionManager::deselectFromAllManagers (clip.get());

            if (sm != nullptr)
                sm->select (right.get(), true);
        }

        return;
    }

    clip->trimAwayOverlap (range);
}

void ClipTrack::removeZeroLengthClips()
{
    // A copy of the list, because removeFromParentTrack() changes the original.
    auto clips = getClips();

    for (int i = clips.size(); --i >= 0;)
        if (clips.getUnchecked (i)->getLength() <= 0.0)
            clips.getUnchecked (i)->removeFromParentTrack();
}

void ClipTrack::insertSpaceIntoTrack (double time, double amount)
{
    Track::insertSpaceIntoTrack (time, amount);

    juce::ReferenceCountedArray<Clip> later;
    auto& clips = getClips();

    for (int i = clips.size(); --i >= 0;)
    {
        auto* c = clips.getUnchecked (i);

        // The middle of the clip decides: with the space at 10, a clip from 8 to 14 has its middle
        // at 11 and moves, while one from 6 to 12 has it at 9 and ends the walk.
        if (c->getStart() + c->getLength() * 0.5 < time)
            break;

        later.add (c);
    }

    for (int i = later.size(); --i >= 0;)
    {
        auto* c = later.getObjectPointerUnchecked (i);
        c->setStart (c->getStart() + amount, false, true);
    }

    edit.startUndoTransactionTimer();
}

//==============================================================================
void ClipTrack::getEditPoints (juce::Array<double>& points) const
{
    for (auto* c : getClips())
        c->appendEditPoints (points);

    // Sorts whatever the caller's array held before as well. The two searches below depend on this
    // order.
    std::sort (points.begin(), points.end());
}

double ClipTrack::getPreviousEditPoint (double time) const
{
    if (time < 0.0)
        return 0.0;

    juce::Array<double> points;
    getEditPoints (points);

    double previous = 0.0;

    // The last match wins, as the points ascend. The margin of 0.0001 keeps a cursor that already
    // stands on a point from finding that same point again; getNextEditPoint() does likewise.
    for (auto p : points)
        if (p < time - 0.0001)
            previous = p;

    return previous;
}

double ClipTrack::getNextEditPoint (double time) const
{
    if (time < 0.0)
        return 0.0;

    juce::Array<double> points;
    getEditPoints (points);

    for (auto p : points)
        if (p > time + 0.0001)
            return p;

    // With no later point the answer is the end of the last-ending clip, which is 0 on an empty
    // track and may lie before the given time.
    return getLatestClipEnd();
}

//==============================================================================
CollectionClip* ClipTrack::getCollectionClip (const Clip* clip) const
{
    if (clip == nullptr || ! clip->isGrouped())
        return nullptr;

    for (auto* cc : getCollectionClips())
        if (cc->containsClip (clip))
            return cc;

    return nullptr;
}

const juce::ReferenceCountedArray<CollectionClip>& ClipTrack::getCollectionClips() const
{
    return collectionClipList->collectionClips;
}

int ClipTrack::getNumCollectionClips() const
{
    return getCollectionClips().size();
}

CollectionClip* ClipTrack::getCollectionClipAt (int index) const
{
    // An index out of range gives null, as the array's [] operator checks it.
    return getCollectionClips()[index].get();
}

bool ClipTrack::containsCollectionClip (const CollectionClip* cc) const
{
    return getCollectionClips().contains (cc);
}

void ClipTrack::addCollectionClip (CollectionClip* cc)
{
    if (cc == nullptr)
        return;

    CollectionClip::Ptr keepAlive (cc);
    auto& list = collectionClipList->collectionClips;

    // Other collections that hold the new one's first clip give way to it, so that clip is not
    // shown in two. An empty collection replaces nothing. The loop runs backwards because it
    // removes as it goes.
    if (auto* first = cc->getClip (0))
        for (int i = list.size(); --i >= 0;)
            if (list.getObjectPointerUnchecked (i) != cc && list.getObjectPointerUnchecked (i)->containsClip (first))
                list.remove (i);

    list.addIfNotAlreadyThere (cc);
    markTrackItemsDirty();
}

void ClipTrack::removeCollectionClip (CollectionClip* cc)
{
    collectionClipList->collectionClips.removeObject (cc);
    markTrackItemsDirty();
}

void ClipTrack::addToCollectionClip (Clip& clip)
{
    collectionClipList->add (clip);
}

//==============================================================================
void ClipTrack::flushPluginStateToValueTree()
{
    for (auto* p : getPluginList().getFilters())
        p->flushStateToValueTree();

    for (auto* c : getClips())
        c->flushPluginStateToValueTree();
}

// Searches the clips alone; a collection clip is not found by its id here.
EditElement* ClipTrack::findItemForID (ProjectItemID id)
{
    for (auto* c : getClips())
        if (c->itemID == id)
            return c;

    return nullptr;
}

// Rebuilds the cache if it is marked dirty, so this const call can change members. The array holds
// raw pointers, so use it at once and do not keep it across a change to the track.
const juce::Array<TrackItem*>& ClipTrack::getTrackItems() const
{
    if (trackItemsDirty)
    {
        trackItemsDirty = false;
        trackItems.clearQuick();

        for (auto* c : getClips())
            trackItems.add (c);

        for (auto* cc : getCollectionClips())
            trackItems.add (cc);

        // Stable, so a clip comes before a collection that starts at the same time, clips having
        // been added first. Sorting here also means the result does not wait for the delayed sort
        // of the nodes.
        std::stable_sort (trackItems.begin(), trackItems.end(),
                          [] (TrackItem* a, TrackItem* b) { return a->getStart() < b->getStart(); });

        // Entry i is the latest end among items 0 to i, which never falls even though the items'
        // own ends may: ends of 4, 10 and 6 give 4, 10, 10.
        latestEndSoFar.resize ((size_t) trackItems.size());
        auto latest = -std::numeric_limits<double>::infinity();

        for (int i = 0; i < trackItems.size(); ++i)
        {
            latest = juce::jmax (latest, trackItems.getUnchecked (i)->getEnd());
            latestEndSoFar[(size_t) i] = latest;
        }
    }

    return trackItems;
}

// The first index at which the latest end so far passes the time is also the first item that
// itself ends after it, so a binary search will do. With stored values 4, 10, 10, time 4 gives 1
// and time 10 gives 3, the item count, meaning none. The first line is there to refresh
// latestEndSoFar.
int ClipTrack::findIndexOfFirstItemEndingAfter (double time) const
{
    getTrackItems();
    auto found = std::upper_bound (latestEndSoFar.begin(), latestEndSoFar.end(), time);
    return (int) std::distance (latestEndSoFar.begin(), found);
}

int ClipTrack::getNumTrackItems() const                 { return getTrackItems().size(); }
TrackItem* ClipTrack::getTrackItem (int index) const    { return getTrackItems()[index]; }
int ClipTrack::indexOfTrackItem (TrackItem* item) const { return getTrackItems().indexOf (item); }

int ClipTrack::getIndexOfNextTrackItemAt (double time)
{
    return TrackItem::findIndexOfNextItemAt (getTrackItems(), time);
}

bool ClipTrack::containsTrackItem (const TrackItem* item) const
{
    // An item is of one class or the other; the cast that fails gives null, and null is in neither
    // list.
    return containsClip (dynamic_cast<const Clip*> (item))
        || containsCollectionClip (dynamic_cast<const CollectionClip*> (item));
}

bool ClipTrack::containsPlugin (const AudioFilter* f) const
{
    if (Track::containsPlugin (f))
        return true;

    for (auto* c : getClips())
        if (auto* list = c->getPluginList())
            if (list->contains (f))
                return true;

    return false;
}

void ClipTrack::getAllPlugins (juce::Array<AudioFilter*>& dest) const
{
    Track::getAllPlugins (dest);

    for (auto* c : getClips())
        c->getAllPlugins (dest);
}

//==============================================================================
juce::String incrementTrailingNumber (const juce::String& name)
{
    // Counts digits from the end of the name. A name without any gets " 2", so "Loop" becomes
    // "Loop 2".
    int digits = 0;

    while (digits < name.length() && juce::CharacterFunctions::isDigit (name[name.length() - 1 - digits]))
        ++digits;

    if (digits == 0)
        return name + " 2";

    // The digits are read as a number, so leading zeros are lost: "Take 9" becomes "Take 10" and
    // "Take 007" becomes "Take 8".
    auto number = name.getLastCharacters (digits);
    return name.dropLastCharacters (digits) + juce::String (number.getLargeIntValue() + 1);
}

} // namespace fervaline_engine
