/*
 * Clicks the write button of a transport panel while an Edit plays on a fake audio card, and
 * checks that a click means two different things. With no automation being recorded it switches
 * write mode; during a recording it ends the recording and leaves write mode on. The fixture adds
 * the card and the panel to the shared transport fixture. The test reopens the Edit for playback,
 * switches write mode on, starts the transport and changes the master volume, which begins the
 * recording.
 */
#include "TransportTestFixture.h"
#include "../support/MouseDriver.h"
#include "fervaline_engine/playback/fervaline_TransportTestSupport.h"
#include "ui/edit/TransportButtons.h"
#include "ui/edit/TransportComponent.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/automation/fervaline_AutomationRecordManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

//==============================================================================
/** The panel over an Edit that plays on a fake card, recording a move of its master volume. */
class TransportButtonsTest  : public TransportTest
{
protected:
    void TearDown() override
    {
        // The panel was built on references into the Edit's view and transport, so it has to go
        // before the Edit does.
        panel = nullptr;
        edit = nullptr;
        TransportTest::TearDown();
    }

    // Made together with the fixture object, so the fake card is already there when SetUp opens
    // the Edit.
    std::unique_ptr<ScopedFakeAudioCard> card { std::make_unique<ScopedFakeAudioCard>() };
    std::unique_ptr<TransportComponent> panel;
};

TEST_F (TransportButtonsTest, WriteFlashesWhileAutomationRecordsAndAClickPunchesOut)
{
    fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::simplifyAfterRecording, false);
    // This replaces the Edit that SetUp opened, so the panel and every reference into the Edit
    // must be taken after it.
    reopenForPlayback();
    panel = std::make_unique<TransportComponent> (view(), transport());
    panel->setBounds (0, 0, 400, 300);
    auto& write = panel->getTransportButtons()->getButton (TransportButtons::Id::write);
    auto& automation = edit->getAutomationRecordManager();

    // Not recording: a click switches write mode, and its face follows.
    ASSERT_FALSE (automation.isWritingAutomation());
    MouseDriver (write).click ({ 3.0f, 3.0f });
    ASSERT_TRUE (automation.isWritingAutomation());
    EXPECT_FALSE (write.isFlashOn());

    auto* volume = edit->getMasterVolumeFilter()->getVolumeParameter();
    transport().play (false);
    ASSERT_TRUE (pumpUntil ([&] { return transport().isPlaying(); }));
    pumpFor (50);
    // The transport has to be playing with write mode on by now: this change of value is what
    // starts the recording.
    volume->applyNewValue (0.3f, false);
    ASSERT_TRUE (automation.isRecordingAutomation());

    // Refreshed by hand, so that the flash can be read at once without a turn of the message loop.
    panel->getTransportButtons()->updateButtons();
    EXPECT_TRUE (write.isFlashOn());

    // Recording: the click punches out and leaves write mode on.
    MouseDriver (write).click ({ 3.0f, 3.0f });
    EXPECT_FALSE (automation.isRecordingAutomation());
    EXPECT_TRUE (automation.isWritingAutomation());
    // No refresh is called this time: the click itself has to take the flash away.
    EXPECT_FALSE (write.isFlashOn());
}

} // namespace fervaline_test
