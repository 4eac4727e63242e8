#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

//==============================================================================
/**
    What plays a movie file for the video window: its transport (seek, play, stop), its size and
    length, the loudness of its sound, and its picture as an image scaled to the size it is
    shown at. GStreamerMoviePlayer is the program's; tests put fakes in its place.

    Called on the message thread only; onNewFrame is called there too.
*/
class MoviePlayer
{
public:
    virtual ~MoviePlayer() = default;

    /** Opens a movie, closing the one before; a failure says why and leaves none open. */
    virtual juce::Result load (const juce::File&) = 0;

    /** Stops and closes the movie; its decoding threads have finished when this returns. */
    virtual void close() = 0;

    /** The movie's own picture size in pixels; empty without a movie. */
    virtual juce::Rectangle<int> getMovieSize() const = 0;

    /** Seconds; 0 without a movie. */
    virtual double getDuration() const = 0;
    virtual double getPosition() const = 0;

    virtual void seek (double seconds) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;

    /** The sound's level in hundredths of a decibel: 0 full, silentLevel or below silent. */
    virtual void setVolumeLevel (int level) = 0;

    /** The size the picture is scaled to before it arrives as an image. */
    virtual void setFrameSize (juce::Rectangle<int>) = 0;

    /** The newest picture; invalid before the first one. */
    virtual juce::Image getLatestFrame() = 0;

    /** Called when a new picture is ready. */
    std::function<void()> onNewFrame;

    //==============================================================================
    static constexpr int silentLevel = -10000;

    /** A volume of 0 .. 1 as a level, set linearly on the hundredths-of-a-decibel scale:
        0 at 1 and above, silentLevel at 0 and below, else v * 10000 - 10000. */
    static int levelForVolume (float volume) noexcept;

    /** The gain a level plays at: 10 ^ (level / 2000), and 0 at silentLevel and below. */
    static double gainForLevel (int level) noexcept;
};
