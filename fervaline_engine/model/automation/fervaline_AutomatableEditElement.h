#pragma once

#include "fervaline_AutomatableParameter.h"

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Something that owns automatable parameters and moves them along their automation: every
    plug-in and every LFO. The parameters are kept in the order they were added; the owner's
    constructor makes them and adds them.

    The automation subsystem adds the pre-computed playback tables, the LFO modulation of the
    playing path and the parameter tree for display on top of this.

    Part of its owner; message thread.
*/
class AutomatableEditElement
{
public:
    /** Binds "remapOnTempoChange" on the element's node. */
    AutomatableEditElement (Edit&, const juce::ValueTree& elementState);
    virtual ~AutomatableEditElement();

    virtual Edit& getEdit() const = 0;

    /** Whether the element's automation moves with the beats when the tempo changes. */
    juce::CachedValue<bool> remapOnTempoChange;

    //==============================================================================
    void addAutomatableParameter (AutomatableParameter::Ptr);
    void removeAutomatableParameter (AutomatableParameter*);
    void deleteAutomatableParameters();

    int getNumAutomatableParameters() const noexcept     { return automatableParams.size(); }
    AutomatableParameter* getAutomatableParameter (int index) const;

    /** The parameter whose id is exactly the text, or null. */
    AutomatableParameter* getAutomatableParameterByID (const juce::String&) const;
    int indexOfAutomatableParameter (const AutomatableParameter*) const;
    juce::Array<AutomatableParameter*> getAutomatableParameters() const;

    //==============================================================================
    /** Moves every parameter that is not being recorded to its curve's value at the time. */
    virtual void updateParametersAtTime (double time);

    /** updateParametersAtTime once per new time, while the Edit reads automation. */
    void updateAutomatableParamPosition (double time);

    /** Unless the Edit is loading: the parameters take their automation values at the
        transport's position now. */
    void updateCurvePointsNow();

    /** Clears every parameter's recording mark. */
    void resetRecordingStatus();

    //==============================================================================
    /** True while a parameter follows automation (the per-block update reads it). */
    bool isAutomationActive() const noexcept    { return automationActive.load (std::memory_order_acquire); }

    /** Works out whether any parameter has automation to follow. Message thread. */
    void updateInterpolatedPoints();

    /** The playing path: brings the parameters to the time. */
    void updateParameterStreams (double time);

    /** The per-block update stamps the element. Any thread. */
    void markUpdated() noexcept;

private:
    std::atomic<bool> automationActive { false };
    std::atomic<juce::uint32> lastUpdateMillis { 0 };

    juce::ReferenceCountedArray<AutomatableParameter> automatableParams;
    double lastTime = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomatableEditElement)
};

} // namespace fervaline_engine
