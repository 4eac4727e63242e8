#include "support/fervaline_TestSupport.h"
#include "support/fervaline_JackTestServer.h"
#include "../ui/support/EndToEndRunner.h"

// A JACK server that gave up on a starved client answers it nothing more: the program's close of
// its clients waits for a reply that never comes. A stopped server looks the same from the
// client. The quit must still end, soon after the close's limit, with the reason in the log.
TEST (FervalineAppJack, TheQuitEndsWhenTheJackServerStopsAnswering)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    fervaline_test::OwnJackServer server ({}, false);

    if (! server.started)
        FERVALINE_SKIP_UNLESS_PROMISED ("needs jackd and scripts/start-jack");

    fervaline_test::EndToEndRunner run;

    if (auto started = run.start(); started.failed())
        FAIL() << started.getErrorMessage();

    const auto id = run.waitForWindow ("Fervaline");
    ASSERT_TRUE (id.isNotEmpty()) << run.getProgramOutput();
    const auto window = run.waitForWindowGeometry (id);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readLog().contains ("Rebuilding Wave Device List..."); }, 30000))
        << run.readLog();
    ASSERT_TRUE (run.readLog().contains ("Audio system: JACK (system)")) << run.readLog();

    // The start-up's own calls to the server (the settings page lists the devices) are mostly
    // over once the window is painted: an unpainted window is black.
    juce::String pixel;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { pixel = run.readPixel (window.getCentre()); return pixel.isNotEmpty() && pixel != "(0,0,0)"; }, 30000))
        << pixel;

    fervaline_test::StoppedJackServer stopped (server.pid);
    ASSERT_TRUE (stopped.stopped);

    // The closes wait 3 s in all (the second waits behind the first); the rest of the quit takes
    // seconds on a loaded machine. A hanging quit is killed at the time-out and reads -1.
    EXPECT_EQ (run.quit (60000), 0) << run.getProgramOutput();

    // On a loaded machine the start-up's scan of the devices can still be under way when the
    // server stops: the close then waits behind the scan, and says so.
    const auto log = run.readLog();
    const auto notAnswered = "*** ERROR: The JACK server \"" + server.name + "\" did not answer ";
    auto unanswered = log.indexOf (notAnswered + "the close of the JACK client of the audio device");

    if (unanswered < 0)
        unanswered = log.indexOf (notAnswered + "an earlier call, so the close of the JACK client of the audio device");

    EXPECT_GE (unanswered, 0) << log;
    EXPECT_GT (log.indexOf (juce::jmax (0, unanswered), "Finished shutdown"), unanswered) << "the quit goes on to its end\n" << log;
}

// A server that stopped answering before the program starts holds none of its start-up: the
// first opening of a client (the MIDI ports', the look for a server) ends within its limit with
// the reason in the log, the program goes on without JACK and its window comes up; it quits as
// usual. (Before, the start-up sat in that opening until the server went on.)
TEST (FervalineAppJack, TheProgramStartsWithoutJackWhenTheJackServerStoppedAnswering)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    fervaline_test::OwnJackServer server ({}, false);

    if (! server.started)
        FERVALINE_SKIP_UNLESS_PROMISED ("needs jackd and scripts/start-jack");

    fervaline_test::StoppedJackServer stopped (server.pid);
    ASSERT_TRUE (stopped.stopped);

    fervaline_test::EndToEndRunner run;

    if (auto started = run.start(); started.failed())
        FAIL() << started.getErrorMessage();

    const auto id = run.waitForWindow ("Fervaline", 60000);
    ASSERT_TRUE (id.isNotEmpty()) << run.getProgramOutput() << run.readLog();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readLog().contains ("Audio system: "); }, 30000)) << run.readLog();

    const auto log = run.readLog();
    EXPECT_TRUE (log.contains ("*** ERROR: The JACK server \"" + server.name + "\" did not answer the opening of ")) << log;
    EXPECT_FALSE (log.contains ("Audio system: JACK")) << log;

    // Gone on before the quit: the program's look for it ends, and no client of the server dies
    // while it is stopped.
    stopped.resume();
    EXPECT_EQ (run.quit (60000), 0) << run.getProgramOutput();
}
