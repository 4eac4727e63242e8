/*
 * Keeps weak pointers to the controls of a task and draws attention to them for a limited time.
 * highlightComponents() starts the effect and two timers, one that blinks plain buttons and one
 * that ends it all; a click or the end timer leads to stopHighlighting(). The task listens to the
 * buttons it highlights and stays registered with them afterwards, until removeComponent() or the
 * destructor.
 */
#include "SetupTask.h"
#include "../StandardButton.h"

SetupTask::SetupTask (SetupTaskManager& o)
    : owner (o)
{
}

SetupTask::~SetupTask()
{
    // The timers go first, so no callback arrives during the clean-up. The buttons may outlive the
    // task and would otherwise keep a dangling listener.
    stopTimer (blinkTimer);
    stopTimer (endTimer);

    for (auto* c : getComponents())
        if (auto* b = dynamic_cast<juce::Button*> (c))
            b->removeListener (this);
}

void SetupTask::addComponent (juce::Component* c)
{
    if (c != nullptr && ! getComponents().contains (c))
        components.add (c);
}

void SetupTask::removeComponent (juce::Component* c)
{
    // Runs backwards because removing an item shifts those after it. Entries whose control has
    // been deleted are dropped on the way.
    for (int i = components.size(); --i >= 0;)
    {
        auto* existing = components.getReference (i).getComponent();

        if (existing == c || existing == nullptr)
            components.remove (i);
    }

    if (auto* b = dynamic_cast<juce::Button*> (c))
        b->removeListener (this);
}

juce::Array<juce::Component*> SetupTask::getComponents() const
{
    juce::Array<juce::Component*> result;

    for (auto& c : components)
        if (auto* existing = c.getComponent())
            result.add (existing);

    return result;
}

void SetupTask::highlightComponents()
{
    blinkingButtons.clear();

    for (auto* c : getComponents())
    {
        // Tested before the plain button, so a StandardButton flashes by itself and never enters
        // blinkingButtons.
        if (auto* standard = dynamic_cast<StandardButton*> (c))
        {
            standard->setFlashMode (flashIntervalMs);
            standard->addListener (this);
        }
        else if (auto* button = dynamic_cast<juce::Button*> (c))
        {
            // Set without notification: a notified change counts as a click and would end the
            // highlighting through buttonClicked().
            button->setToggleState (true, juce::dontSendNotification);
            button->addListener (this);
            blinkingButtons.add (button);
        }
    }

    highlighting = true;
    // Calling this again during a highlight restarts the five seconds.
    startTimer (endTimer, highlightLengthMs);

    if (! blinkingButtons.isEmpty())
        startTimer (blinkTimer, flashIntervalMs);
}

void SetupTask::stopHighlighting()
{
    stopTimer (blinkTimer);
    stopTimer (endTimer);
    highlighting = false;

    for (auto* c : getComponents())
    {
        if (auto* standard = dynamic_cast<StandardButton*> (c))
        {
            standard->setFlashMode (0);
            standard->repaint();
        }
        else if (auto* button = dynamic_cast<juce::Button*> (c))
        {
            // A click after the highlighting has ended also gets here; blinkingButtons is empty by
            // then, so the button's own toggle state is left alone.
            if (blinkingButtons.contains (button))
                button->setToggleState (false, juce::dontSendNotification);
        }
    }

    blinkingButtons.clear();
}

void SetupTask::buttonClicked (juce::Button*)
{
    stopHighlighting();
}

void SetupTask::timerCallback (int timerID)
{
    if (timerID == blinkTimer)
    {
        for (auto& b : blinkingButtons)
            if (auto* button = b.getComponent())
                button->setToggleState (! button->getToggleState(), juce::dontSendNotification);
    }
    else if (timerID == endTimer)
    {
        stopHighlighting();
    }
}
