#include "fervaline_engine/model/export/fervaline_RenderTestSupport.h"
#include "support/fervaline_JackTestServer.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/ColourScheme.h"
#include "ui/StandardDialogueBoxSelectableClass.h"
#include "ui/edit/GeneralExporter.h"
#include "../edit/RenderDialogPresser.h"
#include "ui/propertypanels/TrackSelectableClass.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>
#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
/** Renders a track of a 2-s sine through renderTracks, pressing "Render" in its dialog as soon
    as the dialog is up (it runs modally), on the test script's display. */
class TrackRenderTest  : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        applyColourScheme (ColourScheme());

        if (! hasDisplay())
            FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

        StandardDialogueBoxSelectableClass::registerWith (registrations);
        fe::EditRenderJob::registerRenderJobMaker();

        tone = makeSource ("tone.wav", { "-r", "44100", "-c", "2", "-b", "24" }, { "synth", "3", "sine", "440", "vol", "0.5" });
        openEditWith ("<TRACK mediaId=\"1234/1\" name=\"T\">" + waveClip (tone, 0.0, 2.0) + "</TRACK>");
        services.setActiveEdit (edit.get());
        services.setHasActiveMainWindow (true);
    }

    void TearDown() override
    {
        EXPECT_TRUE (pumpUntil ([] { return fe::RenderManager::getInstance()->countRunningJobs() == 0; }, 30000));
        fe::RenderOptions::setRenderJobMaker ({});
        fe::RenderManager::cleanUpAndDelete();
        fe::BackgroundJobManager::resetForTests();
        services.setActiveEdit (nullptr);
        services.setHasActiveMainWindow (false);
        closeDeviceManager();
        server = nullptr;
        RenderTest::TearDown();
    }

    /** The source file of the clip on the track the render added (the audio track after T). */
    juce::File renderedFile() const
    {
        auto* added = collectAudioTracks (*edit)[1];
        auto* clip = added != nullptr ? added->getClips().getFirst() : nullptr;
        return clip != nullptr ? clip->getSourceFile() : juce::File();
    }

    /** Renders T from 0.5 s to 1.5 s with the marks elsewhere into a new track: the file, and the
        marks after. */
    juce::File renderTrack (juce::Range<double>& marksAfter)
    {
        auto& view = edit->getViewState();
        view.setMarkInAndOut (0.25, 0.75);

        RenderDialogPresser presser;
        auto result = TrackSelectableClass::renderTracks ({ static_cast<fe::Track*> (collectAudioTracks (*edit)[0]) }, false, 0.5, 1.5, view);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        marksAfter = { view.markIn.get(), view.markOut.get() };

        EXPECT_TRUE (pumpUntil ([this] { return renderedFile().existsAsFile(); }, 30000)) << describeShown();
        return renderedFile();
    }

    /** What the render said, for a failure's message. */
    juce::String describeShown() const
    {
        juce::StringArray lines;

        for (auto& item : services.getShownItems())
            lines.add (item.kind + ": " + item.title + " " + item.text);

        return lines.joinIntoString ("\n");
    }

    fe::SelectableClass::Registrations registrations;
    fe::ProjectItemID tone;
    std::unique_ptr<OwnJackServer> server;
};

// Without an open device the render is 44.1 kHz; it is 16-bit WAV either way, a new track
// holds it, and the marks the user had come back.
TEST_F (TrackRenderTest, TracksRenderAt44100WithoutADeviceAndTheMarksComeBack)
{
    closeDeviceManager();
    ASSERT_DOUBLE_EQ (fe::DeviceManager::getInstance()->getSampleRate(), 44100.0);

    const auto tracksBefore = collectAudioTracks (*edit).size();
    juce::Range<double> marks;
    auto file = renderTrack (marks);

    EXPECT_EQ (soxi (file, "-r"), "44100");
    EXPECT_EQ (soxi (file, "-b"), "16");
    EXPECT_EQ (marks, juce::Range<double> (0.25, 0.75));
    EXPECT_EQ (collectAudioTracks (*edit).size(), tracksBefore + 1);
}

// On a device the render takes the device's rate: scripts/start-jack runs at 48 kHz.
TEST_F (TrackRenderTest, TracksRenderAtTheDevicesRateJack)
{
    fe::DeviceManager::resetForTests();
    server = startOwnJackServer();
    ASSERT_NE (server, nullptr);
    ASSERT_TRUE (server->started);
    ASSERT_TRUE (openDeviceManagerOnTestServer());
    ASSERT_DOUBLE_EQ (fe::DeviceManager::getInstance()->getSampleRate(), 48000.0);

    juce::Range<double> marks;
    auto file = renderTrack (marks);

    EXPECT_EQ (soxi (file, "-r"), "48000");
    EXPECT_EQ (soxi (file, "-b"), "16");
    EXPECT_EQ (marks, juce::Range<double> (0.25, 0.75));
}

} // namespace fervaline_test
