/*
 * Stores a tree as XML once its edits pause; the running timer doubles as the mark of an unsaved
 * change.
 */
#include "ValueTreeSettingsFlusher.h"
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

ValueTreeSettingsFlusher::ValueTreeSettingsFlusher (const juce::ValueTree& t, const juce::String& name)
    : tree (t), settingName (name)
{
    jassert (settingName.isNotEmpty());
    tree.addListener (this);
}

ValueTreeSettingsFlusher::~ValueTreeSettingsFlusher()
{
    tree.removeListener (this);

    if (isTimerRunning())
        flushNow();
}

void ValueTreeSettingsFlusher::flushNow()
{
    stopTimer();

    // An invalid tree gives no XML, and the stored setting then stays as it was.
    if (auto xml = tree.createXml())
        fervaline_engine::ApplicationServices::get().setUserSettingNode (settingName, *xml);
}

void ValueTreeSettingsFlusher::valueTreeChanged()
{
    startTimer (delayMs);
}

void ValueTreeSettingsFlusher::timerCallback()
{
    flushNow();
}
