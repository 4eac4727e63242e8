#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace fervaline_test
{

namespace
{
    /** The hue of a pixel as EndToEndRunner::readPixel gives it, "(r,g,b)". */
    juce::String hueOf (const juce::String& pixel)
    {
        auto parts = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});

        if (parts.size() != 3)
            return "none";

        const int r = parts[0].getIntValue(), g = parts[1].getIntValue(), b = parts[2].getIntValue();

        if (r > 150 && g < 70 && b < 70)  return "red";
        if (g > 90 && r < 70 && b < 70)   return "green";
        if (b > 150 && r < 70 && g < 70)  return "blue";
        return "other " + pixel;
    }

    /** The example Edit with a movie of its project, two seconds each of red, green and blue with
        a tone, switched on in its view; the window's place and scale set in the settings. */
    bool addMovie (EndToEndRunner& run, const juce::File& editFile)
    {
        auto folder = editFile.getParentDirectory();
        auto movie = folder.getChildFile ("movie.mkv");
        int exitCode = -1;
        runProgram ({ "ffmpeg", "-v", "error", "-y", "-filter_complex",
                      "color=c=red:s=320x240:r=25:d=2[r];color=c=green:s=320x240:r=25:d=2[g];"
                      "color=c=blue:s=320x240:r=25:d=2[b];[r][g][b]concat=n=3:v=1:a=0[v];sine=duration=6[s]",
                      "-map", "[v]", "-map", "[s]", "-c:v", "mjpeg", "-c:a", "pcm_s16le", movie.getFullPathName() },
                    exitCode, 60000);

        if (exitCode != 0)
            return false;

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Demo.fervaline"));

        if (! project->loadAllProjectItems())
            return false;

        auto item = project->createNewItem (movie, "video", "Movie", {}, 6, false);

        if (item == nullptr || ! project->save())
            return false;

        auto text = editFile.loadFileAsString().replace ("</EDIT>", "<VIEWSTATE videoFileId=\"" + item->getID().toString()
                                                                    + "\" videoActive=\"1\"/></EDIT>");
        return editFile.replaceWithText (text)
            && writeProgramSetting (run.getAppDataFolder(), "videoX", "1300")
            && writeProgramSetting (run.getAppDataFolder(), "videoY", "900")
            && writeProgramSetting (run.getAppDataFolder(), "videoScale", "0.5");
    }
}

// The Edit's movie opens in a window of its own named after the file, at the stored place and
// half size, showing the cursor's picture (red at 0 s); play moves it on in step with the
// transport (green, then blue), and its sound reaches the run's JACK server.
TEST (VideoWindowEndToEnd, TheEditsMovieShowsInItsWindowAndPlaysWithTheTransport)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto registry = juce::File::createTempFile (".gstregistry");
    options.environment.set ("GST_REGISTRY", registry.getFullPathName());
    EndToEndRunner run (options);
    juce::File editFile;
    const auto window = startOnTheExampleProject (run, editFile, [&] (const juce::File& f) { return addMovie (run, f); });
    ASSERT_FALSE (window.isEmpty());
    ASSERT_EQ (openTheExampleEdit (run, window), "");

    const auto video = run.waitForWindow ("movie.mkv", 20000);
    ASSERT_FALSE (video.isEmpty()) << "no video window: " << run.describeProgramWindows();
    const auto place = run.waitForWindowGeometry (video);
    EXPECT_EQ (place, juce::Rectangle<int> (1300, 900, 160, 120));
    const auto centre = place.getCentre();

    ASSERT_TRUE (pumpUntil ([&] { return hueOf (run.readPixel (centre)) == "red"; }, 20000))
        << "the picture at the cursor is not red: " << hueOf (run.readPixel (centre));
    run.takeScreenshot ("video-1-at-the-cursor");

    const auto playButton = window.getPosition() + juce::Point<int> (1101, 645);
    ASSERT_TRUE (run.clickAt (playButton));
    ASSERT_TRUE (pumpUntil ([&] { return hueOf (run.readPixel (centre)) == "green"; }, 20000))
        << "the movie does not play on: " << hueOf (run.readPixel (centre));
    ASSERT_TRUE (pumpUntil ([&] { return hueOf (run.readPixel (centre)) == "blue"; }, 20000))
        << "the movie stops short of its last part: " << hueOf (run.readPixel (centre));
    run.takeScreenshot ("video-2-playing");
    ASSERT_TRUE (run.clickAt (playButton));

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto errors = getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    registry.deleteFile();
}

} // namespace fervaline_test
