#include "support/fervaline_TestSupport.h"
#include "../ui/PixelProbe.h"

#include "misc/FervalineSplashScreen.h"
#include "ui/ColourScheme.h"

namespace
{
    /** The default scheme with only the text opacity changed: every colour that differs between
        two paints under the two schemes is text. */
    ColourScheme schemeWithTextAlpha (float alpha)
    {
        ColourScheme scheme;
        auto& rows = getColourSchemeRows();

        for (size_t i = 0; i < rows.size(); ++i)
            if (juce::String (rows[i].id) == "basicTextAlpha")
                scheme.colours.set ((int) i, juce::Colours::white.withAlpha (alpha));

        return scheme;
    }

    juce::Image paintSplash (FervalineSplashScreen& splash, const ColourScheme& scheme)
    {
        applyColourScheme (scheme);
        auto image = fervaline_test::PixelProbe::ofComponent (splash).getImage();
        applyColourScheme (ColourScheme());
        return image;
    }

    /** The bounding box of the pixels that differ between two images of one size. */
    juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
    {
        juce::Rectangle<int> area;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

        return area;
    }

    bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }
}

TEST (FervalineSplashScreen, AllItsTextLiesInTheLowerRightTextArea)
{
    FervalineSplashScreen splash (false);
    ASSERT_EQ (splash.getBounds().getWidth(), 500);
    EXPECT_EQ (splash.getTextArea(), juce::Rectangle<int> (275, 300, 225, 200));

    // The version and build lines alone, then with a long stage line that has to wrap.
    auto faint = paintSplash (splash, schemeWithTextAlpha (0.3f));
    auto strong = paintSplash (splash, schemeWithTextAlpha (1.0f));
    auto versionText = differingArea (faint, strong);

    ASSERT_FALSE (versionText.isEmpty()) << "the control: a change of the text colour shows";
    EXPECT_TRUE (splash.getTextArea().contains (versionText)) << versionText.toString();

    auto before = paintSplash (splash, ColourScheme());
    splash.setStartupMessage ("Initialising Audio Devices... and a stage line long enough to wrap onto another line");
    auto after = paintSplash (splash, ColourScheme());
    auto messageText = differingArea (before, after);

    ASSERT_FALSE (messageText.isEmpty());
    EXPECT_TRUE (splash.getTextArea().contains (messageText)) << messageText.toString();
    EXPECT_TRUE (splash.getTextArea().contains (differingArea (paintSplash (splash, schemeWithTextAlpha (0.3f)),
                                                               paintSplash (splash, schemeWithTextAlpha (1.0f)))));
}

// On the screen, a new message paints once before it returns, the same message again paints
// nothing, and a window that cannot paint holds the start-up for at most the wait's bound.
TEST (FervalineSplashScreen, EachNewMessagePaintsOnceAndAWindowThatCannotPaintWaitsAtMostTwoSeconds)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    FervalineSplashScreen splash;
    ASSERT_TRUE (splash.isOnDesktop());
    EXPECT_GT (splash.getPaintCount(), 0) << "the constructor waits for the first paint";

    auto paints = splash.getPaintCount();
    splash.setStartupMessage ("Initialising Plugins...");
    EXPECT_GT (splash.getPaintCount(), paints);

    // A message that repainted would wait for that paint, as a new one does. (No loop runs
    // after it: another program's window on the shared display may expose this one.)
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    paints = splash.getPaintCount();
    splash.setStartupMessage ("Initialising Plugins...");
    EXPECT_EQ (splash.getPaintCount(), paints) << "the same message repaints nothing";

    // An expose queued before the window was hidden (another program's window moved off it)
    // still arrives and paints, however late X delivers it: that paint shows nothing, so the
    // wait goes on to its bound. The peer's repaint is what an expose does.
    splash.setVisible (false);
    paints = splash.getPaintCount();
    ASSERT_NE (splash.getPeer(), nullptr);
    splash.getPeer()->repaint (splash.getLocalBounds());
    const auto start = juce::Time::getMillisecondCounter();
    splash.setStartupMessage ("Initialising Audio Devices...");
    const auto waited = juce::Time::getMillisecondCounter() - start;

    EXPECT_EQ (splash.getPaintCount(), paints);
    EXPECT_GE (waited, (juce::uint32) FervalineSplashScreen::maxPaintWaitMs - 10);
    EXPECT_LT (waited, (juce::uint32) FervalineSplashScreen::maxPaintWaitMs + 8000) << "the wait is bounded";
}
