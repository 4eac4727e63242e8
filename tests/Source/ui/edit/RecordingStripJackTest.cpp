/*
 * Records a JACK client's sine through the program's input and watches the red strip in the
 * track's lane. The signal goes from the client's output port to the port behind "Input 1",
 * through the input instance armed on the first track, into the take that the strip displays. The
 * order matters: the device manager is opened before the Edit, the input is armed and the feed
 * connected before recording starts. The strip then has to appear, widen, show red at its growing
 * end and vanish once the take is discarded.
 */
#include "EditWindowTestFixture.h"
#include "support/fervaline_JackToolCommand.h"
#include "support/fervaline_KillIfRunning.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_TestSupport.h"
#include "ui/edit/RecordingStripComponent.h"
#include "../support/ComponentTestHelpers.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>

using namespace fervaline_engine;

namespace
{
    class RecordingStripJackTest  : public fervaline_test::EditWindowTest
    {
    protected:
        // Runs after a failed ASSERT as well, so it releases whatever the body left behind;
        // resetting pointers that are already null does no harm. The window goes before the
        // selection and the Edit it was built on, and the devices are closed only after the Edit
        // is gone.
        void TearDown() override
        {
            fervaline_test::killIfRunning (simpleClient);

            window = nullptr;
            selection = nullptr;
            edit = nullptr;

            fervaline_test::closeDeviceManager();

            EditWindowTest::TearDown();
        }

        // A member rather than a local, so that TearDown can still end the client when the body
        // returns early.
        juce::ChildProcess simpleClient;
    };
}

// Recording on "Input 1", fed by a JACK client's sine: the lane shows the red strip, and it
// grows with the take.
TEST_F (RecordingStripJackTest, RecordingOnInput1FedByAJackClientShowsTheGrowingRedStripJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    DeviceManager::resetForTests();
    ASSERT_TRUE (fervaline_test::openDeviceManagerOnTestServer());

    // The Edit, able to play and record, of a listed project, in a window.
    auto projectFile = juce::File::createTempFile ("meters-recording").getChildFile ("Rec.fervaline");
    // createTempFile() only picks an unused path. Here that path serves as a directory, which has
    // to exist before the project can be saved in it.
    projectFile.getParentDirectory().createDirectory();
    {
        // This object only writes the file, with its ID and name; the manager is then handed the
        // file, and the Edit is opened under the listed project's ID.
        Project::Ptr p = new Project (projectFile);
        p->createNewProjectId();
        p->setProjectProperty ("name", "Rec");
        ASSERT_TRUE (p->save());
    }
    auto* projects = ProjectManager::getInstance();
    ASSERT_NE (projects, nullptr);
    auto project = projects->addProjectToFolder (projectFile, true, -1, projects->getActiveProjectsFolder());
    ASSERT_NE (project, nullptr);
    edit = openEdit (threeTracks(), project->getProjectId(), 0);
    auto& v = edit->getViewState();
    // Ten seconds across a window 1000 pixels wide give a lane at most 100 pixels a second, so the
    // 20 further pixels asked for below take at least 0.2 s of recording.
    v.viewLeft = 0.0;
    v.viewRight = 10.0;
    selection = std::make_unique<SelectionManager>();
    selection->setEditViewState (&v, edit.get());
    window = std::make_unique<StripWindow> (v, edit->getTransport(), *selection);
    window->setBounds (0, 0, 1000, 600);
    update();

    WaveInputDevice* input = nullptr;
    auto* dm = DeviceManager::getInstance();

    for (int i = 0; i < dm->getNumWaveInputDevices(); ++i)
        if (dm->getWaveInputDevice (i)->getName() == "Input 1")
            input = dm->getWaveInputDevice (i);

    ASSERT_NE (input, nullptr);
    auto& transport = edit->getTransport();
    // The context is made before the instance is asked for, and the assertion stops the test
    // before a null one could be used.
    transport.makeContextIfNeeded();
    auto* instance = edit->getCurrentInstanceForInputDevice (input);
    ASSERT_NE (instance, nullptr);
    auto* track = collectAudioTracks (*edit)[0];
    instance->setTargetTrack (track, 0);
    instance->setRecordingEnabled (true, true);
    ASSERT_TRUE (transport.isAnyInputArmed());

    // The feed: jack_simple_client's sine into the port behind "Input 1", under a name of this
    // process's own: JACK names a client's socket after the client alone, and two tests' feeds
    // of one name (on one server, or two) would take each other's socket or ports.
    const auto feed = fervaline_test::uniqueClientName ("feed");
    ASSERT_TRUE (simpleClient.start (juce::StringArray { "jack_simple_client", feed }));
    int exitCode = -1;
    juce::StringArray lines;
    // start() returns before the client has registered its port, so the port list is polled.
    // Clearing the lines on each try leaves just the latest listing for the search below.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        lines.clear();
        lines.addLines (fervaline_test::runProgram (fervaline_test::jackToolCommand ("jack_lsp"), exitCode));
        return lines.contains (feed + ":output1");
    }, 10000));

    // Takes the first port that belongs neither to the system nor to the feed and has "in" in its
    // name, in either case.
    juce::String ourInput;

    for (auto& l : lines)
        if (! l.startsWith ("system:") && ! l.startsWith (feed + ":") && l.containsIgnoreCase ("in") && ourInput.isEmpty())
            ourInput = l;

    ASSERT_TRUE (ourInput.isNotEmpty()) << lines.joinIntoString ("\n");
    fervaline_test::runProgram (fervaline_test::jackToolCommand ("jack_connect", { feed + ":output1", ourInput }), exitCode);

    transport.record (false);
    auto& lane = stack().findTrackComponentFor (track)->getLane();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return lane.getRecordingStrip() != nullptr; }, 10000))
        << "no strip; recording " << transport.isRecording() << ", active " << edit->getCurrentInstanceForInputDevice (input)->isRecordingActive()
        << ", " << (services.getShownItems().empty() ? juce::String() : services.getShownItems().back().text);

    auto* strip = lane.getRecordingStrip();
    // Waiting for more than 5 pixels first makes the start width that of a visible strip, and
    // keeps the pixel read below inside the image.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return strip->getWidth() > 5; }, 10000));
    const int first = strip->getWidth();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return strip->getWidth() > first + 20; }, 10000)) << "the strip does not grow";

    auto image = fervaline_test::paintToImage (*strip);
    // Three pixels in from the bottom right corner: a strip 30 wide is read at x 27. White or
    // light grey would pass the red check but fail the green one.
    const auto centre = image.getPixelAt (image.getWidth() - 3, image.getHeight() - 3);
    EXPECT_GT (centre.getRed(), 150) << centre.toDisplayString (true);
    EXPECT_LT (centre.getGreen(), 150) << centre.toDisplayString (true);

    if (auto dir = juce::SystemStats::getEnvironmentVariable ("FERVALINE_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("recording-strip.png"));
        // The stream opens an existing file at its end; without the rewind and truncation a new
        // picture would be appended to the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (fervaline_test::paintToImage (*window), out);
    }

    transport.stop (TransportControl::StopOptions { .discardRecordings = true });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return lane.getRecordingStrip() == nullptr; }, 10000));

    // The Edit is let go before its project leaves the list and the directory is deleted.
    window = nullptr;
    edit = nullptr;
    projects->removeProject (projectFile);
    projectFile.getParentDirectory().deleteRecursively();
}
