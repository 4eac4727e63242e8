/*
 * Puts the "-" button of an automation track to work: the track that getTrack() returns is deleted
 * through its own edit on a click, and a null track makes the click do nothing.
 */
#include "RemoveAutomationTrackButton.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>

RemoveAutomationTrackButton::RemoveAutomationTrackButton (fervaline_engine::Track* t)
    : AutomationButtonBase (t, false, "-", 3.0f)
{
    setName ("removeAutomationTrackButton");
}

RemoveAutomationTrackButton::~RemoveAutomationTrackButton() = default;

void RemoveAutomationTrackButton::clicked()
{
    // Deleting the track deletes this button with its lane: nothing may follow.
    if (auto* t = getTrack())
        t->edit.deleteTrack (t);
}

juce::String RemoveAutomationTrackButton::getTooltip()
{
    return TRANS ("Click to remove this automation track");
}
