#pragma once

#include <fervaline_engine/utilities/fervaline_ValueTreeAllEventListener.h>

#include <juce_events/juce_events.h>

//==============================================================================
/**
    Keeps a user setting in step with a state tree without writing on every edit: any change of
    the tree (a redirected tree too) starts or restarts a 500 ms timer, and when it fires the
    tree's XML is stored under the setting name. A burst of edits thus gives one write, half a
    second after the last one; a write still due when the flusher is destroyed is made then.

    Owned by whoever owns the tree (an ArrangeableTreeView). Message thread only.
*/
class ValueTreeSettingsFlusher  : private juce::Timer,
                                  private fervaline_engine::ValueTreeAllEventListener
{
public:
    ValueTreeSettingsFlusher (const juce::ValueTree& tree, const juce::String& settingName);
    ~ValueTreeSettingsFlusher() override;

    static constexpr int delayMs = 500;

    /** True from a change of the tree until the setting holds it. */
    bool isWritePending() const     { return isTimerRunning(); }

    /** Stores the tree under the setting name now. */
    void flushNow();

private:
    //==============================================================================
    juce::ValueTree tree;
    const juce::String settingName;

    void valueTreeChanged() override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueTreeSettingsFlusher)
};
