#pragma once

#include "FileImport.h"

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <atomic>

//==============================================================================
/**
    Copies ranges of audio CD tracks into WAV files (2 channels, 44,100 Hz, 16 bits, the disc's
    samples as they are) in the project's "Imported" folder, named "CD <disc ID> TrackNN" with a
    number in brackets when the name is taken.

    The job writes the files; their items are made afterwards on the message thread, all in one
    go (createItems), so that the project is saved once per rip and nothing touches the project
    from the job thread. Each item is named "CD Track N" and described as recorded from the CD.
    Every range opens the drive afresh, apart from the dialog's reader. ripIntoProject runs the
    whole thing behind the progress bar.
*/
class RipTask  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    /** A track number (from 1) and a range in seconds from that track's start. */
    struct TrackRange
    {
        int trackNumber = 0;
        double start = 0.0, end = 0.0;
    };

    RipTask (ImportResults&, fervaline_engine::Project&, const juce::Array<TrackRange>&, int driveIndex, int discId);
    ~RipTask() override;

    /** Runs a task behind the progress bar of the active main window and makes the items of the
        tracks it copied. Message thread; returns when done. */
    static void ripIntoProject (ImportResults&, fervaline_engine::Project&, const juce::Array<TrackRange>&,
                                int driveIndex, int discId);

    /** Makes the items of the files copied so far and appends them to the results. Message
        thread, after the job has ended. */
    void createItems();

    /** Copies length seconds of a track (0-based index) from start seconds into it, stopping at
        the next track and after 10 hours. True when no more than a quarter of a second went
        uncopied; a read error or a stop request ends the copy early. */
    bool writeAudioCDTrack (const juce::File& target, int trackIndex, double lengthSeconds, double startSeconds);

    /** The file a range is written to: the first free name in the folder. */
    static juce::File getFileForTrack (const juce::File& folder, int discId, int trackNumber);

    static constexpr int samplesPerRead = 32768;
    static constexpr int toleratedMissingSamples = 11025;

    JobStatus runJob() override;
    float getProgress() override;
    bool canCancel() override                   { return true; }

private:
    struct RippedTrack
    {
        PendingImport file;
        int trackNumber;
        juce::String description;
    };

    ImportResults& results;
    fervaline_engine::Project::Ptr project;
    const juce::Array<TrackRange> ranges;
    const int driveIndex, discId;
    const juce::File folder;
    std::atomic<float> trackProgress { 0.0f };
    std::atomic<int> rangesFinished { 0 };
    juce::Array<RippedTrack> ripped;        // the job's until it ends, then the message thread's

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RipTask)
};
