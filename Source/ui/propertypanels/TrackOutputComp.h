#pragma once

#include "LabeledPropertyComp.h"

namespace fervaline_engine
{
    class AudioTrack;
}

//==============================================================================
/**
    The "Track Destination" row: where the selected audio tracks (and those inside selected
    folders) send their signal, with an icon for a device or a track, and a menu of the
    possible destinations when clicked: the default and enabled output devices, then every
    audio track that would close no loop, inside sub-menus of their folders.

    The menu is made by createDestinationMenu (which tests read) and acted on by
    handleDestinationMenuResult: ids from 100000 name the devices in list order, smaller ones
    are an audio track's 1-based number plus one. Message thread.
*/
class TrackOutputComp  : public LabeledPropertyComp
{
public:
    explicit TrackOutputComp (const fervaline_engine::SelectableList&);
    ~TrackOutputComp() override;

    static constexpr int firstDeviceID = 100000;

    /** The destination every routed track uses (its index in the list), -1 when none uses one
        of the list, -2 when they use different ones. */
    int getCurrentDestinationIndex() const;

    /** The text the row shows now. */
    juce::String getDestinationText() const;

    void refresh() override;

    //==============================================================================
    /** The menu for the tracks; empty when there are none. */
    static juce::PopupMenu createDestinationMenu (const juce::Array<fervaline_engine::AudioTrack*>&);

    /** Routes every track to the chosen destination; 0, and ids that name nothing or would close
        a loop, change nothing. */
    static void handleDestinationMenuResult (int itemID, const juce::Array<fervaline_engine::AudioTrack*>&);

    /** Shows the menu for the row's tracks and acts on the choice. */
    void showDestinationMenu();

    /** How a track is named as a destination: "Track 3", with its name in brackets after it
        when the name does not begin with "Track ". */
    static juce::String getDestinationTrackText (fervaline_engine::AudioTrack&);

    class OutputNameComp;

private:
    juce::StringArray destinationNames, displayNames;
    juce::BigInteger audioOutputBits, midiOutputBits;
    OutputNameComp* nameComp = nullptr;

    juce::Array<fervaline_engine::AudioTrack*> getRoutedTracks() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackOutputComp)
};
