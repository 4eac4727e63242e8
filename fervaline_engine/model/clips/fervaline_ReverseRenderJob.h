#pragma once

#include "../../audio_files/fervaline_AudioFile.h"
#include "../export/fervaline_RenderManager.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Writes a reversed copy of a clip's source into the clip's rendered-source file. The reversed
    audio goes into a temporary file next to the destination, which replaces the destination only
    when the whole reverse succeeded: a failed reverse leaves no file, so that an unreversed copy
    is never cached under the reversed hash.

    A render manager job, so that a second request for the destination finds it: made on the
    message thread, run on the background pool, its listeners told on the message thread.
*/
class ReverseRenderJob  : public RenderManager::Job
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ReverseRenderJob>;

    ReverseRenderJob (const AudioFile& destination, const juce::File& source);
    ~ReverseRenderJob() override;

    /** The running reverse job writing the destination, else a new job for the two files. */
    static Ptr getOrCreateRenderJob (const AudioFile& destination, const juce::File& source);

    /** The reverse job that is writing the destination, or null. */
    static Ptr findRunningJob (const AudioFile& destination);

    //==============================================================================
    /** Drops a destination left over from an earlier, unfinished render. */
    bool setUpRender() override;

    /** The whole reverse in one call. */
    bool renderNextBlock() override;

    bool completeRender() override                  { return succeeded; }

private:
    const juce::File sourceFile;
    bool succeeded = false;         // pool thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverseRenderJob)
};

} // namespace fervaline_engine
