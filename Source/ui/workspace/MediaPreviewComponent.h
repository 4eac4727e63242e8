#pragma once

#include "MediaPreviewOverlayComponent.h"
#include "../StandardButton.h"
#include "../propertypanels/PropertyComp.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>

namespace fervaline_engine
{
    class AudioClipBase;
    class SmartThumbnail;
}

class PreviewVolComp;
class MediaPreviewComponent;

//==============================================================================
/**
    A marker of the media preview row: the maker (dragged onto the picture it adds a marker),
    a point marker (an item's mark or a clip's loop point: dragged it moves, dragged off the row
    and released it goes) or one end of a clip's loop range.

    Owned by its MediaPreviewComponent. Message thread only.
*/
class MarkerComponent  : public juce::Component,
                         public juce::TooltipClient
{
public:
    MarkerComponent (MediaPreviewComponent&, bool isMaker, bool clipMode, bool isRangeMarker);

    const bool isMaker, clipMode, isRangeMarker;
    bool isSpecialPoint = false;
    int index = -1;

    bool isDraggedOff() const noexcept      { return draggedOff; }
    bool isDragging() const noexcept        { return dragging; }

    /** The fill of a point marker: beat points, other loop points, item marks. */
    juce::Colour getFillColour() const;

    /** How far the pointer may go above or below the marker's top before a release deletes. */
    static constexpr int dragOffAbove = -30, dragOffBelow = 70;

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override      { repaint(); }
    void mouseExit (const juce::MouseEvent&) override       { repaint(); }

private:
    MediaPreviewComponent& preview;
    int mouseDownX = 0;
    bool dragging = false, draggedOff = false, movedRange = false, refused = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerComponent)
};

//==============================================================================
/**
    The preview row's play button: starts or stops the overlay's preview, and every 200 ms
    looks at the player: past 99.9 % of its length it stops and rewinds it, and it shows the
    play or the stop look. Owned by its MediaPreviewComponent. Message thread only.
*/
class MediaPreviewButt  : public StandardButton,
                          private juce::Timer
{
public:
    MediaPreviewButt();
    ~MediaPreviewButt() override;

    static constexpr int timerIntervalMs = 200;

    void setPlayer (FilePreviewPlayer*);
    FilePreviewPlayer* getPlayer() const noexcept   { return player; }
    bool isShowingStop() const noexcept             { return isPlaying; }

    /** The 200 ms look at the player (public for tests). */
    void timerCallback() override;

    static juce::Path getPlayShape();
    static juce::Path getStopShape();

protected:
    void clicked() override;

private:
    FilePreviewPlayer* player = nullptr;
    bool isPlaying = false, lookShown = false;

    void updateLook();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaPreviewButt)
};

//==============================================================================
/**
    The property panel's row "preview" of a media item or an audio clip: a details line (length,
    rate, bits, channels, size), the waveform or the MIDI notes, a play button with the preview
    level, and markers. An item's markers are its marks (at most 16, kept in the project); a
    clip's are its loop points and loop range ends, written back into the clip with undo.

    Made by the media item panel and the audio clip panel. Live rows are listed in creation
    order (activePreviews); the media list plays the first one. Message thread only.
*/
class MediaPreviewComponent  : public PropertyComp
{
public:
    MediaPreviewComponent (fervaline_engine::ProjectItem::Ptr, const fervaline_engine::SelectableList&);
    MediaPreviewComponent (fervaline_engine::AudioClipBase&, const fervaline_engine::SelectableList&);
    ~MediaPreviewComponent() override;

    static constexpr int maximumMarks = 16;

    /** The live rows, oldest first. */
    static const std::vector<MediaPreviewComponent*>& getActivePreviews();

    //==============================================================================
    void rebuild();
    void setFile (const fervaline_engine::AudioFile&);
    void updateMarkers();
    void refreshFromClip();
    void startPlaying();

    /** The time at an x of the row (in the overlay's span), and back (the marker's centre). */
    double xToTime (float x) const;
    float timeToX (double time) const;

    void addMarkerAt (float x);
    void moveMarker (int index, float x);
    void deleteMarker (int index);
    void moveRangeMarker (MarkerComponent&, float x);

    /** Whether the markers may change (not in a read-only project). */
    bool canEditMarkers() const;

    /** A copy of the clip's loop information (empty without a clip), and its write-back. */
    fervaline_engine::LoopInfo getClipLoopInfo() const;
    void setClipLoopInfo (const fervaline_engine::LoopInfo&);

    //==============================================================================
    double getLength() const noexcept                           { return length; }
    const juce::String& getDetails() const noexcept             { return details; }
    bool isClipMode() const noexcept                            { return clipMode; }
    fervaline_engine::ProjectItem::Ptr getItem() const noexcept { return item; }
    fervaline_engine::AudioClipBase* getClip() const noexcept   { return clip; }
    MediaPreviewOverlayComponent* getOverlay() const noexcept   { return overlay.get(); }
    MediaPreviewButt* getPlayButton() const noexcept            { return playButton.get(); }
    PreviewVolComp* getVolumeControl() const noexcept           { return volume.get(); }
    MarkerComponent* getMarkerMaker() const noexcept            { return markerMaker.get(); }
    MarkerComponent* getInRangeMarker() const noexcept          { return inRangeMarker.get(); }
    MarkerComponent* getOutRangeMarker() const noexcept         { return outRangeMarker.get(); }
    int getNumMarkers() const noexcept                          { return markers.size(); }
    MarkerComponent* getMarker (int i) const noexcept           { return markers[i]; }
    const juce::MidiMessageSequence& getMidiSequence() const noexcept   { return midiSequence; }

    /** The picture's area: where the overlay lies. */
    juce::Rectangle<int> getPictureArea() const;

    //==============================================================================
    /** "1023.0 KB" below 1024 KB, else "1.0 MB". */
    static juce::String formatFileSize (juce::int64 bytes);

    /** "2 mins 5 secs, 44100 Hz, 16 bit stereo, 21.3 MB". */
    static juce::String describeAudio (double seconds, double sampleRate, int bitsPerSample,
                                       int numChannels, juce::int64 bytes);

    /** Notes as 1-row bars at their pitch (note 127 on top of 128 rows), other events as lines
        up to their value; times over startTime .. endTime fill the area's width. */
    static void drawMidiSequence (juce::Graphics&, const juce::MidiMessageSequence&, juce::Rectangle<float> area,
                                  double startTime, double endTime, juce::Colour eventColour, juce::Colour noteColour);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void refresh() override                                     { refreshFromClip(); }

private:
    friend bool takePreviewSelection (double&, double&, fervaline_engine::ProjectItemID);

    double length = 0.0;
    std::unique_ptr<fervaline_engine::SmartThumbnail> thumbnail;
    juce::MidiMessageSequence midiSequence;
    fervaline_engine::ProjectItem::Ptr item;
    juce::String details;
    std::unique_ptr<PreviewVolComp> volume;
    std::unique_ptr<MediaPreviewButt> playButton;
    std::unique_ptr<MediaPreviewOverlayComponent> overlay;
    std::unique_ptr<MarkerComponent> markerMaker, inRangeMarker, outRangeMarker;
    juce::OwnedArray<MarkerComponent> markers;
    const bool clipMode;
    fervaline_engine::AudioClipBase* clip = nullptr;
    double sampleRate = 0.0;
    juce::int64 lengthInSamples = 0;
    fervaline_engine::AudioFile file;

    void readMidiItem();
    void discardOverlay();
    juce::Array<double> getMarkerTimes() const;
    void setMarks (const juce::Array<double>&);
    void drawThumbnailSection (juce::Graphics&, juce::Rectangle<int> area, double start, double end);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaPreviewComponent)
};

/** When the first live preview row shows that item and has a selection: its start and end
    (seconds, start < end). The row then gives up its picture area until it is rebuilt. */
bool takePreviewSelection (double& start, double& end, fervaline_engine::ProjectItemID);
