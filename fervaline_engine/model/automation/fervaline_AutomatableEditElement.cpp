#include "fervaline_AutomatableEditElement.h"
#include "fervaline_AutomationRecordManager.h"
#include "../edit/fervaline_Edit.h"
#include "../../playback/fervaline_TransportControl.h"

namespace fervaline_engine
{

AutomatableEditElement::AutomatableEditElement (Edit& edit, const juce::ValueTree& v)
{
    auto tree = v;
    remapOnTempoChange.referTo (tree, IDs::remapOnTempoChange, &edit.getUndoManager(), false);
}

AutomatableEditElement::~AutomatableEditElement()
{
    deleteAutomatableParameters();
}

void AutomatableEditElement::addAutomatableParameter (AutomatableParameter::Ptr p)
{
    if (p != nullptr)
        automatableParams.add (p);
}

void AutomatableEditElement::removeAutomatableParameter (AutomatableParameter* p)
{
    automatableParams.removeObject (p);
}

void AutomatableEditElement::deleteAutomatableParameters()
{
    // A parameter someone still holds must not reach saved values that die with the owner.
    for (auto* p : automatableParams)
        p->detachFromCurrentValue();

    automatableParams.clear();
}

AutomatableParameter* AutomatableEditElement::getAutomatableParameter (int index) const
{
    return automatableParams[index].get();
}

AutomatableParameter* AutomatableEditElement::getAutomatableParameterByID (const juce::String& id) const
{
    for (auto* p : automatableParams)
        if (p->paramID == id)
            return p;

    return nullptr;
}

int AutomatableEditElement::indexOfAutomatableParameter (const AutomatableParameter* p) const
{
    return automatableParams.indexOf (p);
}

juce::Array<AutomatableParameter*> AutomatableEditElement::getAutomatableParameters() const
{
    juce::Array<AutomatableParameter*> result;

    for (auto* p : automatableParams)
        result.add (p);

    return result;
}

//==============================================================================
void AutomatableEditElement::updateParametersAtTime (double time)
{
    // Parameters modulated by an LFO follow it once the LFO computes its output.
    for (auto* p : automatableParams)
        if (p->getLFO() == nullptr)
            p->updateToFollowCurve (time);
}

void AutomatableEditElement::updateAutomatableParamPosition (double time)
{
    if (time == lastTime)
        return;

    lastTime = time;

    if (getEdit().getAutomationRecordManager().isReadingAutomation())
        updateParametersAtTime (time);
}

void AutomatableEditElement::updateCurvePointsNow()
{
    auto& edit = getEdit();

    if (edit.isLoading())
        return;

    lastTime = -1.0;

    if (! edit.getTransport().isPlaying())
        updateAutomatableParamPosition (edit.getTransport().getPosition());
}

void AutomatableEditElement::resetRecordingStatus()
{
    for (auto* p : automatableParams)
        p->resetRecordingStatus();
}

//==============================================================================
void AutomatableEditElement::updateInterpolatedPoints()
{
    bool anyActive = false;

    for (auto* p : automatableParams)
        if (p->getLFO() != nullptr || p->getCurve().getNumPoints() > 0)
            anyActive = true;

    automationActive.store (anyActive, std::memory_order_release);
    lastTime = -1.0;
}

void AutomatableEditElement::updateParameterStreams (double time)
{
    updateAutomatableParamPosition (time);
}

void AutomatableEditElement::markUpdated() noexcept
{
    lastUpdateMillis.store (juce::Time::getApproximateMillisecondCounter(), std::memory_order_relaxed);
}

} // namespace fervaline_engine
