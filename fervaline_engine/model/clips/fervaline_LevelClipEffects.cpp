/*
 * Builds the render jobs of the volume, pitch-shift, fade and step-volume clip effects. Each job
 * starts from createSourceWaveNode, wraps that node in plug-in, fade, speed-ramp or muting nodes
 * as needed, and hands it to an AudioNodeRenderJob. Hashes are built from the effect's state, plus
 * the plug-in or the clip timing where the effect uses them. Effects changed by dragging share a
 * timed render hold, and timeline times are turned into source times with the clip's speed ratio.
 */
#include "fervaline_LevelClipEffects.h"
#include "fervaline_AudioClipBase.h"
#include "fervaline_ClipEffectRenderJobs.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/playback/audionodes/fervaline_FadeInOutAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_SpeedRampAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_TimedMutingAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_WaveAudioNode.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_PitchShiftFilter.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_engine
{

namespace
{
    constexpr int wholeBlocks = 32768, tapeBlocks = 128, pluginBlocks = 512;
    constexpr double pluginPreRoll = 1.0;
    constexpr int linearFade = 1, convexFade = 2;

    /** The clip-timing hash: the node's hash with the speed and the used range mixed in. */
    juce::int64 hashWithClipTiming (ClipEffect& e)
    {
        // Each value gets its own factor before it is cut to an integer and XORed in. With one
        // shared factor, equal values, such as a speed ratio of 1 and an end of 1 second, would
        // cancel each other out.
        const auto& t = e.clipEffects.getClipTiming();
        return ClipEffect::hashValueTree (0, e.state)
                ^ (juce::int64) (t.speedRatio * 6345.2)
                ^ (juce::int64) (t.range.getEnd() * 53625.3)
                ^ (juce::int64) (t.range.getStart() * 3526.9);
    }

    /** The plug-in of the effect's FILTER child, made with the given state when missing. */
    AudioFilter::Ptr createChildPlugin (ClipEffect& e, const std::function<juce::ValueTree()>& makeState)
    {
        auto filterState = e.state.getChildWithName (IDs::FILTER);

        if (! filterState.isValid())
        {
            filterState = makeState();
            e.state.appendChild (filterState, nullptr);
        }

        return e.edit.getPluginCache().getOrCreateFilterFor (filterState);
    }

    ClipEffect::ClipEffectRenderJob::Ptr createPluginJob (ClipEffect& e, AudioFilter* plugin, const AudioFile& source,
                                                          double sourceLength, int blockSize, double preRoll)
    {
        auto* node = createSourceWaveNode (source, sourceLength);

        if (plugin != nullptr)
            node = plugin->createAudioNode (node, false);

        return new AudioNodeRenderJob (e.getDestinationFile(), source, node, blockSize, preRoll);
    }
}

AudioNode* createSourceWaveNode (const AudioFile& source, double sourceLength)
{
    return new WaveAudioNode (source, LiveClipLevel(), true, true, 0.0, sourceLength, 0.0, 0.0, 0.0, 1.0);
}

//==============================================================================
DraggedClipEffect::DraggedClipEffect (const juce::ValueTree& v, ClipEffects& owner, int ms)
    : ClipEffect (v, owner), holdTimerMs (ms)
{
}

DraggedClipEffect::~DraggedClipEffect()
{
    stopTimer();
}

void DraggedClipEffect::takeRenderHold()
{
    // Reports the change, then replaces the hold. Each call restarts the timer, so a run of
    // changes keeps the hold: with a 500 ms timer, changes at 0 and 300 ms put the first check at
    // about 800 ms.
    clipEffects.effectChanged();
    renderHold = nullptr;
    renderHold = std::make_unique<ClipEffects::RenderHold> (clipEffects);
    startTimer (holdTimerMs);
}

void DraggedClipEffect::timerCallback()
{
    // The timer keeps repeating while the button is down, so a drag that pauses longer than the
    // interval still keeps its hold.
    if (ApplicationServices::get().isMouseButtonDown())
        return;

    renderHold = nullptr;
    stopTimer();
}

//==============================================================================
VolumeEffect::VolumeEffect (const juce::ValueTree& v, ClipEffects& owner)
    : DraggedClipEffect (v, owner, 500)
{
    plugin = createChildPlugin (*this, []
    {
        auto s = VolumeAndPanFilter::createState();
        s.setProperty (IDs::volume, std::exp (-0.3), nullptr);    // the fader position of 0 dB
        return s;
    });
}

VolumeEffect::~VolumeEffect() = default;

void VolumeEffect::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // Automation playback moves these; the hash then follows the curves instead.
    if (plugin != nullptr && v == plugin->state && (id == IDs::volume || id == IDs::pan) && plugin->isAutomationActive())
        return;

    valueTreeChanged();
}

ClipEffect::ClipEffectRenderJob::Ptr VolumeEffect::createRenderJob (const AudioFile& source, double sourceLength)
{
    return createPluginJob (*this, plugin.get(), source, sourceLength, wholeBlocks, 0.0);
}

void VolumeEffect::propertiesButtonPressed (SelectionManager& sm)
{
    if (plugin != nullptr)
        sm.selectOnly (plugin.get());
}

juce::int64 VolumeEffect::getIndividualHash()
{
    return plugin != nullptr ? hashFilter (state, *plugin) : hashValueTree (0, state);
}

//==============================================================================
PitchShiftEffect::PitchShiftEffect (const juce::ValueTree& v, ClipEffects& owner)
    : DraggedClipEffect (v, owner, 250)
{
    plugin = createChildPlugin (*this, []
    {
        juce::ValueTree s (IDs::FILTER);
        s.setProperty (IDs::type, PitchShiftFilter::getPluginName(), nullptr);
        return s;
    });
}

PitchShiftEffect::~PitchShiftEffect() = default;

void PitchShiftEffect::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (plugin != nullptr && v == plugin->state && id == IDs::semitonesUp && plugin->isAutomationActive())
        return;

    valueTreeChanged();
}

ClipEffect::ClipEffectRenderJob::Ptr PitchShiftEffect::createRenderJob (const AudioFile& source, double sourceLength)
{
    return createPluginJob (*this, plugin.get(), source, sourceLength, pluginBlocks, pluginPreRoll);
}

void PitchShiftEffect::propertiesButtonPressed (SelectionManager& sm)
{
    if (plugin != nullptr)
        sm.selectOnly (plugin.get());
}

juce::int64 PitchShiftEffect::getIndividualHash()
{
    return plugin != nullptr ? hashFilter (state, *plugin) : hashValueTree (0, state);
}

//==============================================================================
FadeInOutEffect::FadeInOutEffect (const juce::ValueTree& v, ClipEffects& owner)
    : ClipEffect (v, owner)
{
    auto* um = getUndoManager();
    fadeIn.referTo (state, IDs::fadeIn, um, 0.0);
    fadeOut.referTo (state, IDs::fadeOut, um, 0.0);
    fadeInType.referTo (state, IDs::fadeInType, um, linearFade);
    fadeOutType.referTo (state, IDs::fadeOutType, um, linearFade);
}

juce::int64 FadeInOutEffect::getIndividualHash()
{
    // The fades are placed by the clip's used range and speed, so the hash has to change with them
    // too.
    return hashWithClipTiming (*this);
}

ClipEffect::ClipEffectRenderJob::Ptr FadeInOutEffect::createRenderJob (const AudioFile& source, double sourceLength)
{
    const auto& t = clipEffects.getClipTiming();
    const auto s = t.speedRatio;
    // The range is in timeline time and the fades are in source time, so the range is multiplied
    // by the speed ratio. Range 1 to 3 s at speed 2 gives a = 2 and b = 6; a fade-in of 0.5 covers
    // 2 to 2.5 and a fade-out of 1 covers 5 to 6.
    const auto a = t.range.getStart() * s, b = t.range.getEnd() * s;

    // Negative stored fades count as none.
    const auto in = juce::jmax (0.0, fadeIn.get()), out = juce::jmax (0.0, fadeOut.get());
    const juce::Range<double> inRange (a, a + in), outRange (b - out, b);

    auto* node = createSourceWaveNode (source, sourceLength);
    int blockSize = wholeBlocks;

    if (in > 0.0 || out > 0.0)
    {
        if (getType() == EffectType::tapeStartStop)
        {
            node = new SpeedRampAudioNode (node, inRange, outRange, fadeInType.get(), fadeOutType.get());
            blockSize = tapeBlocks;
        }
        else
        {
            node = new FadeInOutAudioNode (node, inRange, outRange, fadeInType.get(), fadeOutType.get(), true);
        }
    }

    // Silences the source outside the used range: with a = 2, b = 6 and an 8 s source, that is 0
    // to 2 and 6 to 8. If b lies past the source's end, juce::Range makes the second range empty.
    juce::Array<juce::Range<double>> mutes;
    mutes.add ({ 0.0, a });
    mutes.add ({ b, sourceLength });
    node = new TimedMutingAudioNode (node, mutes);
    return new AudioNodeRenderJob (getDestinationFile(), source, node, blockSize, 0.0);
}

void FadeInOutEffect::setFadeIn (double seconds)    { setFade (fadeIn, fadeOut, seconds); }
void FadeInOutEffect::setFadeOut (double seconds)   { setFade (fadeOut, fadeIn, seconds); }

void FadeInOutEffect::setFade (juce::CachedValue<double>& fade, juce::CachedValue<double>& other, double x)
{
    const auto& t = clipEffects.getClipTiming();
    const auto maxLength = t.range.getLength() * t.speedRatio;

    x = juce::jlimit (0.0, juce::jmax (0.0, maxLength), x);
    const auto otherLength = other.get();

    // Two fades that do not fit are shrunk together and keep their proportion. With room for 4 s,
    // a stored 3 and a new 3 become 3 * 4 / 6 = 2 each. The test for a sum above zero protects the
    // division.
    if (otherLength + x > maxLength && otherLength + x > 0.0)
    {
        const auto newOther = otherLength * maxLength / (otherLength + x);
        const auto newThis = x * maxLength / (otherLength + x);

        // Comparing first avoids a write that changes nothing: a CachedValue on its default would
        // otherwise store that default as a property.
        if (other.get() != newOther)    other = newOther;
        if (fade.get() != newThis)      fade = newThis;
        return;
    }

    if (fade.get() != x)
        fade = x;
}

//==============================================================================
StepVolumeEffect::StepVolumeEffect (const juce::ValueTree& v, ClipEffects& owner)
    : ClipEffect (v, owner)
{
    auto* um = getUndoManager();
    const bool isNew = ! (state.hasProperty (IDs::noteLength) && state.hasProperty (IDs::crossfadeLength));

    noteLength.referTo (state, IDs::noteLength, um, 0.25);
    crossfadeLength.referTo (state, IDs::crossfadeLength, um, 0.01);
    pattern.referTo (state, IDs::pattern, um);

    // Only a newly added effect gets the default pattern; a loaded one keeps what it has.
    if (isNew && ! edit.isLoading())
    {
        // These assignments have an effect: a CachedValue still on its default writes the property
        // when it is assigned. Both properties then exist, so the effect no longer counts as new
        // when it is made from this state again, and its pattern is left alone.
        noteLength = noteLength.get();
        crossfadeLength = crossfadeLength.get();
        Pattern (*this).setEveryNthNote (2);
    }
}

StepVolumeEffect::~StepVolumeEffect()
{
    notifyListenersOfDeletion();
}

double StepVolumeEffect::getNoteLength() const
{
    // getMaxNumNotes and getOnRanges divide by this, so zero and negative stored lengths are
    // raised to the minimum.
    const auto l = noteLength.get();
    return l > minimumNoteLength ? l : minimumNoteLength;
}

int StepVolumeEffect::getMaxNumNotes()
{
    auto& clip = getClip();
    auto& tempo = edit.getTempoSequence();
    const auto& t = clipEffects.getClipTiming();

    // Covers the whole source, not just the part the clip shows. An 8 s source at speed 2 lasts 4
    // s; at a steady 120 beats per minute that is 8 beats, or 32 steps of 0.25.
    const auto a = clip.getStart() - clip.getOffset();
    const auto b = a + clip.getSourceLength() / t.speedRatio;
    return juce::jmax (0, (int) std::ceil ((tempo.timeToBeats (b) - tempo.timeToBeats (a)) / getNoteLength()));
}

juce::int64 StepVolumeEffect::getIndividualHash()
{
    return hashWithClipTiming (*this);
}

void StepVolumeEffect::propertiesButtonPressed (SelectionManager& sm)
{
    sm.selectOnly (this);
}

juce::Array<juce::Range<double>> StepVolumeEffect::getOnRanges()
{
    auto& clip = getClip();
    auto& tempo = edit.getTempoSequence();
    const auto& t = clipEffects.getClipTiming();
    const auto length = getNoteLength();
    const auto fade = juce::jmax (0.0, crossfadeLength.get());
    const auto clipStart = clip.getStart();

    const auto b0 = tempo.timeToBeats (clipStart + t.range.getStart());
    const auto b1 = tempo.timeToBeats (clip.getEnd());
    Pattern p (*this);
    // An empty pattern has -1 as its highest note, so the loop does not run and no ranges come
    // back. The loop includes steps itself, because that can be the index of the highest note.
    const int steps = juce::jmin ((int) std::ceil ((b1 - b0) / length), p.getHighestNote());

    juce::Array<juce::Range<double>> ranges;

    for (int i = 0; i <= steps; ++i)
    {
        if (! p.getNote (i))
            continue;

        const auto beat = b0 + i * length;
        // Widened by half the crossfade at both ends, so neighbouring steps overlap. At 120 beats
        // per minute a 0.25 step lasts 0.125 s; with a crossfade of 0.01 and a range starting at
        // 0, step 0 covers -0.005 to 0.13 and step 1 covers 0.12 to 0.255.
        ranges.add ({ tempo.beatsToTime (beat) - clipStart - fade / 2.0,
                      tempo.beatsToTime (beat + length) - clipStart + fade / 2.0 });
    }

    // Joins ranges that touch or overlap, so a run of steps plays without a dip: the two above
    // become -0.005 to 0.255. Going backwards, removing i + 1 does not move the ranges still to be
    // visited.
    for (int i = ranges.size() - 1; --i >= 0;)
    {
        if (ranges.getReference (i).getEnd() >= ranges.getReference (i + 1).getStart())
        {
            ranges.getReference (i) = ranges.getReference (i).getUnionWith (ranges.getReference (i + 1));
            ranges.remove (i + 1);
        }
    }

    for (auto& r : ranges)
        r = { r.getStart() * t.speedRatio, r.getEnd() * t.speedRatio };

    return ranges;
}

ClipEffect::ClipEffectRenderJob::Ptr StepVolumeEffect::createRenderJob (const AudioFile& source, double sourceLength)
{
    const auto ranges = getOnRanges();
    const auto fade = juce::jmax (0.0, crossfadeLength.get());
    constexpr auto forever = std::numeric_limits<double>::max();

    juce::Array<juce::Range<double>> mutes;

    if (ranges.isEmpty())
    {
        mutes.add ({ 0.0, forever });
    }
    else
    {
        // The first step may begin half a crossfade before zero; clamping then makes this mute
        // empty.
        mutes.add ({ 0.0, juce::jmax (0.0, ranges.getFirst().getStart()) });

        for (int i = 0; i + 1 < ranges.size(); ++i)
            mutes.add ({ ranges.getReference (i).getEnd(), ranges.getReference (i + 1).getStart() });

        mutes.add ({ ranges.getLast().getEnd(), forever });
    }

    AudioNode* node = new TimedMutingAudioNode (createSourceWaveNode (source, sourceLength), mutes);

    // The fades sit 0.0001 s further out than the range, so they reach slightly into the mutes
    // beside it. Range 0.245 to 0.38 with a fade of 0.01 fades in from 0.2449 to 0.2549 and out
    // from 0.3701 to 0.3801.
    if (fade > 0.0)
        for (auto& r : ranges)
            node = new FadeInOutAudioNode (node,
                                           { r.getStart() - 0.0001, r.getStart() + fade - 0.0001 },
                                           { r.getEnd() + 0.0001 - fade, r.getEnd() + 0.0001 },
                                           convexFade, convexFade, false);

    return new AudioNodeRenderJob (getDestinationFile(), source, node, wholeBlocks, 0.0);
}

//==============================================================================
StepVolumeEffect::Pattern::Pattern (StepVolumeEffect& e) : effect (e), state (e.state) {}

juce::BigInteger StepVolumeEffect::Pattern::getPattern() const
{
    // The text is a binary number with step 0 as its last digit: "110" means steps 1 and 2 are on
    // and step 0 is off.
    juce::BigInteger b;
    b.parseString (effect.pattern.get(), 2);
    return b;
}

void StepVolumeEffect::Pattern::setPattern (const juce::BigInteger& b)
{
    // Off steps after the last one that is on are not stored, so the pattern has no length of its
    // own.
    effect.pattern = b.toString (2);
}

bool StepVolumeEffect::Pattern::getNote (int index) const
{
    if (index < 0)
        return false;

    auto b = getPattern();
    return index <= b.getHighestBit() && b[index];
}

void StepVolumeEffect::Pattern::setNote (int index, bool on)
{
    if (index < 0 || getNote (index) == on)
        return;

    auto b = getPattern();
    b.setBit (index, on);
    setPattern (b);
}

int StepVolumeEffect::Pattern::getHighestNote() const
{
    return getPattern().getHighestBit();
}

void StepVolumeEffect::Pattern::setEveryNthNote (int n)
{
    juce::BigInteger b;
    // At least 1, as a remainder by 0 is undefined. With n = 2, steps 0, 2, 4 and so on are on.
    n = juce::jmax (1, n);

    for (int i = 0; i < effect.getMaxNumNotes(); ++i)
        b.setBit (i, i % n == 0);

    setPattern (b);
}

void StepVolumeEffect::Pattern::randomise()
{
    juce::Random r;
    r.setSeedRandomly();
    juce::BigInteger b;

    for (int i = 0; i < effect.getMaxNumNotes(); ++i)
        b.setBit (i, r.nextBool());

    setPattern (b);
}

void StepVolumeEffect::Pattern::shift (bool later)
{
    auto b = getPattern();

    if (b.isZero())
        return;

    // Moving later turns step 0 off and adds a bit at the top; moving earlier drops step 0 for
    // good. "110" becomes "1100" or "11".
    if (later)
        b.shiftBits (1, 0);
    else
        b.shiftBits (-1, 0);

    setPattern (b);
}

void StepVolumeEffect::Pattern::clear()
{
    // With no step on, createRenderJob mutes the whole source.
    setPattern ({});
}

} // namespace fervaline_engine
