#pragma once

#include "fervaline_Clip.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A named, numbered marker on a marker track (type "marker"). It plays nothing; its sync type
    says whether it is tied to bars and beats or fixed in time, and picks its marker track when
    markers are split by kind. A new marker numbers itself with the first free number.

    Made by createClipFromState; reference counted; message thread.
*/
class MarkerClip  : public Clip
{
public:
    MarkerClip (const juce::ValueTree&, ClipTrack&, ProjectItemID);
    ~MarkerClip() override;

    void initialise() override;

    juce::String getDescription() override;
    bool isMidi() const override                    { return false; }
    bool isSuitableForTrack (const Track&) const override;
    bool usesSourceFile() const override            { return false; }
    bool isMuted() const override                   { return false; }
    juce::Colour getDefaultColour() const override;
    juce::Colour getColour() const override;

    void setSyncType (SyncType, EditViewState&) override;
    void setTrack (ClipTrack*) override;

    int getMarkerID() const                         { return markerID.get(); }

    /** Renumbers the marker; a name still of the form "Marker n" follows the number. */
    void setMarkerNumber (int);

private:
    GroupedCachedValue<int> markerID;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerClip)
};

} // namespace fervaline_engine
