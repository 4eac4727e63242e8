/*
 * Implements the clip effects that normalise, fold to mono, reverse and invert audio. Each
 * effect's createRenderJob() copies its current settings into a block-based job, so a later change
 * of a property does not reach a job already made. The jobs then differ only in the hooks they
 * override: processBlock() changes a block in place, getBlockToWrite() can put another buffer in
 * its place, and the read position decides which part of the source comes next.
 */
#include "fervaline_SampleClipEffects.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_engine
{

//==============================================================================
NormaliseEffect::NormaliseEffect (const juce::ValueTree& v, ClipEffects& owner)
    : ClipEffect (v, owner)
{
    level.referTo (state, IDs::level, getUndoManager(), 0.0);
}

NormaliseEffect::~NormaliseEffect()
{
    notifyListenersOfDeletion();
}

ClipEffect::ClipEffectRenderJob::Ptr NormaliseEffect::createRenderJob (const AudioFile& source, double sourceLength)
{
    return new NormaliseRenderJob (getDestinationFile(), source, sourceLength, level.get());
}

void NormaliseEffect::propertiesButtonPressed (SelectionManager& sm)
{
    sm.selectOnly (this);
}

NormaliseEffect::NormaliseRenderJob::NormaliseRenderJob (const AudioFile& dest, const AudioFile& src,
                                                         double length, double db)
    : BlockBasedRenderJob (dest, src, length), levelDb (db)
{
}

// The target level divided by the measured peak: -6 dB is about 0.501, so a peak of 0.25 gets a
// gain of about 2.0. The negated test catches a NaN peak as well as silence.
float NormaliseEffect::NormaliseRenderJob::getGainForPeak (double db, float peak) noexcept
{
    if (! (peak > 0.0f))
        return 1.0f;

    return (float) std::pow (10.0, db * 0.05) / peak;
}

// The whole source is measured before the first block is scaled, because one gain has to hold for
// all blocks; a gain per block would flatten the clip's dynamics.
void NormaliseEffect::NormaliseRenderJob::processBlock (juce::AudioBuffer<float>& block)
{
    if (! peakMeasured)
    {
        peakMeasured = true;
        juce::Range<float> levels[2];
        reader->readMaxLevels (0, totalSamples, levels, juce::jmin (2, (int) reader->numChannels));

        float peak = 0.0f;

        // A range holds the lowest and highest sample, so the start is negated: -0.8 to 0.5 gives
        // a peak of 0.8.
        for (int ch = 0; ch < juce::jmin (2, (int) reader->numChannels); ++ch)
            peak = juce::jmax (peak, -levels[ch].getStart(), levels[ch].getEnd());

        gain = getGainForPeak (levelDb, peak);
    }

    block.applyGain (gain);
}

//==============================================================================
MakeMonoEffect::MakeMonoEffect (const juce::ValueTree& v, ClipEffects& owner)
    : ClipEffect (v, owner)
{
    channels.referTo (state, IDs::channels, getUndoManager(), mixLeftAndRight);
}

MakeMonoEffect::~MakeMonoEffect()
{
    notifyListenersOfDeletion();
}

ClipEffect::ClipEffectRenderJob::Ptr MakeMonoEffect::createRenderJob (const AudioFile& source, double sourceLength)
{
    return new MakeMonoRenderJob (getDestinationFile(), source, sourceLength, channels.get());
}

void MakeMonoEffect::propertiesButtonPressed (SelectionManager& sm)
{
    sm.selectOnly (this);
}

MakeMonoEffect::MakeMonoRenderJob::MakeMonoRenderJob (const AudioFile& dest, const AudioFile& src, double length, int m)
    : BlockBasedRenderJob (dest, src, length), mode (m)
{
}

bool MakeMonoEffect::MakeMonoRenderJob::setUpRender()
{
    if (! BlockBasedRenderJob::setUpRender())
        return false;

    // Sized once here, so that the blocks allocate nothing.
    monoBlock.setSize (1, blockSize);
    return true;
}

// Returns either the block itself or the member buffer, whose contents last only until the next
// call.
juce::AudioBuffer<float>& MakeMonoEffect::MakeMonoRenderJob::getBlockToWrite (juce::AudioBuffer<float>& block)
{
    if (block.getNumChannels() < 2)
        return block;

    const int n = block.getNumSamples();
    // The last argument keeps the allocated memory when a block is shorter than the one before.
    monoBlock.setSize (1, n, false, false, true);

    if (mode == leftOnly || mode == rightOnly)
    {
        monoBlock.copyFrom (0, 0, block, mode == leftOnly ? 0 : 1, 0, n);
    }
    else
    {
        // The copy overwrites what the last block left and the add goes on top, so the order
        // matters. Left 0.8 and right 0.4 give 0.6; with half of each, the mix cannot exceed the
        // louder side.
        monoBlock.copyFrom (0, 0, block.getReadPointer (0), n, 0.5f);
        monoBlock.addFrom (0, 0, block.getReadPointer (1), n, 0.5f);
    }

    return monoBlock;
}

//==============================================================================
ClipEffect::ClipEffectRenderJob::Ptr ReverseEffect::createRenderJob (const AudioFile& source, double sourceLength)
{
    return new ReverseRenderJob (getDestinationFile(), source, sourceLength);
}

// Turning each block round completes the backward read. For 1000 samples in blocks of 400, the
// reads start at 600, 200 and 0, the last one 200 samples long.
void ReverseEffect::ReverseRenderJob::processBlock (juce::AudioBuffer<float>& block)
{
    block.reverse (0, block.getNumSamples());
}

//==============================================================================
ClipEffect::ClipEffectRenderJob::Ptr InvertEffect::createRenderJob (const AudioFile& source, double sourceLength)
{
    return new InvertRenderJob (getDestinationFile(), source, sourceLength);
}

} // namespace fervaline_engine
