#include "fervaline_SubSampleWaveAudioNode.h"
#include <fervaline_engine/utilities/fervaline_SamplePosition.h>

#include <cmath>

namespace fervaline_engine
{

void SubSampleWaveAudioNode::renderSection (const NodeRenderContext& rc, double a, double b)
{
    if (! canRenderSection (rc, a))
        return;

    auto exactStart = getSourceSample (a);
    auto exactEnd = getSourceSample (b);

    AudioFileCache::Reader::Ptr r (reader);   // held while it reads

    // Past the ramps, at the file's own speed and on a whole frame, the frames are played as
    // they are: interpolating there would only cost time.
    auto wholeFrame = SamplePosition::nearest (exactStart);

    if (playsFramesAsTheyAre (rc, a, b) && std::abs (exactStart - (double) wholeFrame) < wholeFrameTolerance)
    {
        copySection (rc, a, *r, wholeFrame);
        return;
    }

    auto first = (juce::int64) std::floor (exactStart) - interpolatorDelayFrames;
    auto count = (int) juce::jmax ((juce::int64) (leadInFrames + 1), (juce::int64) std::ceil (exactEnd) - first + leadInFrames);

    withScratch (rc, count, [&] (juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& output)
    {
        auto ok = readSource (rc, *r, first, source, count);

        // Each block starts from fresh history: four lead-in frames at speed 1, then one output at
        // the start's fraction, so that the first sample played sits exactly at the start (frame
        // first + 2 + fraction).
        auto fraction = exactStart - std::floor (exactStart);
        float discard[4];

        for (int i = output.getNumChannels(); --i >= 0;)
        {
            auto* in = source.getReadPointer (juce::jmin (i, source.getNumChannels() - 1));
            interpolators[i].reset();
            interpolators[i].process (1.0, in, discard, 4);
            interpolators[i].process (fraction, in + 4, discard, 1);
        }

        addInterpolated (rc, source, leadInFrames, (exactEnd - exactStart) / rc.bufferNumSamples,
                         getBlendLength (rc, a, ok), output);
    });
}

} // namespace fervaline_engine
