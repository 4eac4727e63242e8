#include "PixelProbe.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/FramedComponent.h"

namespace fervaline_test
{

// The content sits borderSize in from every side and follows resizes; the frame is drawn by the
// look-and-feel over the whole bounds (an edge pixel differs from the empty middle's); once the
// content is deleted a resize lays out nothing and the frame stays usable.
TEST (FramedComponent, KeepsItsContentInsideTheBorderAndOutlivesIt)
{
    applyColourScheme (ColourScheme());
    DarkLookAndFeel lookAndFeel;
    FramedComponent frame;
    frame.setLookAndFeel (&lookAndFeel);
    frame.setBounds (0, 0, 25, 40);

    auto content = std::make_unique<juce::Component>();
    frame.setContentComponent (content.get(), 2, true);
    EXPECT_TRUE (content->isVisible());
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (2, 2, 21, 36));

    frame.setSize (19, 30);
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (2, 2, 15, 26));

    const auto probe = PixelProbe::ofComponent (frame);
    EXPECT_NE (probe.getPixel (0, 15), probe.getPixel (9, 15)) << "no frame drawn";

    content = nullptr;
    EXPECT_EQ (frame.getContentComponent(), nullptr);
    frame.setSize (30, 30);
    frame.setLookAndFeel (nullptr);
}

} // namespace fervaline_test
