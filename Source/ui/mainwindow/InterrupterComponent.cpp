/*
 * Dims the window's content and draws the running job's name on a panel, with a progress bar and a
 * Cancel button. A timer copies the name and progress out of the job. Cancel passes the request to
 * MainWindowContent, which signals the job; the overlay does not take itself down.
 */
#include "InterrupterComponent.h"
#include "MainWindowContent.h"
#include "../ColourVariables.h"
#include "../RenderingHelpers.h"

InterrupterComponent::InterrupterComponent (fervaline_engine::ThreadPoolJobWithProgress& j, MainWindowContent& c)
    : job (j), content (c)
{
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (progressBar);
    cancelButton.addListener (this);
    setMouseCursor (juce::MouseCursor::WaitCursor);

    // Read before the first tick, so that the first paint already has a name.
    readJob();
    startTimer (refreshIntervalMs);
}

InterrupterComponent::~InterrupterComponent()
{
    cancelButton.removeListener (this);
}

void InterrupterComponent::readJob()
{
    progress = job.getProgress();

    auto name = job.getJobName();

    if (name != jobName)
    {
        // Repainted on a change of name alone: the progress bar holds a reference to progress and
        // redraws itself.
        jobName = name;
        repaint (panelArea);
    }
}

void InterrupterComponent::timerCallback()
{
    readJob();
}

void InterrupterComponent::buttonClicked (juce::Button*)
{
    content.cancelCurrentTask();

    if (auto* window = content.getTopLevelComponent())
        window->toFront (true);
}

void InterrupterComponent::resized()
{
    auto w = (float) getWidth();
    auto h = (float) getHeight();

    // In a window of 1000 x 800 the panel lies at 250, 360 and measures 500 x 120.
    panelArea = juce::Rectangle<float> (0.25f * w, 0.45f * h, 0.5f * w, 0.15f * h).toNearestInt();
    progressBar.setBounds (juce::Rectangle<float> (0.3f * w, 0.5f * h, 0.4f * w, 23.0f).toNearestInt());
    cancelButton.setSize (100, 22);
    cancelButton.setCentrePosition (juce::roundToInt (0.5f * w), juce::roundToInt (0.55f * h));
}

void InterrupterComponent::paint (juce::Graphics& g)
{
    g.fillAll (dark.withAlpha (0.8f));
    drawPanelBackground (g, panelArea.toFloat(), background);

    auto w = (float) getWidth();
    auto h = (float) getHeight();

    g.setColour (textColour);
    g.setFont (15.0f);
    g.drawFittedText (jobName, juce::Rectangle<float> (0.26f * w, 0.45f * h, 0.48f * w, 0.05f * h).toNearestInt(),
                      juce::Justification::centred, 2);
}
