#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The named actions that hand edit element objects to scripts and take them back: listing
    the Edit's tracks, clips and plug-ins, reading and setting names, mute and solo, heights,
    the selection and the shown automation. "elements" is one object or an array of them;
    elements the Edit does not hold are skipped. Without a current Edit each does nothing and
    answers its default.

    Message thread only.
*/
namespace EditElementActions
{
    /** "track", "clip" or "plugin" (exactly so); an array, or void when there are none. */
    juce::var getEditElements (const juce::String& kind);
    juce::var getSelectedEditElements (const juce::String& kind);

    /** The first selected object's track, as one object. */
    juce::var getTrackFromSelectedObject();
    juce::var getClipsFromTracks (const juce::var& elements);

    juce::String getName (const juce::var& elements);
    void setName (const juce::var& elements, const juce::var& name);

    bool isSolo (const juce::var& elements);
    bool isSoloIsolate (const juce::var& elements);

    /** The first track's mute; failing a track, the first clip's. */
    bool isMute (const juce::var& elements);

    void setSolo (const juce::var& elements, const juce::var& state);
    void setSoloIsolate (const juce::var& elements, const juce::var& state);

    /** Tracks get their mute, clips among the elements their clip mute. */
    void setMute (const juce::var& elements, const juce::var& state);

    void setTrackHeight (const juce::var& element, const juce::var& height);
    void scrollToShowTrack (const juce::var& element);
    void addObjectsToSelection (const juce::var& elements);
    void hideAutomationOnTracks (const juce::var& elements);

    /** Steps the first track's shown curve through the parameters of that track (or of the
        track an automation track belongs to) that have automation, wrapping round. */
    void changeActiveAutomationParameter (const juce::var& element, const juce::var& step);
}
