#pragma once

#include "MoviePlayer.h"

#include <juce_events/juce_events.h>

//==============================================================================
/**
    The program's MoviePlayer, over a GStreamer "playbin": it demuxes and decodes, keeps picture
    and sound on one clock, plays the sound (to the JACK server by default) at the volume, and
    seeks accurately. The picture leaves the pipeline through an "appsink" as BGRx frames already
    scaled to the frame size.

    Only local files are played: the name becomes a file URI (gst_filename_to_uri), nothing
    is fetched: adaptive-streaming demuxers are never plugged, and any source element other than
    a file reader that the pipeline makes is kept from starting.

    Threads: the pipeline's streaming threads only copy a picture into an image of their own,
    swap it with the shared one under a short lock and post an update; they never wait for the
    message thread. Everything else, onNewFrame included, runs on the message thread. close()
    and the destructor take the pipeline to NULL, which ends the streaming threads.
*/
class GStreamerMoviePlayer  : public MoviePlayer,
                              private juce::AsyncUpdater
{
public:
    struct Options
    {
        /** The element the sound plays through: "jackaudiosink" for the program, "fakesink"
            for tests. When it cannot start, the movie plays without sound (logged). */
        juce::String audioSink = "jackaudiosink";

        /** False decodes as fast as possible, not in time (benchmarks). */
        bool inTime = true;
    };

    GStreamerMoviePlayer();
    explicit GStreamerMoviePlayer (Options);
    ~GStreamerMoviePlayer() override;

    /** Starts GStreamer once per process; later calls return the first result. */
    static juce::Result initialiseGStreamer();

    //==============================================================================
    juce::Result load (const juce::File&) override;
    void close() override;
    juce::Rectangle<int> getMovieSize() const override;
    double getDuration() const override;
    double getPosition() const override;
    void seek (double seconds) override;
    void play() override;
    void stop() override;
    void setVolumeLevel (int level) override;
    void setFrameSize (juce::Rectangle<int>) override;
    juce::Image getLatestFrame() override;

    //==============================================================================
    /** The linear gain the pipeline's volume plays at. */
    double getPipelineVolume() const;

    /** Pictures the streaming threads have delivered since the movie was loaded. */
    int getNumFramesDelivered() const noexcept;

    /** Whether the pipeline reached the end of the movie while playing. */
    bool hasReachedEnd() const noexcept;

    /** Blocks until a seek or a load has brought its picture, or the time ran out. */
    bool waitUntilSettled (int timeoutMs);

private:
    struct Pipeline;
    Options options;
    juce::Rectangle<int> frameSize { 160, 120 };
    std::unique_ptr<Pipeline> pipeline;

    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GStreamerMoviePlayer)
};
