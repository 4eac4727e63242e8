/*
 * Checks that a snapshot of a native window can be cut down to what lies inside its title strip
 * and frame. The first test puts a window painted in known colours on the display and compares
 * untrimmed and trimmed pictures of it, so it needs a real display. The second calls
 * trimWindowFrame on blank images and checks only the sizes, at several scales.
 */
#include "support/WindowTest.h"
#include "support/ComponentTestHelpers.h"
#include "ui/NativeWindowSnapshot.h"

namespace
{
    /** A window in known colours: a blue 26-pixel title strip, a red 1-pixel frame, green inside. */
    struct ColouredWindow  : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::red);
            g.setColour (juce::Colours::blue);
            g.fillRect (0, 0, getWidth(), 26);
            g.setColour (juce::Colours::lime);
            // Trimming 26 rows and then 1 pixel on each side also leaves a red row under the title
            // strip, at y = 26. In a 200 by 150 window the green part is 198 by 122.
            g.fillRect (getLocalBounds().withTrimmedTop (26).reduced (1));
        }
    };

    bool allPixelsAre (const juce::Image& image, juce::Colour colour)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).withAlpha (1.0f) != colour)
                    return false;

        // An empty image never enters the loops, so validity decides and a failed snapshot does
        // not count as a match.
        return image.isValid();
    }
}

class NativeWindowSnapshotTest  : public fervaline_test::WindowTest {};

TEST_F (NativeWindowSnapshotTest, TheTrimmedSnapshotOfAWindowHoldsOnlyWhatLiesInsideItsFrame)
{
    if (! fervaline_test::hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display");

    ColouredWindow window;
    window.setBounds (60, 60, 200, 150);
    window.addToDesktop (0);
    window.setVisible (true);
    window.repaint();

    juce::Image untrimmed, trimmed;
    // The window's content may reach the screen only after some messages have run, so the snapshot
    // is retaken until an inner pixel is green. Alpha is forced to opaque so that only the colour
    // is compared.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        snapshotNativeWindow (false, untrimmed, window.getWindowHandle(), 1.0f);
        return untrimmed.isValid() && untrimmed.getPixelAt (100, 100).withAlpha (1.0f) == juce::Colours::lime;
    }, 5000)) << "the window never showed its colours";

    // Control: untrimmed, the title strip and the frame are there.
    EXPECT_EQ (untrimmed.getBounds(), juce::Rectangle<int> (0, 0, 200, 150));
    EXPECT_EQ (untrimmed.getPixelAt (100, 10).withAlpha (1.0f), juce::Colours::blue);
    EXPECT_EQ (untrimmed.getPixelAt (0, 100).withAlpha (1.0f), juce::Colours::red);

    snapshotNativeWindow (true, trimmed, window.getWindowHandle(), 2.0f);      // logical pixels all the same
    EXPECT_EQ (trimmed.getWidth(), 198);
    EXPECT_EQ (trimmed.getHeight(), 150 - 26 - 2);
    EXPECT_TRUE (allPixelsAre (trimmed, juce::Colours::lime));

    // A window that is not on screen gives an empty picture, as does no window at all.
    window.setVisible (false);
    // The image still holds the earlier picture here, so this also shows that the call replaces it
    // with an empty one.
    snapshotNativeWindow (true, trimmed, window.getWindowHandle(), 1.0f);
    EXPECT_FALSE (trimmed.isValid());
    snapshotNativeWindow (false, trimmed, nullptr, 1.0f);
    EXPECT_FALSE (trimmed.isValid());
}

TEST_F (NativeWindowSnapshotTest, TheFrameIsTrimmedAtThePicturesScale)
{
    struct Case { float scale; int width, height; };

    // Strip and frame grow with the scale and round to whole pixels. At 1.5 the frame is 2 and the
    // strip 39, so 300 by 200 becomes 300 - 4 = 296 by 200 - 39 - 4 = 157.
    for (auto c : { Case { 1.0f, 298, 172 }, Case { 1.5f, 296, 157 }, Case { 2.0f, 296, 144 } })
    {
        juce::Image image (juce::Image::ARGB, 300, 200, true);
        auto trimmed = trimWindowFrame (image, c.scale);
        EXPECT_EQ (trimmed.getWidth(), c.width) << c.scale;
        EXPECT_EQ (trimmed.getHeight(), c.height) << c.scale;
    }

    // A height of 20 is less than the 26-pixel strip, so nothing remains and the result is an
    // invalid image.
    EXPECT_FALSE (trimWindowFrame (juce::Image (juce::Image::ARGB, 20, 20, true), 1.0f).isValid());
}

