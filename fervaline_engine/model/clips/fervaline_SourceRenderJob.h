#pragma once

#include "../../audio_files/fervaline_AudioFile.h"

namespace fervaline_engine
{

//==============================================================================
/**
    What an audio clip needs of the background job that renders its source (reversed, warped or
    with clip effects) into one file: the destination, the stop request, cancellation and the
    finish notice. The render manager's jobs implement it; until they exist, tests give their
    own jobs through a clip's getRenderJob.

    Reference counted: the clip holds the job it waits for, the manager holds the running jobs.
    Listeners are added and told on the message thread; the job itself renders on a pool thread.
*/
class SourceRenderJob  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SourceRenderJob>;

    ~SourceRenderJob() override = default;

    /** Told on the message thread when the job starts and, once, when it ends. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void renderJobStarted (SourceRenderJob&) {}
        virtual void renderJobFinished (SourceRenderJob&, bool completedOk) = 0;
    };

    /** The file this job renders into; its hash identifies the job. */
    virtual const AudioFile& getDestination() const = 0;

    /** The part done, 0..1, or below 0 while it is not known. */
    virtual float getProgress() const               { return -1.0f; }

    /** True once the job has been asked to stop. */
    virtual bool shouldExit() const = 0;

    /** Under the job's finish lock: marks it cancelled and, unless it has finished, sends its
        completion (as failed) to the listeners. */
    virtual void cancelJob() = 0;

    virtual void addListener (Listener*) = 0;
    virtual void removeListener (Listener*) = 0;
};

/** The rendered source for a content hash: "render_" + the hash in signed decimal + ".wav". */
inline juce::File getRenderFileForHash (const juce::File& folder, juce::int64 hash)
{
    return folder.getChildFile ("render_" + juce::String (hash) + ".wav");
}

} // namespace fervaline_engine
