#pragma once

#include "LoopLibrary.h"

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <atomic>

//==============================================================================
/**
    Brings a copy of the loop library up to date with the loop folders: drops items whose files
    are gone, adds the audio files the options accept, re-reads the tags of files whose size or
    time changed (only those are opened), and hands the tree to the library, which merges in the
    tag edits made while it ran. Told to stop, it installs nothing.

    Made on the message thread by LoopLibrary::scanForLoops with a deep copy of the tree and the
    options, run and deleted by the background-job pool.
*/
class LoopScanJob  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    LoopScanJob (LoopLibrary&, juce::ValueTree treeToScan, LoopScanOptions, bool announce);
    ~LoopScanJob() override;

    static constexpr const char* jobName = "Scanning for loops";

    /** Runs every step on the calling thread and returns the scanned tree (the job's body, also
        used by tests and benchmarks); an invalid tree when told to stop. */
    static juce::ValueTree scan (juce::ValueTree tree, const LoopScanOptions&,
                                 const std::function<bool()>& shouldStop,
                                 const std::function<void (const juce::String& phase, float progress)>& report);

    //==============================================================================
    JobStatus runJob() override;
    float getProgress() override        { return progress.load(); }
    bool canCancel() override           { return true; }

private:
    juce::WeakReference<TaggedLibrary> library;
    juce::ValueTree tree;
    const LoopScanOptions options;
    const bool announce;
    std::atomic<float> progress { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopScanJob)
};
