#pragma once

#include "../automation/fervaline_AutomatableEditElement.h"
#include "fervaline_EditElement.h"
#include "../../utilities/fervaline_ColourVariantConverter.h"
#include "../../utilities/fervaline_ValueTreeAllEventListener.h"
#include <juce_events/juce_events.h>
#include <atomic>

namespace fervaline_engine
{

class TempoPosition;

//==============================================================================
/**
    A low-frequency oscillator that can modulate any automatable parameter of the Edit in place
    of its curve: a view onto one LFO node of a track's LFOS child. Its eight settings are
    automatable parameters of their own (labelled or suffixed), so its rate or depth can follow
    curves too. A burst of changes to its node gives one change notice, 33 ms later.

    Made by its track's LFOList, reference counted (a node moved to another track keeps its
    object, found again by "mediaId"). Message thread, except getValueAt and isActiveAt (audio
    thread): they read no tree, only the swapped-in tables and atomic values, under `lock`.
*/
class LFO  : public EditElement,
             public AutomatableEditElement,
             private ValueTreeAllEventListener,
             private juce::Timer
{
public:
    LFO (Edit&, const juce::ValueTree& lfoState);
    ~LFO() override;

    using Ptr = juce::ReferenceCountedObjectPtr<LFO>;

    juce::String getName() override             { return TRANS ("LFO"); }
    juce::String getDescription() override      { return TRANS ("LFO"); }
    Edit& getEdit() const override              { return edit; }

    static juce::StringArray getWaveNames();
    static juce::StringArray getBeatNames();
    static juce::StringArray getSyncNames();

    /** The name of the stored wave shape; empty when the value names none. */
    juce::String getWaveName() const;

    /** The settings one evaluation uses. */
    struct LFOParameters
    {
        double time = 0.0;
        bool enabled = true;
        int wave = 0, beat = 2, sync = 1;
        float intensity = 50.0f, frequency = 5.0f, phase = 0.0f, offset = 0.0f;
    };

    /** The output at the parameters' time, 0..1. The position is moved to that time. */
    static float getValue (const LFOParameters&, TempoPosition&);

    /** The cycle length in seconds (0 when it has none: frequency 0, an unknown sync). */
    static double getPeriod (const LFOParameters&, TempoPosition&);

    /** The output at an Edit time, 0..1, after the LFO's own settings followed their
        automation. Audio thread. Another thread evaluating the LFO meanwhile (or two LFOs
        modulating each other) gets the last output rather than waiting. */
    float getValueAt (double time);

    /** Whether the LFO modulates at an Edit time (its "enabled" setting then). Audio thread. */
    bool isActiveAt (double time);

    /** The settings from the eight parameters' curves at the time (their stored values where a
        curve is empty), for waveform displays. Message thread: reads the tree. */
    LFOParameters getParametersAtTime (double time) const;

    /** Elements whose playback tables point at this LFO; it clears itself from them when it
        goes. Message thread. */
    void addPlaybackTableHolder (AutomatableEditElement&);
    void removePlaybackTableHolder (AutomatableEditElement&);

    /** The track whose LFO list holds this LFO, or null. */
    Track* getTrack() const;

    /** Deselects it, unhooks every parameter it modulates, takes it out of its track and clears
        the lanes that show one of its parameters. */
    void removeFromEdit();

    juce::ValueTree state;
    juce::CachedValue<float> enabled, wave, sync, beat, intensity, frequency, phase, offset;
    juce::CachedValue<juce::Colour> colour;

    /** The eight settings in order: enabled, wave, sync, beat, intensity, frequency, phase, offset. */
    AutomatableParameter* enabledParam = nullptr;
    AutomatableParameter* waveParam = nullptr;
    AutomatableParameter* syncParam = nullptr;
    AutomatableParameter* beatParam = nullptr;
    AutomatableParameter* intensityParam = nullptr;
    AutomatableParameter* frequencyParam = nullptr;
    AutomatableParameter* phaseParam = nullptr;
    AutomatableParameter* offsetParam = nullptr;

private:
    juce::Array<AutomatableEditElement*> playbackTableHolders;

    // Serialises the audio threads' updates of the LFO's own parameters; the message thread never
    // takes it. Live blocks only try it; offline blocks wait unless nested in another LFO's read.
    juce::SpinLock lock;
    // Written by the audio thread that holds the lock; read by one that finds it taken.
    std::atomic<float> lastValue { 0.5f };
    std::atomic<bool> lastActive { false };

    LFOParameters getCurrentParameters (double time) const;

    void valueTreeChanged() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void timerCallback() override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LFO)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFO)
};

} // namespace fervaline_engine
