/*
 * Runs the wizard as one component that holds one page at a time. Agreeing on the licence page
 * makes the wizard swap in the install page, whose constructor starts the install thread. A timer
 * on the message thread polls that thread and ends the modal loop once it has stopped, so the
 * install thread never touches the user interface.
 */
#include "SetupWindow.h"

#include <BinaryData.h>

namespace
{
    /** Ends the wizard's modal loop with the result (0: cancelled, 1: completed). */
    void endWizard (juce::Component& page, int result)
    {
        // The page is only a child: the modal state belongs to the window at the top of its parent
        // chain, so the result has to be given there.
        if (auto* top = page.getTopLevelComponent())
            top->exitModalState (result);
    }
}

//==============================================================================
SetupWindow::SetupWindow (FirstRunInstaller::Options o)
    : options (std::move (o))
{
    juce::Logger::writeToLog ("EULA...");
    currentPage = std::make_unique<EulaPage>();
    addAndMakeVisible (*currentPage);
    // Comes after the page is added, so that the resized() it triggers lays the page out.
    setSize (600, 500);
}

SetupWindow::~SetupWindow() = default;

void SetupWindow::showInstallPage()
{
    currentPage = nullptr;
    currentPage = std::make_unique<InstallPage> (options);
    addAndMakeVisible (*currentPage);
    // Called by hand because the wizard's own size has not changed and the new page would
    // otherwise keep empty bounds.
    resized();
}

void SetupWindow::resized()
{
    if (currentPage != nullptr)
        currentPage->setBounds (getLocalBounds());
}

//==============================================================================
SetupWindow::EulaPage::EulaPage()
    : agree (TRANS ("Agree")), cancel (TRANS ("Cancel"))
{
    text.setLookAndFeel (&textLookAndFeel);
    text.setMultiLine (true, true);
    text.setReadOnly (true);
    text.setCaretVisible (false);
    text.setFont (juce::Font (14.0f));
    text.setText (getLicenceText(), false);
    addAndMakeVisible (text);

    agree.onClick = [this]
    {
        if (auto* wizard = findParentComponentOfClass<SetupWindow>())
            wizard->showInstallPage();
    };

    cancel.onClick = [this] { endWizard (*this, 0); };
    addAndMakeVisible (agree);
    addAndMakeVisible (cancel);
}

SetupWindow::EulaPage::~EulaPage()
{
    // textLookAndFeel is declared after text and so is destroyed before it; the editor must let go
    // of it first.
    text.setLookAndFeel (nullptr);
}

juce::String SetupWindow::EulaPage::getLicenceText()
{
    return juce::String::fromUTF8 (BinaryData::EULA_txt, BinaryData::EULA_txtSize);
}

void SetupWindow::EulaPage::resized()
{
    auto r = getLocalBounds();
    // At 600 by 500 the strip is 560 wide from x = 20: Agree spans 430 to 580 and Cancel, after
    // the gap of 30, 250 to 400.
    auto strip = r.removeFromBottom (36).reduced (20, 4);
    text.setBounds (r);
    agree.setBounds (strip.removeFromRight (150));
    strip.removeFromRight (30);
    cancel.setBounds (strip.removeFromRight (150));
}

//==============================================================================
SetupWindow::InstallPage::InstallPage (FirstRunInstaller::Options o)
    : juce::Thread ("Install"), options (std::move (o))
{
    startThread();
    startTimer (100);
}

SetupWindow::InstallPage::~InstallPage()
{
    // Asks the thread to stop, which also cuts short the wait at the end of run(), and gives it up
    // to a minute, since run() uses this object's members.
    stopThread (60000);
    stopTimer();
}

void SetupWindow::InstallPage::run()
{
    FirstRunInstaller::run (options);

    // Nothing signals it: the page stays up about a second, so that it reads as a step.
    wait (minimumShowMs);
}

void SetupWindow::InstallPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white.withAlpha (0.8f));
    g.setColour (juce::Colours::black);
    g.setFont (17.0f);
    g.drawText (TRANS ("Installing") + "...", getLocalBounds(), juce::Justification::centred);
    getLookAndFeel().drawSpinningWaitAnimation (g, juce::Colours::black, getWidth() / 2 - 20, getHeight() / 2 + 20, 40, 40);
}

void SetupWindow::InstallPage::timerCallback()
{
    // Repainting every 100 ms is what keeps the spinner turning.
    repaint();

    if (! isThreadRunning())
    {
        // Stopped first, so that the wizard is ended only once.
        stopTimer();
        endWizard (*this, 1);
    }
}
