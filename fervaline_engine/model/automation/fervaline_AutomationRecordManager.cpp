/*
 * Collects the live changes made to parameters during a pass and, at punch-out, merges them into
 * the parameters' automation curves. A pass opens for a parameter with postFirstAutomationChange,
 * gathers values through postAutomationChange and ends in punchOut, which the transport listener
 * also calls when playback stops. The list of records is shared by these methods and guarded by
 * the lock. Beside this, the class holds the read and write switches; the read switch lives in a
 * bound tree and is mirrored into an atomic for playback.
 */
#include "fervaline_AutomationRecordManager.h"
#include "fervaline_AutomatableParameter.h"
#include "fervaline_AutomationCurve.h"
#include "../edit/fervaline_Edit.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

/** The live changes of one parameter in the current pass, in the order they came. */
struct AutomationRecordManager::AutomatableParameterRecord
{
    struct Change
    {
        double time;
        float value;
    };

    // Weak: a parameter whose owner went during the pass is skipped, never touched.
    juce::WeakReference<AutomatableParameter> parameter;
    juce::Array<Change> changes;
    float valueBeforePass = 0.0f;
};

// A stored value that is NaN or infinite counts as 0, and so does a negative one, so the merge
// never gets a fade that runs backwards.
static double readGlideLengthSetting()
{
    auto seconds = static_cast<double> (GlobalFunctions::getUserSetting (SettingKeys::glideLength));
    return std::isfinite (seconds) ? juce::jmax (0.0, seconds) : 0.0;
}

AutomationRecordManager::AutomationRecordManager (Edit& e)
    : edit (e), glideLength (readGlideLengthSetting())
{
    edit.getTransport().addChangeListener (this);
}

// Changes still pending here are dropped, not merged into their curves.
AutomationRecordManager::~AutomationRecordManager()
{
    edit.getTransport().removeChangeListener (this);
    readSwitchState.removeListener (this);
    const juce::ScopedLock sl (lock);
    recordedParams.clear();
}

void AutomationRecordManager::bindReadSwitch (const juce::ValueTree& viewState)
{
    readSwitchState.removeListener (this);
    readSwitchState = viewState;
    // A state without the property reads as on. Binding itself fires no property callback, hence
    // the explicit update of the playback copy below.
    readingAutomation.referTo (readSwitchState, IDs::automationRead, nullptr, true);
    readSwitchState.addListener (this);
    updateReadingForPlayback();
}

void AutomationRecordManager::updateReadingForPlayback()
{
    // Relaxed order is enough because the flag stands alone: no other data is published through
    // it.
    readingForPlayback.store (readingAutomation.get(), std::memory_order_relaxed);
}

void AutomationRecordManager::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // Undo and loading write the property without setReadingAutomation; the cached value may
    // hear of it after this listener, so it is brought up to date first.
    if (v == readSwitchState && id == IDs::automationRead)
    {
        readingAutomation.forceUpdateOfCachedValue();
        updateReadingForPlayback();
    }
}

void AutomationRecordManager::setReadingAutomation (bool b)
{
    if (b == readingAutomation.get())
        return;

    readingAutomation = b;
    updateReadingForPlayback();
    sendChangeMessage();
    tellControllers();
}

void AutomationRecordManager::setWritingAutomation (bool b)
{
    if (b == writingAutomation)
        return;

    writingAutomation = b;
    sendChangeMessage();
    tellControllers();
}

void AutomationRecordManager::tellControllers()
{
    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
        ecm->automationModeChanged (isReadingAutomation(), isWritingAutomation());
}

void AutomationRecordManager::toggleWriteAutomation()
{
    // Pending changes are merged before the mode flips; with nothing recorded this does nothing.
    punchOut (false);
    setWritingAutomation (! isWritingAutomation());
}

bool AutomationRecordManager::isRecordingAutomation() const
{
    const juce::ScopedLock sl (lock);
    return ! recordedParams.isEmpty();
}

// Opens the record but stores no change. Call it once per parameter and pass: later changes go to
// the first record that matches, so a second one would stay empty.
void AutomationRecordManager::postFirstAutomationChange (AutomatableParameter& p, float valueBeforeChange)
{
    auto* record = new AutomatableParameterRecord();
    record->parameter = &p;
    record->valueBeforePass = valueBeforeChange;

    sendChangeMessage();

    const juce::ScopedLock sl (lock);
    recordedParams.add (record);
}

// A change for a parameter without an open record is ignored.
void AutomationRecordManager::postAutomationChange (AutomatableParameter& p, float value, double time)
{
    const juce::ScopedLock sl (lock);

    for (auto* record : recordedParams)
    {
        if (record->parameter.get() == &p)
        {
            record->changes.add ({ time, value });
            return;
        }
    }
}

void AutomationRecordManager::punchOut (bool toEnd)
{
    const juce::ScopedLock sl (lock);

    if (recordedParams.isEmpty())
        return;

    for (auto* record : recordedParams)
    {
        auto* param = record->parameter.get();

        if (param == nullptr)
            continue;

        auto end = edit.getTransport().getPosition();

        // Reaches one second past the last existing point, so the merge covers the whole rest of
        // the curve: with the transport at 4 s and the last point at 10 s, the end is 11 s.
        if (toEnd)
            end = juce::jmax (end, param->getCurve().getLastPointTime() + 1.0);

        edit.startUndoTransactionTimer();
        applyChangesToParameter (*record, end, toEnd);
        param->resetRecordingStatus();
    }

    recordedParams.clear();
    sendChangeMessage();
}

void AutomationRecordManager::applyChangesToParameter (AutomatableParameterRecord& record,
                                                       double end, bool leaveOpenEnded)
{
    auto& param = *record.parameter.get();
    // Jumps above 21% of the range are kept as steps, smaller ones become ramps. In a range of 0
    // to 1, going from 0.3 to 0.6 is a step, from 0.3 to 0.4 a ramp.
    const auto stepSize = (param.valueRange.getEnd() - param.valueRange.getStart()) * 0.21f;

    // A jump back of more than 0.1 s is the transport looping: each pass gets a curve of its own.
    juce::OwnedArray<AutomationCurve> passes;
    double previousTime = 0.0;

    for (int i = 0; i < record.changes.size(); ++i)
    {
        auto change = record.changes.getReference (i);

        if (passes.isEmpty() || change.time < previousTime - 0.1)
            passes.add (new AutomationCurve())->setOwnerParameter (&param);

        previousTime = change.time;
        auto& curve = *passes.getLast();

        // The very first change starts from the parameter's existing curve, later ones from what
        // has been recorded so far in their own pass.
        auto oldValue = i == 0 ? param.getCurve().getValueAt (change.time)
                               : curve.getValueAt (change.time);
        auto newValue = param.snapToState (change.value);

        // The old value must go in before the new one: addPoint places a point after those with
        // the same time, so the pair forms a vertical edge.
        if (param.isDiscrete())
            curve.addPoint (change.time, oldValue, 0.0f);
        else if (std::abs (oldValue - newValue) > stepSize)
            curve.addPoint (i == 0 ? change.time - 0.000001 : change.time, oldValue, 0.0f);

        curve.addPoint (change.time, newValue, 0.0f);
    }

    const bool simplify = GlobalFunctions::getUserSetting (SettingKeys::simplifyAfterRecording);

    // Passes are merged in the order they were played, so where loops overlap the latest one wins.
    for (int i = 0; i < passes.size(); ++i)
    {
        auto& recorded = *passes.getUnchecked (i);

        if (recorded.getNumPoints() == 0)
            continue;

        auto start = recorded.getPointTime (0);
        // Only the last pass runs on to the punch-out position; an earlier one ended where the
        // transport jumped back, so its last point closes it.
        auto stop = i == passes.size() - 1 ? end : recorded.getLastPointTime();

        // An empty curve takes the value from before the pass, so the merge glides back to it.
        if (param.getCurve().getNumPoints() == 0)
            param.applyNewValue (record.valueBeforePass, false);

        param.getCurve().mergeOtherCurve (recorded, start, stop + glideLength, start, glideLength,
                                          false, leaveOpenEnded);

        // The range is a millisecond wider on both sides, so that points exactly on the edges of
        // the merge fall inside it.
        if (simplify)
            param.getCurve().simplify (start - 0.001, stop + glideLength + 0.001, 0.01, 0.002f);
    }
}

void AutomationRecordManager::setGlideLength (double seconds)
{
    // Cleaned before the comparison, since NaN equals nothing and would be stored on every call.
    seconds = std::isfinite (seconds) ? juce::jmax (0.0, seconds) : 0.0;

    if (seconds == glideLength)
        return;

    glideLength = seconds;
    GlobalFunctions::setUserSetting (SettingKeys::glideLength, seconds);
}

void AutomationRecordManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& transport = edit.getTransport();
    const bool playing = transport.isPlaying() || transport.isRecording();

    // The transport broadcasts other changes too; only a switch between running and stopped goes
    // further.
    if (playing == wasPlaying)
        return;

    wasPlaying = playing;

    if (! playing)
        punchOut (false);

    // After a stop, punchOut has already emptied the list. On a start, this discards records left
    // from before, without writing them to a curve.
    const juce::ScopedLock sl (lock);

    // A parameter left marked recording would stop following its curve for good.
    for (auto* record : recordedParams)
        if (auto* param = record->parameter.get())
            param->resetRecordingStatus();

    recordedParams.clear();
}

} // namespace fervaline_engine
