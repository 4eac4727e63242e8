#include "FervalineSplashScreen.h"
#include "ApplicationState.h"
#include "../ui/ColourVariables.h"
#include "../ui/PredefinedGraphics.h"
#include "../ui/RenderingHelpers.h"

FervalineSplashScreen::FervalineSplashScreen (bool addToDesktop)
    : juce::TopLevelWindow (TRANS ("Start-up Screen"), addToDesktop)
{
    setMouseCursor (juce::MouseCursor::WaitCursor);

    auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                  ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                  : juce::Rectangle<int> (width, height);

    setBounds (area.getX() + area.getWidth() / 2 - width / 2,
               area.getY() + area.getHeight() / 2 - height / 2,
               width, height);

    const auto paintsBefore = paintCount;
    setVisible (true);
    repaint();
    waitForPaintAfter (paintsBefore);
}

FervalineSplashScreen::~FervalineSplashScreen() = default;

juce::Rectangle<int> FervalineSplashScreen::getTextArea() const
{
    auto strip = getLocalBounds().removeFromBottom (juce::roundToInt (getHeight() * 0.4));
    return strip.removeFromRight (juce::roundToInt (getWidth() * 0.45));
}

void FervalineSplashScreen::setStartupMessage (const juce::String& message)
{
    if (message == startupMessage)
        return;

    startupMessage = message;

    const auto paintsBefore = paintCount;
    repaint (textArea.isEmpty() ? getTextArea() : textArea);
    waitForPaintAfter (paintsBefore);
}

void FervalineSplashScreen::waitForPaintAfter (int paintsBefore)
{
    if (! isOnDesktop())
        return;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) maxPaintWaitMs;

    // A quit asked for meanwhile ends the wait (the loop would return at once from then on).
    while (paintCount == paintsBefore && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (5))
            break;
}

void FervalineSplashScreen::paint (juce::Graphics& g)
{
    drawPanelBackground (g, getLocalBounds().toFloat(), containerBackground);

    if (auto& logo = PredefinedGraphics::getInstance().companyLogo)
        logo->drawWithin (g, { 35.0f, 35.0f, 330.0f, 330.0f }, juce::RectanglePlacement::centred, 1.0f);

    const auto secondary = textColour.withMultipliedAlpha (0.8f);

    juce::AttributedString text;
    text.setJustification (juce::Justification::bottomLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append ("Fervaline " FERVALINE_VERSION_STRING " (32-bit)", juce::Font (20.0f), textColour);
    text.append ("\n" + ApplicationState::getBuildDateText(), juce::Font (16.0f), secondary);
    text.append ("\n\n" + startupMessage, juce::Font (16.0f), secondary);

    textArea = getTextArea();
    text.draw (g, textArea.toFloat());

    // A hidden window still paints an expose queued before it was hidden; nobody sees that
    // paint, so it does not end a wait.
    if (isVisible())
        ++paintCount;
}
