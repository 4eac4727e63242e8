#pragma once

#include "fervaline_ProcessorInfo.h"

namespace fervaline
{

//==============================================================================
/**
    The lower base of every suite effect: the parameters live in a parameter state whose tree
    (`PROGRAM`, one `PARAM` per parameter) is the effect's whole saved state; every change to it
    goes through the processor's undo manager; it keeps the program list and an A/B comparison of
    two parameter sets.

    Change tracking: a changed parameter value marks the state `programDirty` and keeps one undo
    step open until 250 ms have passed since the last change with no mouse button held (a drag of
    a control is one step). Time and buttons come from SuiteServices.

    Tree, program, state and A/B work is message-thread work; the audio thread reads parameter
    values through the parameter state's live value pointers only.
*/
class ValueTreeAudioProcessor  : public juce::AudioPluginInstance,
                                 private juce::ValueTree::Listener,
                                 private juce::Timer
{
public:
    /** The buses are those of busesFor (info) unless the effect declares its own (a sidechain). */
    explicit ValueTreeAudioProcessor (const ProcessorInfo&);
    ValueTreeAudioProcessor (const ProcessorInfo&, const BusesProperties&);
    ~ValueTreeAudioProcessor() override;

    /** One input and one output bus, active, with the info's channel counts (mono, stereo, or
        that many discrete channels): the toolkit's default buses are inactive, so an effect
        without buses of its own would get no channels at all. */
    static BusesProperties busesFor (const ProcessorInfo&);

    /** "Input" (stereo) and "Sidechain" (mono) in, "Output" (stereo) out, all active. */
    static BusesProperties mainAndSidechainBuses();

    //==============================================================================
    const juce::String getName() const override                 { return info.name; }
    double getTailLengthSeconds() const override                { return 0.0; }
    bool acceptsMidi() const override                           { return info.isSynth; }
    bool producesMidi() const override                          { return info.producesMidi; }

    /** The id of the parameter at that index (getParameterIDText); empty past the last. */
    juce::String getParameterID (int index) override;

    /** The program list's size; the program of the state's currentProgram (-1 when no program
        has that name); choosing one copies its values into the parameters. */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override  {}

    /** The whole parameter state tree in the toolkit's binary form. */
    void getStateInformation (juce::MemoryBlock&) override;

    /** Takes the tree back only when it is a `PROGRAM` of this effect's pluginID whose values are
        all finite numbers; anything else (empty, cut short, foreign, NaN) leaves the state as it
        was. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    void fillInPluginDescription (juce::PluginDescription&) const override;
    void* getPlatformSpecificData() override                    { return this; }

    //==============================================================================
    /** The id of parameter number index, an empty text past the last: effects answer with a
        switch over the index returning literals, in creation order. */
    virtual juce::StringRef getParameterIDText (int index) const = 0;

    /** Written as programVersion into the presets the user saves. */
    virtual int getProgramVersion() const                       { return 1; }

    //==============================================================================
    /** The info's identifier, as stored in states and programs. */
    juce::String getPluginID() const                            { return info.identifier; }

    /** 0 while the A set is in the parameters, 1 while the B set is. */
    int getABState() const;

    /** Brings the other set into the parameters as one undo step: each `PARAM` swaps `value` and
        `altValue`, and the state its program name and dirty flag with their other-side copies.
        The first switch makes the other side a copy of this one, so nothing audible changes. */
    void setABState (int newState);

    juce::UndoManager& getUndoManager() noexcept                        { return undoManager; }
    juce::AudioProcessorValueTreeState& getParameterState() noexcept    { return parameters; }
    const juce::AudioProcessorValueTreeState& getParameterState() const noexcept    { return parameters; }
    const ProcessorInfo& getProcessorInfo() const noexcept              { return info; }

    /** The `PROGRAMS` tree: the factory programs, then the user's presets. */
    juce::ValueTree& getProgramList() noexcept                          { return programs; }
    const juce::ValueTree& getProgramList() const noexcept              { return programs; }

    /** True when every `PARAM` of the tree holds finite numbers (or texts that are one) as its
        value and altValue. */
    static bool hasOnlyFiniteValues (const juce::ValueTree& program);

    /** The undo step waits this long after the last change (and after the buttons are up). */
    static constexpr int undoStepMilliseconds = 250;

    /** Ends the open undo step when its time has come; the timer calls it. */
    void closeUndoStepWhenDue();

private:
    //==============================================================================
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    juce::ValueTree programs;
    const ProcessorInfo info;

    juce::uint32 lastChangeTime = 0;
    bool switchingSides = false;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void timerCallback() override;

    void swapOrCopyProperty (juce::ValueTree&, const juce::Identifier& first, const juce::Identifier& second);
    bool isAcceptableState (const juce::ValueTree&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueTreeAudioProcessor)
};

} // namespace fervaline
