/*
 * Copies ranges of audio CD tracks into WAV files in the project's media folder and turns them
 * into project items. ripIntoProject drives it: runJob writes the files and notes the finished
 * ones in ripped, then createItems makes the items on the message thread. ripped has no lock, so
 * createItems must run after the job has ended. A failed track's file is deleted and the next one
 * tried; tracks finished before a cancel still get items.
 */
#include "RipTask.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileWriter.h>
#include <fervaline_engine/audio_files/fervaline_CdReader.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

using namespace fervaline_engine;

namespace
{
    constexpr int importedCategory = 5;
    constexpr double maximumSeconds = 36000.0;
    constexpr double wholeTrackSeconds = 1000000.0;

    juce::String toHex (int discId)
    {
        return juce::String::formatted ("%x", (unsigned int) discId);
    }
}

RipTask::RipTask (ImportResults& r, Project& p, const juce::Array<TrackRange>& rangesToRip, int drive, int id)
    : ThreadPoolJobWithProgress (TRANS ("Importing CD tracks") + "..."),
      results (r), project (&p), ranges (rangesToRip), driveIndex (drive), discId (id),
      // The items go to this project, so the files go to its folder too.
      folder (p.getDefaultMediaFolder (importedCategory))
{
}

RipTask::~RipTask()
{
    // Done here, while the members that runJob and getProgress read still exist; in the base
    // class's destructor they would be gone.
    removeFromManager();
}

void RipTask::ripIntoProject (ImportResults& results, Project& project, const juce::Array<TrackRange>& ranges,
                              int driveIndex, int discId)
{
    RipTask task (results, project, ranges, driveIndex, discId);
    ApplicationServices::get().runTaskWithProgressBar (task);
    task.createItems();
}

float RipTask::getProgress()
{
    if (ranges.isEmpty())
        return 1.0f;

    // With 4 ranges, 2 finished and the third half done, this is (2 + 0.5) / 4 = 0.625. The clamp
    // is needed because runJob raises rangesFinished before it resets trackProgress, so the end
    // can briefly read (4 + 1) / 4.
    return juce::jlimit (0.0f, 1.0f, ((float) rangesFinished.load() + trackProgress.load()) / (float) ranges.size());
}

juce::File RipTask::getFileForTrack (const juce::File& folder, int discId, int trackNumber)
{
    // Disc id 43794 and track 3 give "CD ab12 Track03.wav"; if that name is taken a number is
    // added, so an earlier rip isn't overwritten.
    return folder.getNonexistentChildFile (juce::String::formatted ("CD %0x Track%02d", (unsigned int) discId, trackNumber),
                                           ".wav");
}

RipTask::JobStatus RipTask::runJob()
{
    for (auto& range : ranges)
    {
        if (shouldExit())
            break;

        if (! folder.isDirectory() && ! folder.createDirectory())
            logError ("Couldn't make the folder for CD tracks: " + folder.getFullPathName());

        auto file = getFileForTrack (folder, discId, range.trackNumber);
        // A range of 0.01 s or less, such as 10 to 10, means from its start to the end of the
        // track: writeAudioCDTrack cuts the oversized length down.
        const auto length = range.end > range.start + 0.01 ? range.end - range.start : wholeTrackSeconds;

        if (writeAudioCDTrack (file, range.trackNumber - 1, length, range.start))
        {
            ImportBatch batch;

            if (auto pending = prepareFileImport (*project, file, false, batch))
            {
                auto description = TRANS ("Recorded from CD") + " " + TRANS ("Track") + " " + juce::String (range.trackNumber)
                                     + ", " + TRANS ("Disk ID") + " = " + toHex (discId) + "\r\n"
                                     + juce::Time::getCurrentTime().toString (true, true, true, false);

                ripped.add ({ *pending, range.trackNumber, description });
            }
        }
        else
        {
            file.deleteFile();
        }

        ++rangesFinished;
        trackProgress = 0.0f;
    }

    return jobHasFinished;
}

void RipTask::createItems()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // One message callback for all of them: the project saves once.
    for (auto& track : ripped)
    {
        // A fresh list per track, so getFirst() is this track's item; results may already hold
        // others.
        ImportResults made;
        createImportedItems (*project, { track.file }, made);

        if (auto item = made.getFirst())
        {
            item->setName (TRANS ("CD Track") + " " + juce::String (track.trackNumber), ProjectItem::keepFileName);
            item->setDescription (track.description);
            results.add (item);
        }
    }

    ripped.clear();
}

bool RipTask::writeAudioCDTrack (const juce::File& target, int trackIndex, double lengthSeconds, double startSeconds)
{
    trackProgress = 0.0f;

    auto reader = CdReader::createReaderForCD (driveIndex);

    if (reader == nullptr)
    {
        logError ("CD drive " + juce::String (driveIndex) + " couldn't be opened");
        return false;
    }

    const auto offsets = reader->getTrackOffsets();

    // The offset after a track's own is taken as its end, so the last offset starts no track: with
    // three offsets, indexes 0 and 1 are valid.
    if (trackIndex < 0 || trackIndex >= offsets.size() - 1 || ! reader->isTrackAudio (trackIndex))
    {
        logError ("CD track " + juce::String (trackIndex + 1) + " is not an audio track of this disc");
        return false;
    }

    AudioFileWriter writer (AudioFile (target), AudioFileFormatManager::getInstance().getWavFormat(),
                            2, CdReader::sampleRateOfDisc, 16, {}, 0);

    if (! writer.isOpen())
    {
        logError ("Couldn't write the CD track to " + target.getFullPathName());
        return false;
    }

    const auto trackStart = (juce::int64) offsets[trackIndex];
    const auto nextTrack = (juce::int64) offsets[trackIndex + 1];
    const auto first = trackStart + (juce::int64) (juce::jmax (0.0, startSeconds) * CdReader::sampleRateOfDisc);
    const auto wanted = (juce::int64) (juce::jlimit (0.0, maximumSeconds, lengthSeconds) * CdReader::sampleRateOfDisc);
    // At 44,100 samples a second, starting 10 s into a track of 1,000,000 samples leaves 559,000,
    // so a request for 15 s (661,500) is cut to that. A start past the track's end gives 0, not a
    // negative count.
    const auto total = juce::jmax ((juce::int64) 0, juce::jmin (wanted, nextTrack - first));

    // Integers, not floats: the disc's 16-bit samples reach the file unchanged.
    juce::HeapBlock<int> left ((size_t) samplesPerRead), right ((size_t) samplesPerRead);
    int* channels[] = { left.get(), right.get() };
    auto remaining = total;

    while (remaining > 0 && ! shouldExit())
    {
        const auto n = (int) juce::jmin ((juce::int64) samplesPerRead, remaining);
        const auto position = first + (total - remaining);

        if (! reader->readSamples (channels, 2, 0, position, n))
        {
            logError ("CD read failed at sample " + juce::String (position) + " of track " + juce::String (trackIndex + 1));
            break;
        }

        const int* written[] = { left.get(), right.get() };

        if (! writer.appendBuffer (written, n))
        {
            logError ("Couldn't write the CD track to " + target.getFullPathName());
            break;
        }

        remaining -= n;
        trackProgress = total > 0 ? (float) (1.0 - (double) remaining / (double) total) : 1.0f;
    }

    writer.closeForWriting();
    // An error or a cancel leaves the unwritten samples in remaining. A shortfall of up to
    // toleratedMissingSamples still counts as success; above it runJob deletes the file, which is
    // closed by then.
    return remaining <= toleratedMissingSamples;
}
