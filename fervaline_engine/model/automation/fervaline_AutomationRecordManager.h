#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace fervaline_engine
{

class Edit;
class AutomatableParameter;
class AutomationCurve;

//==============================================================================
/**
    Reading and writing of automation for one Edit. The read switch is bound by the Edit to
    "automationRead" on VIEWSTATE; the write switch is not saved. While writing and playing,
    every live change of a parameter is collected in that parameter's record; the punch-out
    (transport stop, write toggle, or an explicit call) turns the records into curve points
    merged into the old automation with a glide back to it.

    Not registered for deletion at shut-down: the Edit owns it, and a second owner would
    delete it twice.

    Owned by the Edit; message thread (the lock guards the records against the transport
    callback and the punch-out). isReadingAutomation may be asked on any thread: it reads an
    atomic copy of the switch that follows its property.
*/
class AutomationRecordManager  : public juce::ChangeListener,
                                 public juce::ChangeBroadcaster,
                                 private juce::ValueTree::Listener
{
public:
    explicit AutomationRecordManager (Edit&);
    ~AutomationRecordManager() override;

    /** The read switch: parameters follow their curves during playback. Any thread. */
    bool isReadingAutomation() const noexcept   { return readingForPlayback.load (std::memory_order_relaxed); }
    void setReadingAutomation (bool);

    /** Binds the read switch to "automationRead" on the Edit's VIEWSTATE (default true, no undo). */
    void bindReadSwitch (const juce::ValueTree& viewState);

    /** The write switch: live changes made while the transport plays are recorded. Not saved. */
    bool isWritingAutomation() const noexcept   { return writingAutomation; }
    void setWritingAutomation (bool);

    /** Punches out, then flips the write switch. */
    void toggleWriteAutomation();

    /** Whether a pass holds any record. */
    bool isRecordingAutomation() const;

    /** Opens the parameter's record for this pass with the value it had before. Called by a
        parameter's first recorded live change. */
    void postFirstAutomationChange (AutomatableParameter&, float valueBeforeChange);

    /** Adds a live change at an Edit time to the parameter's record (nothing without one). */
    void postAutomationChange (AutomatableParameter&, float value, double time);

    /** Applies every record to its parameter's curve and clears them. The pass ends at the
        transport's position; with toEnd, at least 1 s after the curve's last point, and the
        recorded value is left standing (no glide back). */
    void punchOut (bool toEnd);

    /** Seconds over which recorded automation glides back to the old curve (user setting
        "glideLength"; negative is taken as 0). */
    double getGlideLength() const noexcept          { return glideLength; }
    void setGlideLength (double seconds);

    /** Follows the transport's play state (it listens to the Edit's transport from its
        construction): a stop punches out, and every start or stop drops what is left of the
        pass. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Bound by bindReadSwitch: "automationRead" on VIEWSTATE. Message thread. */
    juce::CachedValue<bool> readingAutomation;

private:
    struct AutomatableParameterRecord;

    Edit& edit;
    juce::CriticalSection lock;
    juce::OwnedArray<AutomatableParameterRecord> recordedParams;
    juce::ValueTree readSwitchState;
    std::atomic<bool> readingForPlayback { false };  // the switch for the audio thread (off until bound)
    bool writingAutomation = false;
    bool wasPlaying = false;
    double glideLength = 0.0;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void updateReadingForPlayback();
    void applyChangesToParameter (AutomatableParameterRecord&, double end, bool leaveOpenEnded);
    void tellControllers();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationRecordManager)
};

} // namespace fervaline_engine
