#pragma once

#include "fervaline_RendererParameters.h"

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <atomic>
#include <memory>

namespace fervaline_engine
{

class AudioFilter;
class AudioNode;
class PlayHead;

//==============================================================================
/**
    One render of a graph to a file, as a job: an audio render goes one block per runJob call
    through a RendererContext (made on the message thread, which the job waits for) and ends
    with the second pass when trimming or normalising was asked; a MIDI render runs whole in
    one call.

    Owned by whoever runs it (the modal entry points, on their stack; the Edit render job).
    It owns the graph. runJob and everything it calls run on the job's thread; getProgress may
    be read from any thread.
*/
class Renderer::RenderTask  : public ThreadPoolJobWithProgress
{
public:
    using IncomingDataReceiver = juce::AudioFormatWriter::ThreadedWriter::IncomingDataReceiver;

    /** Takes ownership of the graph. Progress goes to the given float (or the task's own when
        null); the receiver, when given, gets every written block. */
    RenderTask (const juce::String& name, const Parameters&, AudioNode* graph,
                float* progressToUpdate, IncomingDataReceiver* liveReceiver);
    RenderTask (const juce::String& name, const Parameters&, AudioNode* graph);
    ~RenderTask() override;

    //==============================================================================
    JobStatus runJob() override;
    float getProgress() override;

    /** One step of an audio render; true when it has ended. */
    bool renderAudio (Parameters&);

    /** The whole MIDI render; false when nothing was written. */
    bool renderMidi (Parameters&);

    /** Trims and normalises the first-pass file into the requested destination; false with
        errorMessage set when that failed. */
    bool performNormalisingAndTrimming (const Parameters& requested, const Parameters& firstPass);

    /** Empties the tails that hosted plug-ins kept from earlier playback, at most 20 s of audio
        each. */
    static void flushAllVSTs (PlayHead&, const juce::ReferenceCountedArray<AudioFilter>&,
                              double sampleRate, int blockSize);

    /** Puts the hosted plug-ins of the list in realtime (true) or offline (false) processing. */
    static void setAllVSTsRealtime (const juce::ReferenceCountedArray<AudioFilter>&, bool realtime);

    //==============================================================================
    Parameters params;
    juce::String errorMessage;

    /** True once this task has opened the destination for writing (so that a failed render
        removes only a file it wrote itself). */
    bool hasWrittenDestination() const noexcept     { return destinationWritten; }

    class RendererContext;

private:
    //==============================================================================
    friend class RendererContext;

    std::unique_ptr<AudioNode> graph;
    std::unique_ptr<RendererContext> context;
    float localProgress = 0.0f;
    float* progress = nullptr;
    IncomingDataReceiver* liveReceiver = nullptr;
    bool destinationWritten = false;

    void setProgress (float) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderTask)
};

} // namespace fervaline_engine
