/*
 * The timer is a small state machine around lastChangeTime: zero is idle, any other value is when
 * a tick noticed a change. An idle tick only looks for a change; later ticks wait for the interval
 * and a quiet moment, then tell the tab to save. Deadlines are set and tested through now(), so a
 * replaced clock moves them together.
 */
#include "AutoSaveTimer.h"

#include "EditTab.h"
#include "MainWindow.h"
#include "MainWindowContent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

AutoSaveTimer::AutoSaveTimer (EditTab& o)
    : owner (o)
{
    startTimer (tickIntervalMs);
}

AutoSaveTimer::~AutoSaveTimer()
{
    stopTimer();
}

void AutoSaveTimer::timerCallback()
{
    if (auto* edit = owner.getEdit())
        attemptAutoSave (*edit);
}

void AutoSaveTimer::attemptAutoSave (Edit& edit)
{
    auto time = now();

    if (lastChangeTime == juce::Time())
    {
        if (edit.hasChangedSinceSaved() && edit.getUndoManager().canUndo())
            lastChangeTime = time;

        return;
    }

    // Saved since the change was noted: the hold-off set here stops the steps below.
    if (edit.getLastSaveTime() >= lastChangeTime)
        reset();

    // With the setting at 10, a change noted at 12:00 can be saved from 12:10 on; 90 counts as 60.
    auto interval = juce::jmin (60.0, getAutoSaveInterval());

    if (interval <= 0.0 || time < nextAllowedTime
         || time < lastChangeTime + juce::RelativeTime::minutes (interval))
        return;

    auto* content = owner.getOwnerWindow().getContent();

    // Returning here keeps lastChangeTime, so the next tick tries again without a new wait.
    if ((content != nullptr && content->getCurrentTask() != nullptr)
         || ApplicationServices::get().isMouseButtonDown()
         || edit.getTransport().isPlaying() || edit.getTransport().isRecording())
        return;

    owner.autoSaveNow();
}

void AutoSaveTimer::reset()
{
    lastChangeTime = juce::Time();
    postpone();
}

void AutoSaveTimer::postpone()
{
    nextAllowedTime = now() + juce::RelativeTime::seconds (holdOffSeconds);
}

double AutoSaveTimer::getAutoSaveInterval()
{
    return (double) GlobalFunctions::getUserSetting (SettingKeys::autoSaveInterval);
}

void AutoSaveTimer::setClock (Clock c)
{
    clock = std::move (c);
}

juce::Time AutoSaveTimer::now() const
{
    return clock ? clock() : juce::Time::getCurrentTime();
}
