#pragma once

#include "DummyRecordingTrackItem.h"
#include "TrackItemHolder.h"
#include "trackitems/TrackItemComponent.h"

#include <fervaline_engine/audio_files/fervaline_RecordingThumbnailManager.h>

class StripWindow;

//==============================================================================
/**
    The red strip over the span of a track being recorded, labelled "Recording...", with the
    waveform of the take growing in it. Every 50 ms it takes the recorded span from its
    placeholder item and places itself in its lane. While loop recording it draws only the
    current pass and darkens the rest of the strip.

    Owned by its lane from the start to the end of the recording. Message thread only.
*/
class TrackItemHolder::RecordingStripComponent  : public TrackItemComponent,
                                                  private juce::Timer
{
public:
    RecordingStripComponent (TrackItemHolder& lane, fervaline_engine::SelectionManager&, DummyRecordingTrackItem&);
    ~RecordingStripComponent() override;

    /** The placeholder's times, the strip's place in the lane, a repaint (the 50-ms tick). */
    void refresh();

    fervaline_engine::RecordingThumbnailManager::Thumbnail* getThumbnail() const noexcept   { return thumbnail.get(); }

    //==============================================================================
    /** What the waveform's place is worked out from. */
    struct WaveformInput
    {
        double thumbnailStart = 0.0;        ///< S: where in the Edit the take began
        double recordedLength = 0.0;        ///< the take's length so far
        bool looping = false;
        juce::Range<double> loop;           ///< the play head's loop, or its last play range
        double playPosition = 0.0;          ///< the play head's edit time
        bool punchInOut = false;
        double laterMark = 0.0;
        juce::Range<double> view;           ///< the view state's visible range
        juce::Range<double> stripTimes;     ///< the times at the strip's left and right edges
        int width = 0;
    };

    struct WaveformPlace
    {
        juce::Rectangle<int> area;          ///< in the strip, full height
        juce::Range<double> span;           ///< in thumbnail time
        bool wrapped = false;               ///< the take went round the loop
    };

    /** Where the take's waveform goes in the strip and which part of the take it shows: after a
        loop wrap only the current pass. */
    static WaveformPlace computeWaveformPlace (const WaveformInput&);

    /** @internal */
    void paint (juce::Graphics&) override;

private:
    //==============================================================================
    TrackItemHolder& lane;
    fervaline_engine::RecordingThumbnailManager::Thumbnail::Ptr thumbnail;
    juce::Component::SafePointer<StripWindow> stripWindow;

    DummyRecordingTrackItem& getRecordingItem() const;
    WaveformInput makeWaveformInput() const;
    void parentHierarchyChanged() override;
    void timerCallback() override                           { refresh(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingStripComponent)
};
