#include "ui/edit/GStreamerMoviePlayer.h"

#include <support/fervaline_TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** Runs a tool with an argument list (no shell); true when it exits with 0. */
    bool run (const juce::StringArray& args, juce::String* output = nullptr)
    {
        int exitCode = -1;
        const auto text = fervaline_test::runProgram (args, exitCode, 120000);

        if (output != nullptr)
            *output = text;

        return exitCode == 0;
    }

    juce::Colour centreOf (const juce::Image& frame)
    {
        return frame.getPixelAt (frame.getWidth() / 2, frame.getHeight() / 2);
    }

    enum class Hue { red, green, blue, other };

    Hue hueOf (juce::Colour c)
    {
        const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();

        if (r > 150 && g < 60 && b < 60)  return Hue::red;
        if (g > 90 && r < 60 && b < 60)   return Hue::green;
        if (b > 150 && r < 60 && g < 60)  return Hue::blue;
        return Hue::other;
    }

    /** Movies made once with ffmpeg in a scratch folder, checked with ffprobe; GStreamer's
        registry is kept there too, away from the home folder. */
    class GStreamerMoviePlayerTest  : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            // One folder a process: ctest runs this suite's tests side by side.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("fervaline-movies-" + juce::String ((int) ::getpid()) + "-"
                                       + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
            folder.createDirectory();
            setenv ("GST_REGISTRY", folder.getChildFile ("registry.bin").getFullPathName().toRawUTF8(), 1);

            const juce::String colours = "color=c=red:s=160x120:r=25:d=1[r];color=c=green:s=160x120:r=25:d=1[g];"
                                         "color=c=blue:s=160x120:r=25:d=1[b];[r][g][b]concat=n=3:v=1:a=0[v];"
                                         "sine=frequency=440:duration=3[s]";
            made = run ({ "ffmpeg", "-v", "error", "-y", "-filter_complex", colours, "-map", "[v]", "-map", "[s]",
                          "-c:v", "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le", path ("rgb.mkv") })
                && run ({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=green:s=160x120:r=25:d=1",
                          "-c:v", "mjpeg", path ("silent.mkv") })
                && run ({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", "-c:a", "pcm_s16le",
                          path ("sound.mka") })
                && run ({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=blue:s=16384x8192:r=1:d=1",
                          "-c:v", "mjpeg", path ("large.mkv") });

            juce::String probe;
            probed = made && run ({ "ffprobe", "-v", "error", "-show_entries", "format=duration:stream=codec_name,width,height",
                                    "-of", "compact", path ("rgb.mkv") }, &probe)
                          && probe.contains ("codec_name=mjpeg|width=160|height=120") && probe.contains ("pcm_s16le")
                          && probe.contains ("duration=3.0");

            folder.getChildFile ("text.mkv").replaceWithText ("This is a letter, not a movie.\n");
            juce::MemoryBlock whole;
            folder.getChildFile ("rgb.mkv").loadFileAsData (whole);
            folder.getChildFile ("truncated.mkv").replaceWithData (whole.getData(), whole.getSize() * 2 / 5);
            folder.getChildFile ("folder.mkv").createDirectory();
            ::mkfifo (path ("fifo.mkv").toRawUTF8(), 0600);
        }

        static void TearDownTestSuite()
        {
            folder.deleteRecursively();
        }

        void SetUp() override
        {
            ASSERT_TRUE (made) << "ffmpeg could not make the movies";
            ASSERT_TRUE (probed) << "ffprobe does not see the movie that was asked for";
            ASSERT_TRUE (GStreamerMoviePlayer::initialiseGStreamer().wasOk());
        }

        static juce::String path (const char* name)     { return folder.getChildFile (name).getFullPathName(); }
        static juce::File file (const char* name)       { return folder.getChildFile (name); }

        /** Waits for the picture at the player's position, with the hue asked for. */
        bool showsHue (GStreamerMoviePlayer& p, Hue hue)
        {
            return fervaline_test::pumpUntil ([&]
            {
                const auto frame = p.getLatestFrame();
                return frame.isValid() && hueOf (centreOf (frame)) == hue;
            }, 10000);
        }

        GStreamerMoviePlayer player { { .audioSink = "fakesink" } };

        static inline juce::File folder;
        static inline bool made = false, probed = false;
    };
}

// A seek brings the picture of that second, scaled to the frame size by the pipeline; a picture
// still held is never written over by the ones after it.
TEST_F (GStreamerMoviePlayerTest, ASeekShowsThatSecondsPictureAtTheFrameSize)
{
    ASSERT_TRUE (player.load (file ("rgb.mkv")).wasOk());
    EXPECT_EQ (player.getMovieSize(), juce::Rectangle<int> (160, 120));
    EXPECT_NEAR (player.getDuration(), 3.0, 0.05);

    player.setFrameSize ({ 80, 60 });
    player.seek (1.5);
    ASSERT_TRUE (showsHue (player, Hue::green)) << "the picture at 1.5 s is not green";
    EXPECT_EQ (player.getLatestFrame().getBounds(), juce::Rectangle<int> (80, 60));
    EXPECT_NEAR (player.getPosition(), 1.5, 0.05);

    const auto held = player.getLatestFrame();

    for (auto [t, hue] : { std::pair (2.5, Hue::blue), std::pair (0.5, Hue::red), std::pair (2.5, Hue::blue) })
    {
        player.seek (t);
        ASSERT_TRUE (showsHue (player, hue)) << t;
    }

    EXPECT_EQ (hueOf (centreOf (held)), Hue::green) << "a held picture was written over";
}

// Played from 2.2 s for half a second in time, the movie stands in its blue third.
TEST_F (GStreamerMoviePlayerTest, PlayingFromAPositionRunsInTime)
{
    ASSERT_TRUE (player.load (file ("rgb.mkv")).wasOk());
    player.seek (2.2);
    ASSERT_TRUE (player.waitUntilSettled (10000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    player.play();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return player.getPosition() >= 2.7; }, 10000));
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    player.stop();

    EXPECT_GE (elapsed, 0.4) << "faster than the clock";
    EXPECT_LT (player.getPosition(), 3.0);
    EXPECT_TRUE (showsHue (player, Hue::blue));
    EXPECT_GT (player.getNumFramesDelivered(), 5);
}

// The Part's level (hundredths of a decibel, set linearly from 0 .. 1) reaches the pipeline as
// the gain 10 ^ (level / 2000), silent at -10000.
TEST_F (GStreamerMoviePlayerTest, TheVolumeLevelReachesThePipelineAsItsGain)
{
    ASSERT_TRUE (player.load (file ("rgb.mkv")).wasOk());

    struct Case { float volume; int level; double gain; };
    const Case cases[] = { { 1.0f, 0, 1.0 }, { 1.5f, 0, 1.0 }, { 0.0f, -10000, 0.0 }, { -1.0f, -10000, 0.0 },
                           { 0.5f, -5000, 0.0031623 }, { 0.9f, -1000, 0.31623 }, { 0.99f, -100, 0.89125 },
                           { 0.00001f, -10000, 0.0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.volume);
        EXPECT_EQ (MoviePlayer::levelForVolume (c.volume), c.level);
        player.setVolumeLevel (c.level);
        EXPECT_NEAR (player.getPipelineVolume(), c.gain, 0.00001);
    }
}

// What is not a movie with a picture, or not a local file, is refused with a reason and leaves
// no movie; a movie without sound plays; a cut-off movie plays to where its data ends.
TEST_F (GStreamerMoviePlayerTest, BadInputIsRefusedAndOddMoviesStillPlay)
{
    struct Case { const char* name; juce::File file; bool loads; };
    const Case cases[] = {
        { "text named .mkv", file ("text.mkv"), false },
        { "sound without a picture", file ("sound.mka"), false },
        { "a folder", file ("folder.mkv"), false },
        { "a pipe (would never end)", file ("fifo.mkv"), false },
        { "a missing file", file ("missing.mkv"), false },
        { "a name that is a URI", juce::File (folder.getFullPathName() + "/http:/127.0.0.1/movie.mkv"), false },
        { "a picture without sound", file ("silent.mkv"), true },
        { "the whole movie (control)", file ("rgb.mkv"), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = player.load (c.file);
        EXPECT_EQ (result.wasOk(), c.loads) << result.getErrorMessage();

        if (! c.loads)
        {
            EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
            EXPECT_EQ (player.getDuration(), 0.0);
            EXPECT_FALSE (player.getLatestFrame().isValid());
            player.seek (1.0);
            player.play();
            player.stop();
        }
    }

    // Cut off: whether its index promises more or not, it plays out and ends without a hang.
    if (player.load (file ("truncated.mkv")).wasOk())
    {
        player.seek (0.5);
        player.play();
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return player.hasReachedEnd(); }, 15000));
        player.stop();
    }

    player.close();
    EXPECT_EQ (player.getDuration(), 0.0);
}

// A movie far larger than its window (16384 x 8192; ffmpeg makes no 16384 x 16384) is decoded
// and scaled in the pipeline: the pictures that arrive are of the window's size.
TEST_F (GStreamerMoviePlayerTest, ALargeMovieArrivesAtTheWindowsSize)
{
    player.setFrameSize ({ 120, 90 });
    ASSERT_TRUE (player.load (file ("large.mkv")).wasOk());
    EXPECT_EQ (player.getMovieSize(), juce::Rectangle<int> (16384, 8192));
    player.seek (0.5);
    ASSERT_TRUE (showsHue (player, Hue::blue));
    EXPECT_EQ (player.getLatestFrame().getBounds(), juce::Rectangle<int> (120, 90));
}
