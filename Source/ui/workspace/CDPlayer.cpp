#include "CDPlayer.h"
#include "../PreviewVolume.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>

using namespace fervaline_engine;

namespace
{
    constexpr int readAheadSamples = 88200;
}

CDPlayer::CDPlayer (CdReader& r)
    : reader (r)
{
    readAheadThread.startThread();
    readerSource = std::make_unique<juce::AudioFormatReaderSource> (&reader, false);
    transport.setSource (readerSource.get(), readAheadSamples, &readAheadThread, CdReader::sampleRateOfDisc, 2);
    player.setSource (&transport);
    trackStarts = reader.getTrackOffsets();
    updateGain();

    if (auto* devices = DeviceManager::getInstanceWithoutCreating())
    {
        devices->getAudioDeviceManager().addAudioCallback (&player);
        registered = true;
    }

    startTimer (70);
}

CDPlayer::~CDPlayer()
{
    stopTimer();

    if (registered)
        if (auto* devices = DeviceManager::getInstanceWithoutCreating())
            devices->getAudioDeviceManager().removeAudioCallback (&player);

    player.setSource (nullptr);
    transport.setSource (nullptr);
    readerSource = nullptr;
    readAheadThread.stopThread (2000);
}

void CDPlayer::timerCallback()
{
    updateGain();
}

void CDPlayer::updateGain()
{
    player.setGain (juce::Decibels::decibelsToGain (PreviewVolume::getInstance()->getVolumeDb (0), PreviewVolume::silenceDb));
}

juce::int64 CDPlayer::getPlayPositionOnDisc() const
{
    // The transport counts in the device's rate; the disc in its own.
    return juce::roundToInt (transport.getCurrentPosition() * CdReader::sampleRateOfDisc);
}

int CDPlayer::getCurrentTrack() const
{
    if (! transport.isPlaying())
        return -1;

    const auto position = getPlayPositionOnDisc();
    int track = -1;

    for (int i = 0; i < trackStarts.size() - 1; ++i)
        if (trackStarts[i] <= position)
            track = i;

    return track;
}

double CDPlayer::getPositionInTrack() const
{
    const auto track = getCurrentTrack();

    if (track < 0)
        return 0.0;

    return (double) (getPlayPositionOnDisc() - trackStarts[track]) / CdReader::sampleRateOfDisc;
}

void CDPlayer::playTrack (int trackIndex, double secondsIntoTrack)
{
    if (trackStarts.size() <= 1 && ! transport.isPlaying())
        trackStarts = reader.getTrackOffsets();

    const auto numTracks = trackStarts.size() - 1;

    if (numTracks < 1)
        return;

    trackIndex = juce::jlimit (0, numTracks - 1, trackIndex);

    if (! reader.isTrackAudio (trackIndex))
        return;

    const auto start = trackStarts[trackIndex] + juce::roundToInt (secondsIntoTrack * CdReader::sampleRateOfDisc);
    transport.setPosition (start / CdReader::sampleRateOfDisc);
    transport.start();
}

void CDPlayer::stop()
{
    transport.stop();
}
