#pragma once

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

//==============================================================================
/**
    The search for a clip's missing source file by name below a folder the user chose. The walk
    never follows a link round in a circle and looks at a bounded number of files, so a looping
    or huge tree still ends; as a job it runs on a pool thread behind the progress window, and
    the user can cancel it.

    Made and waited for on the message thread; the walk runs on the job's thread.
*/
class MissingSourceSearch  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    MissingSourceSearch (const juce::File& folder, const juce::String& fileName, int maxFilesLookedAt);
    ~MissingSourceSearch() override;

    /** The files of that name below the folder, in the order the file system gives them. */
    static juce::Array<juce::File> findFilesNamed (const juce::File& folder, const juce::String& fileName,
                                                   int maxFilesLookedAt, const std::function<bool()>& shouldStop = {});

    /** What the search found (read once the job has ended). */
    const juce::Array<juce::File>& getMatches() const noexcept     { return matches; }

    //==============================================================================
    JobStatus runJob() override;
    float getProgress() override;
    bool canCancel() override                           { return true; }

private:
    const juce::File folder;
    const juce::String fileName;
    const int maxFilesLookedAt;
    std::atomic<int> filesLookedAt { 0 };
    juce::Array<juce::File> matches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingSourceSearch)
};
