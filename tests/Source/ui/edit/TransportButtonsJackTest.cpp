#include "TransportTestFixture.h"
#include "../PixelProbe.h"
#include "../support/MouseDriver.h"
#include "support/fervaline_JackTestServer.h"
#include "fervaline_engine/playback/fervaline_TransportTestSupport.h"
#include "ui/ColourVariables.h"
#include "ui/edit/ModeButtons.h"
#include "ui/edit/TransportButtons.h"
#include "ui/edit/TransportComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>

namespace fervaline_test
{

//==============================================================================
/** The transport panel over an Edit that really plays, on a dummy JACK server of the test's
    own. */
class TransportButtonsJackTest  : public TransportTest
{
protected:
    void TearDown() override
    {
        if (panel != nullptr)
            panel->setLookAndFeel (nullptr);

        panel = nullptr;
        edit = nullptr;

        closeDeviceManager();
        server = nullptr;
        TransportTest::TearDown();
    }

    bool startDevices()
    {
        // A device manager that a fake card met first never offers the machine's systems: this
        // test starts from a new one.
        fervaline_engine::DeviceManager::resetForTests();

        server = nullptr;
        server = startOwnJackServer();
        return server != nullptr && openDeviceManagerOnTestServer();
    }

    StandardButton& button (TransportButtons::Id which) const
    {
        return panel->getTransportButtons()->getButton (which);
    }

    void click (TransportButtons::Id which)
    {
        MouseDriver (button (which)).click ({ 5.0f, 5.0f });
    }

    /** Whether the button's icon fills the top-right corner of its square: a square does, a
        triangle or a circle leaves the face showing there, as it shows beside the icon. */
    bool iconFillsCorner (TransportButtons::Id which) const
    {
        auto& b = button (which);
        auto probe = PixelProbe::ofComponent (b, juce::Colours::black);
        auto icon = StandardButton::getIconArea (b.getLocalBounds(), 0.4f, 1.5f);
        auto side = icon.getHeight();
        auto y = juce::roundToInt (icon.getY() + side * 0.1f);
        auto corner = juce::roundToInt (icon.getCentreX() + side * 0.4f);
        auto beside = juce::roundToInt (icon.getCentreX() + side * 0.7f);

        return ! probe.hasColourAt (corner, y, probe.getPixel (beside, y), 8);
    }

    std::unique_ptr<OwnJackServer> server;
    std::unique_ptr<TransportComponent> panel;
};

TEST_F (TransportButtonsJackTest, PlayAndRecordShowTheRealTransportAndRecordingSwapsInTheAbortButtonsJack)
{
    ASSERT_TRUE (startDevices());
    reopenForPlayback();
    ASSERT_NE (armTestInput (*edit), nullptr);
    panel = std::make_unique<TransportComponent> (view(), transport());
    panel->setLookAndFeel (&lookAndFeel);
    panel->setBounds (0, 0, 400, 300);

    using Id = TransportButtons::Id;
    EXPECT_FALSE (iconFillsCorner (Id::play));
    EXPECT_FALSE (iconFillsCorner (Id::record));
    EXPECT_EQ (*button (Id::play).backgroundColourOverride, transportButtonBackground);

    // Play runs the command, and the button shows the square on a green face.
    click (Id::play);
    ASSERT_TRUE (transport().isPlaying());
    ASSERT_TRUE (pumpUntil ([&] { return iconFillsCorner (Id::play); }));
    EXPECT_EQ (*button (Id::play).backgroundColourOverride, activePlayButtonBackground);

    click (Id::play);
    EXPECT_FALSE (transport().isPlaying());
    ASSERT_TRUE (pumpUntil ([&] { return ! iconFillsCorner (Id::play); }));

    // Record goes through the command on the next turn of the loop; while it records, abort
    // stands where panic, rewind and back stood, and play shows its triangle again.
    click (Id::record);
    EXPECT_FALSE (transport().isRecording());
    ASSERT_TRUE (pumpUntil ([&] { return transport().isRecording(); }));
    ASSERT_TRUE (pumpUntil ([&] { return button (Id::abort).isVisible(); }));

    for (auto hidden : { Id::panic, Id::rewind, Id::back, Id::forward })
        EXPECT_FALSE (button (hidden).isVisible());

    EXPECT_TRUE (button (Id::abortAndRestart).isVisible());
    EXPECT_TRUE (iconFillsCorner (Id::record));
    EXPECT_FALSE (iconFillsCorner (Id::play));

    auto probe = PixelProbe::ofComponent (button (Id::record), juce::Colours::black);
    EXPECT_GT (probe.getPixel (2, 2).getRed(), 150) << "a red face while recording";

    click (Id::abort);
    EXPECT_FALSE (transport().isRecording());
    ASSERT_TRUE (pumpUntil ([&] { return button (Id::panic).isVisible(); }));
    EXPECT_FALSE (button (Id::abort).isVisible());
}

TEST_F (TransportButtonsJackTest, LoopAndPunchStopARecordingBeforeTheyToggleJack)
{
    ASSERT_TRUE (startDevices());
    reopenForPlayback();
    ASSERT_NE (armTestInput (*edit), nullptr);
    panel = std::make_unique<TransportComponent> (view(), transport());
    panel->setBounds (0, 0, 400, 300);

    for (auto type : { ModeButtons::loopButton, ModeButtons::punchButton })
    {
        SCOPED_TRACE ((int) type);
        view().setMarkInAndOut (0.0, 4.0);
        transport().record (false);
        ASSERT_TRUE (transport().isRecording());

        auto& modes = *panel->getModeButtons();
        const bool before = modes.isFlagOn (type);
        MouseDriver (modes.getButton (type)).click ({ 3.0f, 3.0f });
        EXPECT_FALSE (transport().isRecording());
        EXPECT_NE (modes.isFlagOn (type), before);
        EXPECT_EQ (modes.getButton (type).isHighlighted(), ! before);
    }
}

} // namespace fervaline_test
