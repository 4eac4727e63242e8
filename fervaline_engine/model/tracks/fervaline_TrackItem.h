#pragma once

#include "../edit/fervaline_EditElement.h"

namespace fervaline_engine
{

class Track;
class CollectionClip;

//==============================================================================
/**
    The base of everything that sits on a track at a time position: clips, time-signature and
    key changes, markers, collection clips. The item kind is fixed at construction.

    Reference counted; message thread.
*/
class TrackItem  : public EditElement
{
public:
    /** Item kinds; the numbers are stored nowhere but the names are (the "type" property). */
    enum class Type
    {
        unknown     = 0,
        wave        = 1,
        midi        = 2,
        edit        = 3,
        step        = 4,
        marker      = 5,
        pitch       = 6,
        timeSig     = 7,
        collection  = 8,
        video       = 9
    };

    TrackItem (Edit&, ProjectItemID, Type);
    ~TrackItem() override;

    /** The kind for a stored name; exact comparison. The two old marker names give a marker. */
    static Type stringToType (const juce::String&);

    /** The stored name of a kind, "unknown" for anything else. */
    static juce::String typeToString (Type);

    /** The untranslated default name of a new item of a kind; empty for kinds without one. */
    static juce::String getNewItemName (Type);

    //==============================================================================
    virtual Track* getTrack() const = 0;
    virtual bool isGrouped() const                  { return false; }
    virtual CollectionClip* getGroupClip() const    { return nullptr; }

    virtual double getStart() const = 0;
    virtual double getLength() const = 0;
    virtual double getEnd() const = 0;
    virtual double getOffset() const = 0;

    /** start .. start + length, the end never before the start. */
    juce::Range<double> getEditTimeRange() const;

    /** Among items sorted by start: the index of the item the time falls in, else of the first
        item after the time (the size when there is none). */
    template <typename ItemArray>
    static int findIndexOfNextItemAt (const ItemArray& items, double time)
    {
        for (int i = items.size(); --i >= 0;)
        {
            auto& item = *items.getUnchecked (i);

            if (item.getStart() < time)
                return time < item.getEnd() ? i : i + 1;
        }

        return 0;
    }

    Type type;

    using Ptr = juce::ReferenceCountedObjectPtr<TrackItem>;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackItem)
};

} // namespace fervaline_engine
