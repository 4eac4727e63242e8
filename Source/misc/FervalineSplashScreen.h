#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The start-up window: 500 x 500 in the middle of the main monitor, the logo, and in its lower
    right corner the version, the build date and one line that follows the start-up stages.

    Start-up runs on the message thread, so nothing would paint while it works: the constructor
    and each new message pump the message loop until the window has painted, at most
    maxPaintWaitMs each time (a desktop that never paints, a locked screen, must not stop the
    start). Message thread only.
*/
class FervalineSplashScreen  : public juce::TopLevelWindow
{
public:
    /** Without addToDesktop the window stays off the screen and never waits (painting tests). */
    explicit FervalineSplashScreen (bool addToDesktop = true);
    ~FervalineSplashScreen() override;

    /** Shows the line under the version; the same text again changes nothing. */
    void setStartupMessage (const juce::String& message);
    juce::String getStartupMessage() const                  { return startupMessage; }

    /** Where the text block goes: the right 45 % of the bottom 40 % (275..500 x 300..500). */
    juce::Rectangle<int> getTextArea() const;

    /** The paints so far that the window showed (a paint while it is hidden does not count). */
    int getPaintCount() const noexcept                      { return paintCount; }

    void paint (juce::Graphics&) override;

    //==============================================================================
    static constexpr int width = 500, height = 500;
    static constexpr int maxPaintWaitMs = 2000;

private:
    juce::String startupMessage;
    juce::Rectangle<int> textArea;
    int paintCount = 0;

    void waitForPaintAfter (int paintsBefore);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineSplashScreen)
};
