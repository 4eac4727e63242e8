/*
 * Answers the queries of a track item from the one setting it views. Each constructor fills one of
 * the two pointers and leaves the other null; the queries test timeSig and otherwise go straight
 * to pitch. A further constructor would have to set one of them too.
 */
#include "fervaline_TempoTrackItem.h"
#include "fervaline_TempoTrack.h"

namespace fervaline_engine
{

TempoTrackItem::TempoTrackItem (TempoTrack& t, TimeSigSetting& s)
    : TrackItem (t.edit, {}, Type::timeSig), track (t), timeSig (&s)
{
}

TempoTrackItem::TempoTrackItem (TempoTrack& t, PitchSetting& s)
    : TrackItem (t.edit, {}, Type::pitch), track (t), pitch (&s)
{
}

TempoTrackItem::~TempoTrackItem()
{
    notifyListenersOfDeletion();
}

bool TempoTrackItem::views (const juce::ReferenceCountedObject* setting) const noexcept
{
    // The null test comes first because the unset pointer would otherwise match a null argument.
    return setting != nullptr
            && (setting == static_cast<const juce::ReferenceCountedObject*> (timeSig.get())
                 || setting == static_cast<const juce::ReferenceCountedObject*> (pitch.get()));
}

juce::String TempoTrackItem::getName()          { return timeSig != nullptr ? timeSig->getName() : pitch->getName(); }
juce::String TempoTrackItem::getDescription()   { return timeSig != nullptr ? timeSig->getDescription() : pitch->getDescription(); }
Track* TempoTrackItem::getTrack() const         { return &track; }
double TempoTrackItem::getStart() const         { return timeSig != nullptr ? timeSig->getStart() : pitch->getStart(); }
double TempoTrackItem::getLength() const        { return timeSig != nullptr ? timeSig->getLength() : pitch->getLength(); }
double TempoTrackItem::getEnd() const           { return timeSig != nullptr ? timeSig->getEnd() : pitch->getEnd(); }

} // namespace fervaline_engine
