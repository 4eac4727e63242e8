#pragma once

#include <fervaline_engine/audio_files/fervaline_CdReader.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

//==============================================================================
/**
    Plays a disc's tracks through the engine's audio device for the CD import dialog, at the
    level of preview slot 0 (read again every 70 ms). The disc is read ahead on a thread of its
    own ("CD"), so the audio callback only copies from the buffer and never waits for the drive.

    The reader is not owned and must outlive the player. Message thread, apart from the audio
    callback and the read-ahead.
*/
class CDPlayer  : private juce::Timer
{
public:
    explicit CDPlayer (fervaline_engine::CdReader&);
    ~CDPlayer() override;

    /** While playing, the index of the last track starting at or before the play position;
        otherwise -1. */
    int getCurrentTrack() const;

    /** While playing, the seconds from the current track's start; otherwise 0. */
    double getPositionInTrack() const;

    /** Plays an audio track (the index is clamped to the disc's tracks) from that many seconds
        into it; nothing for a data track. */
    void playTrack (int trackIndex, double secondsIntoTrack);

    void stop();

    bool isPlaying() const                              { return transport.isPlaying(); }

    /** The gain now applied (from the preview level). */
    float getGain() const                               { return player.getGain(); }

    /** The disc sample at the play position. */
    juce::int64 getPlayPositionOnDisc() const;

private:
    fervaline_engine::CdReader& reader;
    juce::AudioSourcePlayer player;
    juce::AudioTransportSource transport;
    juce::TimeSliceThread readAheadThread { "CD" };
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    juce::Array<int> trackStarts;
    bool registered = false;

    void timerCallback() override;
    void updateGain();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CDPlayer)
};
