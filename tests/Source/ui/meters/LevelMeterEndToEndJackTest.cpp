#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project with one Edit of one track that plays a 20-second -6 dBFS sine (made by sox). */
    juce::File writeSineProject (const juce::File& appData)
    {
        auto folder = appData.getChildFile ("Fervaline 4").getChildFile ("examples").getChildFile ("Sine");

        if (! folder.createDirectory())
            return {};

        auto wav = folder.getChildFile ("sine.wav");
        int exitCode = -1;
        fervaline_test::runProgram ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", wav.getFullPathName(),
                                      "synth", "20", "sine", "440", "gain", "-6" }, exitCode);

        if (exitCode != 0 || ! wav.existsAsFile())
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Sine.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Sine");
        auto wave = project->createNewItem (wav, "wave", "sine", {}, 1, false);

        if (wave == nullptr)
            return {};

        auto editFile = folder.getChildFile ("Song.fervalineedit");
        const juce::String text ("<EDIT><TRACK name=\"Sine\" mediaId=\"1234/10\"><CLIP type=\"wave\" name=\"sine\" start=\"0\""
                                 " length=\"20\" mediaId=\"" + wave->getID().toString() + "\"/></TRACK></EDIT>");

        if (! editFile.replaceWithText (text) || project->createNewItem (editFile, "edit", "Song", {}, 1, false) == nullptr
             || ! project->save())
            return {};

        return editFile;
    }

    /** The rows of a column that are not the colour of its top pixel (the meter's background). */
    int countLitRows (const juce::StringArray& column)
    {
        int n = 0;

        for (auto& p : column)
            if (p != column[0])
                ++n;

        return n;
    }
}

//==============================================================================
// The main road: an Edit whose track plays a -6 dBFS sine shows it on the transport panel's
// master meter, near the -6 dB mark of the meter's scale; stopped, the meter is empty.
TEST (LevelMeterEndToEnd, APlayingTrackShowsItsLevelOnTheMasterMeterOnJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    juce::TemporaryFile appData;
    ASSERT_TRUE (appData.getFile().createDirectory());
    const auto editFile = writeSineProject (appData.getFile());
    ASSERT_TRUE (editFile.existsAsFile()) << "sox or the project failed";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.appDataFolder = appData.getFile();
    options.arguments = { editFile.getFullPathName() };
    fervaline_test::EndToEndRunner program (options);
    ASSERT_TRUE (program.start().wasOk());

    auto id = program.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = program.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << program.getProgramOutput();

    // The master meter: the rightmost two of the transport panel's 13 grid columns, rows 3 to 8
    // of its 9, as a stereo pair of bars (each half of the meter is one channel).
    const auto playButton = window.getPosition() + juce::Point<int> (1101, 645);
    const auto meterColumn = juce::Rectangle<int> (1236, 640, 1, 80) + window.getPosition();

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { auto p = program.readPixel (playButton); return p.isNotEmpty() && p != "(38,44,61)"; }, 30000))
        << "the Edit did not load into its window";
    program.takeScreenshot ("meter-1-loaded");

    const auto stopped = countLitRows (program.readPixels (meterColumn));

    ASSERT_TRUE (program.xdotool ({ "mousemove", juce::String (playButton.x), juce::String (playButton.y), "click", "1" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countLitRows (program.readPixels (meterColumn)) > stopped + 20; }, 20000))
        << "the master meter does not move while the sine plays";
    program.takeScreenshot ("meter-2-playing");

    program.xdotool ({ "key", "space" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countLitRows (program.readPixels (meterColumn)) <= stopped + 2; }, 10000))
        << "the meter keeps its levels after the stop";

    EXPECT_EQ (program.quit(), 0) << program.getProgramOutput();
    appData.getFile().deleteRecursively();
}
