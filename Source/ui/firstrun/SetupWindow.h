#pragma once

#include "FirstRunInstaller.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The set-up wizard shown the first time a user starts this version: the licence page
    ("Agree" or "Cancel"), then the install page, which runs the installer on a thread of its
    own and ends the wizard when it is done. Cancel (or the window's close button) ends it with
    result 0, a finished install with 1.

    Shown modally by runFirstRunSetupIfNeeded; tests put it in a window of their own. Message
    thread, apart from the install thread.
*/
class SetupWindow  : public juce::Component
{
public:
    explicit SetupWindow (FirstRunInstaller::Options);
    ~SetupWindow() override;

    /** Replaces the licence page by the install page, which starts installing. */
    void showInstallPage();

    juce::Component* getCurrentPage() const noexcept    { return currentPage.get(); }

    void resized() override;

    class EulaPage;
    class InstallPage;

private:
    const FirstRunInstaller::Options options;
    std::unique_ptr<juce::Component> currentPage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupWindow)
};

//==============================================================================
/** The licence text with "Agree" and "Cancel" below it. */
class SetupWindow::EulaPage  : public juce::Component
{
public:
    EulaPage();
    ~EulaPage() override;

    /** The licence agreement the program carries. */
    static juce::String getLicenceText();

    juce::TextEditor& getText() noexcept                { return text; }
    juce::TextButton& getAgreeButton() noexcept         { return agree; }
    juce::TextButton& getCancelButton() noexcept        { return cancel; }

    void resized() override;

private:
    juce::TextEditor text;
    juce::TextButton agree, cancel;
    juce::LookAndFeel_V3 textLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EulaPage)
};

//==============================================================================
/** "Installing..." with a spinner while the installer runs; ends the wizard after it. */
class SetupWindow::InstallPage  : public juce::Component,
                                  private juce::Thread,
                                  private juce::Timer
{
public:
    explicit InstallPage (FirstRunInstaller::Options);
    ~InstallPage() override;

    /** Whether the installer has finished. */
    bool hasFinished() const                            { return ! isThreadRunning(); }

    /** The page stays up at least this long, so that it can be read. */
    static constexpr int minimumShowMs = 1000;

    void paint (juce::Graphics&) override;

private:
    const FirstRunInstaller::Options options;
    juce::WaitableEvent wakeUp;

    void run() override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstallPage)
};
