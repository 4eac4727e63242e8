#pragma once

#include "fervaline_ClipEffect.h"
#include "fervaline_ClipEffects.h"

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/selection/fervaline_Selectable.h>

namespace fervaline_engine
{

class AudioNode;

//==============================================================================
/**
    The base of effects whose controls are dragged (volume, pitch shift, plug-in): each change
    re-renders only after the mouse is up. A change takes a render hold (replacing the last)
    and restarts a timer; a tick with no mouse button held lets the hold go. Message thread.
*/
class DraggedClipEffect  : public ClipEffect,
                           protected juce::Timer
{
public:
    DraggedClipEffect (const juce::ValueTree&, ClipEffects&, int holdTimerMs);
    ~DraggedClipEffect() override;

    /** Tells the list, then holds re-rendering until the drag is over. */
    void takeRenderHold();

protected:
    void timerCallback() override;

private:
    const int holdTimerMs;
    std::unique_ptr<ClipEffects::RenderHold> renderHold;
};

//==============================================================================
/** The wave node that plays the source file from 0 for its length, at speed 1, without level. */
AudioNode* createSourceWaveNode (const AudioFile& source, double sourceLength);

//==============================================================================
/** The clip's audio through a volume-and-pan plug-in (its FILTER child) and its automation. */
class VolumeEffect  : public DraggedClipEffect
{
public:
    VolumeEffect (const juce::ValueTree&, ClipEffects&);
    ~VolumeEffect() override;

    ClipEffectRenderJob::Ptr createRenderJob (const AudioFile& source, double sourceLength) override;
    bool hasProperties() override                               { return true; }
    void propertiesButtonPressed (SelectionManager&) override;
    juce::int64 getIndividualHash() override;
    void valueTreeChanged() override                            { takeRenderHold(); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    AudioFilter::Ptr plugin;
};

//==============================================================================
/**
    Fades at the start and end of the part of the source the clip uses ("fadeInOut"), or, as
    "tapeStartStop", a tape-style speed ramp over the same ranges; the rest is muted.
*/
class FadeInOutEffect  : public ClipEffect
{
public:
    FadeInOutEffect (const juce::ValueTree&, ClipEffects&);

    ClipEffectRenderJob::Ptr createRenderJob (const AudioFile& source, double sourceLength) override;
    juce::int64 getIndividualHash() override;

    /** Clamp to the used length; when both fades would not fit, both shrink in proportion. */
    void setFadeIn (double seconds);
    void setFadeOut (double seconds);

    juce::CachedValue<double> fadeIn, fadeOut;
    juce::CachedValue<int> fadeInType, fadeOutType;

private:
    void setFade (juce::CachedValue<double>& fade, juce::CachedValue<double>& other, double seconds);
};

//==============================================================================
/** A rhythmic gate: a pattern of on and off steps of "noteLength" beats, with crossfades. */
class StepVolumeEffect  : public ClipEffect,
                          public Selectable
{
public:
    StepVolumeEffect (const juce::ValueTree&, ClipEffects&);
    ~StepVolumeEffect() override;

    ClipEffectRenderJob::Ptr createRenderJob (const AudioFile& source, double sourceLength) override;
    juce::int64 getIndividualHash() override;
    bool hasProperties() override                               { return true; }
    void propertiesButtonPressed (SelectionManager&) override;
    juce::String getDescription() override                      { return TRANS ("Step Volume Effect Editor"); }

    /** The steps that fit over the clip's source. */
    int getMaxNumNotes();

    /** The note length in use: "noteLength", but never below minimumNoteLength, so that the
        step counts stay finite. */
    double getNoteLength() const;

    static constexpr double minimumNoteLength = 1.0 / 64.0;

    /** The "pattern" text read as a bit set: bit i is step i, written in base 2. */
    class Pattern
    {
    public:
        explicit Pattern (StepVolumeEffect&);

        juce::BigInteger getPattern() const;
        void setPattern (const juce::BigInteger&);
        bool getNote (int index) const;
        void setNote (int index, bool on);
        int getHighestNote() const;
        void setEveryNthNote (int n);
        void randomise();
        void shift (bool later);
        void clear();

    private:
        StepVolumeEffect& effect;
        juce::ValueTree state;
    };

    juce::CachedValue<double> noteLength, crossfadeLength;
    juce::CachedValue<juce::String> pattern;

    /** The on-ranges of the pattern in source seconds (merged) for the clip's timing. */
    juce::Array<juce::Range<double>> getOnRanges();
};

//==============================================================================
/** The clip's audio through a pitch-shifter plug-in (its FILTER child) and its automation. */
class PitchShiftEffect  : public DraggedClipEffect
{
public:
    PitchShiftEffect (const juce::ValueTree&, ClipEffects&);
    ~PitchShiftEffect() override;

    ClipEffectRenderJob::Ptr createRenderJob (const AudioFile& source, double sourceLength) override;
    bool hasProperties() override                               { return true; }
    void propertiesButtonPressed (SelectionManager&) override;
    juce::int64 getIndividualHash() override;
    void valueTreeChanged() override                            { takeRenderHold(); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    AudioFilter::Ptr plugin;
};

} // namespace fervaline_engine
