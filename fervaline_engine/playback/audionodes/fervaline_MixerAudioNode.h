#pragma once

#include "fervaline_AudioNode.h"
#include "fervaline_MixerHandOffDecision.h"
#include "fervaline_MixerThreadPool.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Sums any number of inputs that all play all the time (an Edit's tracks, a folder's parts, a send
    and its return), in float or double precision, optionally spread over the mixer threads: a
    block goes to them only when its measured work outweighs waking them (MixerHandOffDecision),
    so that more threads never make the mix slower than one.

    Every input renders over into a block of its own and the blocks are added in input order, on
    one thread as on several: the mix is the same, bit for bit, whatever the thread count.

    Owns its inputs. Built on the message thread; renders on the audio or a render thread, handing
    inputs to the mixer threads when several CPUs may be used, so its inputs must not share
    unlocked state (a tree that reaches one node twice is refused the threads when prepared).
    Allocates nothing while rendering once prepared for the block size.
*/
class MixerAudioNode  : public AudioNode,
                        private MultiCPU::MixerRenderJob::ResultAdder
{
public:
    MixerAudioNode (bool useDoublePrecision, bool allowMultipleCPUs);
    ~MixerAudioNode() override;

    /** Takes ownership of the node; null is ignored. */
    void addInput (AudioNode*);

    int getNumInputs() const noexcept                   { return inputs.size(); }
    AudioNode* getInput (int index) const noexcept      { return inputs[index]; }

    /** Sets the mixer thread count to one fewer than the processors audio may use (the caller passes
        the user's processor setting), since the audio thread works as well. */
    static void updateNumCPUs (int numberOfCPUsToUse);

    /** True when the last prepare allowed the mixer threads (each block still decides, by its work). */
    bool isUsingMultipleCPUs() const noexcept           { return useMultipleCPUs; }

    /** True when the blocks handed to the threads have their inputs prepared on the threads too,
        each just before it renders: no node below answers preparesSharedState. */
    bool isPreparingOnThreads() const noexcept          { return useMultipleCPUs && preparesOnThreads; }

    /** Tells the observer about each block (set on the message thread before prepare; null for none). */
    void setObserver (MultiCPU::MixObserver*) noexcept;

    /** How the blocks decide between one thread and the mixer threads. */
    MixerHandOffDecision& getHandOffDecision() noexcept                 { return handOffDecision; }

    //==============================================================================
    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    bool purgeSubNodes (bool keepAudio, bool keepMidi) override;
    void releaseResources() override;
    void visitNodes (Visitor&) override;
    AudioFilter* getFilter() override                   { return nullptr; }
    void prepareForNextBlock (const NodeRenderContext&) override;
    bool isReadyToRender() override;
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

    /** A block handed to the threads has its results added on the threads too when there are
        at least this many samples to add (inputs x channels x samples): a smaller sum takes less
        than the threads' round trip. */
    static constexpr int minSamplesToShareTheSum = 8192;

private:
    //==============================================================================
    struct TreeCheck
    {
        bool reachesANodeTwice = false, preparesSharedState = false;
    };

    void mergeProperties (AudioNode&);
    TreeCheck checkInputs();
    bool canHandOff (const NodeRenderContext&) const noexcept;
    void prepareInputsAlone (const NodeRenderContext&);
    void renderInputsAlone (const NodeRenderContext&);
    /** prepareFirst: each input is prepared with pendingPrepare by the thread that renders it. */
    bool renderInputsOnThreads (const NodeRenderContext&, bool prepareFirst);
    void addInputResult (const NodeRenderContext&, bool intoSum, const juce::AudioBuffer<float>&,
                         const juce::Array<juce::MidiMessage>&);
    void prepareSumBuffer (const NodeRenderContext&);
    void growSumBuffer (int numChannels, int numSamples);
    void writeSumBack (const NodeRenderContext&);
    /** Hands the job, as set up, to the pool's threads and tells the observer how long it was
        open; false when the pool could not take it (nothing was rendered). */
    bool runJobOnThreads (MultiCPU::MixObserver::Job);
    bool startAddingResults (const NodeRenderContext&);
    void addResults (int startSample, int numSamples) noexcept override;

    juce::OwnedArray<AudioNode> inputs;
    bool hasAudio = false, hasMidi = false;
    int maxChannels = 0;
    juce::AudioBuffer<double> sumBuffer;
    const bool useDoublePrecision, allowMultipleCPUs;
    bool useMultipleCPUs = false, preparesOnThreads = false;
    MixerHandOffDecision handOffDecision;

    // The block's way, chosen when its inputs are prepared, so that the threads that prepare
    // them render them too (renderAdding chooses when no prepare came first).
    bool wayChosen = false, handOffChosen = false;
    double secondsPreparing = 0.0;

    // A block handed to the threads whose inputs' prepares wait for its render, to run there.
    bool preparePending = false;
    NodeRenderContext pendingPrepare;
    MultiCPU::MixerRenderJob job;
    MultiCPU::MixObserver* observer = nullptr;

    /** Where the threads' results go, set before they are added (addResults). */
    struct ResultsTarget
    {
        float* const* dest = nullptr;
        double* const* sum = nullptr;
        int destStart = 0, destChannels = 0;
        int copiedInput = -1, copiedChannel = -1;   // added into a destination marked clear: copied
    };

    ResultsTarget target;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerAudioNode)
};

} // namespace fervaline_engine
