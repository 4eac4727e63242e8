#pragma once

#include "../../utilities/fervaline_ThreadPoolJobWithProgress.h"

namespace fervaline_engine
{

class ArchiveFile;

//==============================================================================
/**
    Unpacks every entry of an archive as a background job, for a progress window.

    Made on the stack of ArchiveFile::extractAllWithProgress, which waits for it; the archive and
    the caller's list and flag outlive it. runJob on a pool thread; the overwrite question it may
    ask goes to the message thread.

    Entries are unpacked all or nothing (ArchiveUnpacking): a cancel leaves the folder as it was
    and sets the caller's aborted flag; a failed entry ends the run without the finished flag,
    also with nothing put in place. Files that were left as they were are never on the list.
*/
class ExtractionTask  : public ThreadPoolJobWithProgress
{
public:
    ExtractionTask (ArchiveFile&, const juce::File& destinationFolder, bool askBeforeOverwriting,
                    juce::Array<juce::File>& createdFiles, bool& wasAborted);
    ~ExtractionTask() override;

    JobStatus runJob() override;
    float getProgress() override                        { return progress; }
    bool canCancel() override                           { return true; }

    /** True once every entry was unpacked (or a cancel was cleaned up). */
    bool hasFinished() const noexcept                   { return finished; }

private:
    //==============================================================================
    ArchiveFile& archive;
    const juce::File destinationFolder;
    const bool askBeforeOverwriting;
    juce::Array<juce::File>& createdFiles;
    bool& wasAborted;
    // Written by the pool thread, read by the progress window and the caller.
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> finished { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtractionTask)
};

} // namespace fervaline_engine
