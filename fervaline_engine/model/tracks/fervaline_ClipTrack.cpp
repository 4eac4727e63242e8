#include "fervaline_ClipTrack.h"
#include "../clips/fervaline_Clip.h"
#include "../clips/fervaline_ClipFactory.h"
#include "../clips/fervaline_CollectionClip.h"
#include "../edit/fervaline_Edit.h"
#include "../../utilities/fervaline_ValueTreeObjectList.h"

namespace fervaline_engine
{

struct ClipTrack::ClipList  : public ValueTreeObjectList<Clip>
{
    ClipList (ClipTrack& t, const juce::ValueTree& v)
        : ValueTreeObjectList<Clip> (v), track (t)
    {
        rebuildObjects();

        for (auto* c : objects)
            track.addToCollection (*c);
    }

    ~ClipList() override
    {
        freeObjects();
    }

    bool isSuitableType (const juce::ValueTree& v) const override   { return v.hasType (IDs::CLIP); }

    Clip* createNewObject (const juce::ValueTree& v) override
    {
        if (auto c = createClipFromState (v, track, track.edit.getProjectItemID().getProjectNumber()))
        {
            c->setTrack (&track);
            c->incReferenceCount();
            return c.get();
        }

        return nullptr;
    }

    void deleteObject (Clip* c) override
    {
        track.removeFromCollections (*c);

        if (c->getClipTrack() == &track && c->state.getParent() != parent)
            c->setTrack (nullptr);

        c->decReferenceCount();
    }

    void newObjectAdded (Clip* c) override      { track.addToCollection (*c); }
    void objectRemoved (Clip*) override         {}
    void objectOrderChanged() override          {}

    ClipTrack& track;
};

//==============================================================================
ClipTrack::ClipTrack (Edit& e, const juce::ValueTree& v, int kind, double defH, double minH, double maxH)
    : Track (e, v, kind, defH, minH, maxH)
{
}

ClipTrack::~ClipTrack()
{
    clipList.reset();
    collectionClips.clear();
}

void ClipTrack::initialise()
{
    Track::initialise();
    clipList = std::make_unique<ClipList> (*this, state);
}

const juce::Array<Clip*>& ClipTrack::getClips() const
{
    static const juce::Array<Clip*> none;
    return clipList != nullptr ? clipList->objects : none;
}

void ClipTrack::addClip (Clip* c)
{
    if (c == nullptr || c->state.getParent().isValid())
        return;

    int index = 0;

    for (; index < state.getNumChildren(); ++index)
        if (Clip::compareTrackChildren (c->state, state.getChild (index)) < 0)
            break;

    state.addChild (c->state, index, &edit.getUndoManager());
}

CollectionClip* ClipTrack::getCollectionClip (Clip* c) const
{
    if (c == nullptr || ! c->getGroupID().isValid())
        return nullptr;

    for (auto* cc : collectionClips)
        if (cc->getGroupID() == c->getGroupID())
            return cc;

    return nullptr;
}

void ClipTrack::addToCollection (Clip& c)
{
    auto gid = c.getGroupID();

    if (! gid.isValid())
        return;

    CollectionClip* target = nullptr;

    for (auto* cc : collectionClips)
        if (cc->getGroupID() == gid)
            target = cc;

    if (target == nullptr)
        target = collectionClips.add (new CollectionClip (*this, gid));

    target->addClip (&c);
    target->updateStartAndEnd();
}

void ClipTrack::removeFromCollections (Clip& c)
{
    for (int i = collectionClips.size(); --i >= 0;)
    {
        auto* cc = collectionClips.getObjectPointerUnchecked (i);

        if (cc->containsClip (&c))
        {
            cc->removeClip (&c);

            if (cc->getNumClips() == 0)
                collectionClips.remove (i);
            else
                cc->updateStartAndEnd();
        }
    }
}

void ClipTrack::updateCollectionFor (Clip& c)
{
    if (auto* cc = getCollectionClip (&c))
        cc->updateStartAndEnd();
}

EditElement* ClipTrack::findItemForID (ProjectItemID id)
{
    for (auto* c : getClips())
        if (c->itemID == id)
            return c;

    return Track::findItemForID (id);
}

int ClipTrack::getNumTrackItems() const                     { return getClips().size(); }
TrackItem* ClipTrack::getTrackItem (int i) const            { return getClips()[i]; }
bool ClipTrack::containsTrackItem (const TrackItem* t) const { return indexOfTrackItem (const_cast<TrackItem*> (t)) >= 0; }

int ClipTrack::indexOfTrackItem (TrackItem* t) const
{
    auto& clips = getClips();

    for (int i = 0; i < clips.size(); ++i)
        if (clips.getUnchecked (i) == t)
            return i;

    return -1;
}

int ClipTrack::getIndexOfNextTrackItemAt (double time)
{
    auto& clips = getClips();

    for (int i = 0; i < clips.size(); ++i)
        if (clips.getUnchecked (i)->getEnd() > time)
            return i;

    return clips.size();
}

TrackItem* ClipTrack::getNextTrackItemAt (double time)
{
    return getTrackItem (getIndexOfNextTrackItemAt (time));
}

void ClipTrack::removeZeroLengthClips()
{
    auto clips = getClips();

    for (int i = clips.size(); --i >= 0;)
        if (clips.getUnchecked (i)->getLength() <= 0.0)
            clips.getUnchecked (i)->removeFromParentTrack();
}

void ClipTrack::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (v.hasType (IDs::CLIP) && v.getParent() == state)
    {
        for (auto* c : getClips())
        {
            if (c->state != v)
                continue;

            if (id == IDs::groupId)
            {
                removeFromCollections (*c);
                addToCollection (*c);
            }
            else if (id == IDs::start || id == IDs::length)
            {
                updateCollectionFor (*c);
            }
        }

        return;
    }

    Track::valueTreePropertyChanged (v, id);
}

} // namespace fervaline_engine
