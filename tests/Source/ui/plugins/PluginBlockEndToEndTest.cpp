#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "../support/ToolkitJackClients.h"
#include "support/fervaline_JackTestServer.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** The plug-in types of the saved Edit's first track, in chain order. */
    juce::StringArray firstTrackPlugins (const juce::File& editFile)
    {
        juce::StringArray types;

        if (auto xml = juce::parseXML (editFile))
            if (auto* track = xml->getChildByName ("TRACK"))
                for (auto* filter : track->getChildWithTagNameIterator ("FILTER"))
                    types.add (filter->getStringAttribute ("type"));

        return types;
    }

    /** The example project with a compressor and a delay on its first track, its Edit open in the
        real program; the window's bounds, or empty (with a failed expectation). */
    juce::Rectangle<int> openWithCompressorAndDelay (fervaline_test::EndToEndRunner& run, juce::File& editFile)
    {
        const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [] (const juce::File& f)
        {
            auto xml = juce::parseXML (f);
            auto* track = xml != nullptr ? xml->getChildByName ("TRACK") : nullptr;

            if (track == nullptr)
                return false;

            for (auto [type, id] : { std::pair ("compressor", "1/990001"), std::pair ("delay", "1/990002") })
            {
                auto* filter = track->createNewChildElement ("FILTER");
                filter->setAttribute ("type", type);
                filter->setAttribute ("id", id);
            }

            return xml->writeTo (f);
        });

        if (window.isEmpty())
            return {};

        EXPECT_EQ (firstTrackPlugins (editFile), juce::StringArray ({ "compressor", "delay" })) << "the control";
        const auto failure = fervaline_test::openTheExampleEdit (run, window);
        EXPECT_TRUE (failure.isEmpty()) << failure;
        return failure.isEmpty() ? window : juce::Rectangle<int>();
    }

    /** Clicks and pixel reads in the program window's coordinates. */
    struct WindowDriver
    {
        fervaline_test::EndToEndRunner& run;
        juce::Rectangle<int> window;

        bool click (juce::Point<int> p, int clicks, int button = 1)
        {
            auto q = window.getPosition() + p;
            return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", juce::String (clicks), juce::String (button) });
        }

        juce::StringArray pixelsOf (juce::Rectangle<int> area)  { return run.readPixels (area + window.getPosition()); }

        /** Whether the area's pixels change within 10 s of the action. */
        bool changesAfter (juce::Rectangle<int> area, std::function<void()> action)
        {
            const auto before = pixelsOf (area);
            action();
            return fervaline_test::pumpUntil ([&] { return pixelsOf (area) != before; }, 10000);
        }

        void keys (std::initializer_list<const char*> names)
        {
            for (auto k : names)
                run.xdotool ({ "key", k });
        }
    };

    /** Saves with Ctrl+S until the file changes. */
    bool saveTheEdit (fervaline_test::EndToEndRunner& run, const juce::File& editFile)
    {
        const auto before = editFile.getLastModificationTime();
        return fervaline_test::pumpUntil ([&]
        {
            run.xdotool ({ "key", "ctrl+s" });
            return fervaline_test::pumpUntil ([&] { return editFile.getLastModificationTime() != before; }, 5000);
        }, 30000);
    }
}

//==============================================================================
// A block's menu in the real program: the first track holds a compressor and a delay; a
// right-click on the delay's block, "Add new plugin" and the equaliser from the plug-in menu put
// an equaliser between the two, which the saved Edit shows.
TEST (PluginBlockEndToEnd, ARightClickOnABlockAddsTheChosenPluginBeforeIt)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = openWithCompressorAndDelay (run, editFile);
    ASSERT_FALSE (window.isEmpty());
    WindowDriver driver { run, window };
    auto click = [&] (juce::Point<int> p, int clicks, int button = 1) { return driver.click (p, clicks, button); };
    auto changesAfter = [&] (juce::Rectangle<int> area, std::function<void()> action) { return driver.changesAfter (area, action); };

    // The first track's row made tall (a double click on its name) shows both blocks in its
    // plug-in area at the row's right end.
    const juce::Rectangle<int> trackArea (1045, 190, 100, 80);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return changesAfter (trackArea, [&] { click ({ 435, 99 }, 2); }); }, 30000))
        << "the row did not grow";
    run.takeScreenshot ("block-1-tall-row");

    // The delay's block (the right one): its menu, then "Add new plugin", the seventh item that
    // takes the keys (the clear item and the empty curve sub-menu are greyed), then the
    // equaliser, the third built-in type in the plug-in menu's first sub-menu.
    const juce::Point<int> delayBlock (1118, 230);
    const juce::Rectangle<int> menuArea (700, 150, 480, 400);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return changesAfter (menuArea, [&] { click (delayBlock, 1, 3); }); }, 20000))
        << "the block's menu did not open";
    run.takeScreenshot ("block-2-menu");

    ASSERT_TRUE (changesAfter (menuArea, [&]
    {
        for (int i = 0; i < 7; ++i)
            run.xdotool ({ "key", "Down" });

        run.xdotool ({ "key", "Return" });
    })) << "the plug-in menu did not open";
    run.takeScreenshot ("block-3-plugin-menu");

    ASSERT_TRUE (changesAfter (trackArea, [&]
    {
        for (auto key : { "Down", "Right", "Down", "Down", "Return" })
            run.xdotool ({ "key", key });
    })) << "no block came into the track's chain";
    run.takeScreenshot ("block-4-added");

    ASSERT_TRUE (saveTheEdit (run, editFile)) << "the Edit was not saved";

    const auto types = firstTrackPlugins (editFile);
    ASSERT_EQ (types.size(), 3) << types.joinIntoString (", ");
    EXPECT_EQ (types[0], "compressor");
    EXPECT_EQ (types[2], "delay");
    EXPECT_EQ (types[1], "4bandEq");
}

// "Wrap this plugin in a new rack plugin" in the real program: a click selects the compressor's
// block, its menu's wrap item puts a rack in its place, and the saved Edit holds a rack plug-in
// before the delay and a rack type that holds the compressor.
TEST (PluginBlockEndToEnd, WrappingABlockInANewRackPutsARackInItsPlace)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = openWithCompressorAndDelay (run, editFile);
    ASSERT_FALSE (window.isEmpty());
    WindowDriver driver { run, window };

    const juce::Rectangle<int> trackArea (1045, 190, 100, 80);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return driver.changesAfter (trackArea, [&] { driver.click ({ 435, 99 }, 2); }); }, 30000))
        << "the row did not grow";

    // The compressor's block (the left one) selected, then its menu: the wrap item is the ninth
    // that takes the keys, after "Replace this plugin".
    const juce::Point<int> compressorBlock (1072, 230);
    ASSERT_TRUE (driver.changesAfter (trackArea, [&] { driver.click (compressorBlock, 1); })) << "the block was not selected";

    const juce::Rectangle<int> menuArea (700, 150, 480, 400);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return driver.changesAfter (menuArea, [&] { driver.click (compressorBlock, 1, 3); }); }, 20000))
        << "the block's menu did not open";
    run.takeScreenshot ("wrap-1-menu");

    ASSERT_TRUE (driver.changesAfter (trackArea, [&]
    {
        driver.keys ({ "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return" });
    })) << "the chain did not change";
    run.takeScreenshot ("wrap-2-wrapped");

    ASSERT_TRUE (saveTheEdit (run, editFile)) << "the Edit was not saved";
    EXPECT_EQ (firstTrackPlugins (editFile), juce::StringArray ({ "rack", "delay" }));

    auto xml = juce::parseXML (editFile);
    ASSERT_NE (xml, nullptr);
    const juce::XmlElement* rackType = nullptr;

    for (auto* e : xml->getChildIterator())
        if (auto* r = e->getChildByName ("RACKFILTER"); r != nullptr && rackType == nullptr)
            rackType = r;

    ASSERT_NE (rackType, nullptr) << "no rack type saved";
    EXPECT_EQ (rackType->getStringAttribute ("name"), "Compressor Wrapper");
    juce::StringArray inside;

    for (auto* instance : rackType->getChildWithTagNameIterator ("FILTERINSTANCE"))
        for (auto* e : instance->getChildWithTagNameIterator ("FILTER"))
            inside.add (e->getStringAttribute ("type"));

    EXPECT_EQ (inside, juce::StringArray ({ "compressor" }));
}

//==============================================================================
namespace
{
    /** The example Edit reduced to one track playing a minute of a 1 kHz sine through a
        volume-and-pan plug-in at 0 dB. */
    bool writeSineThroughAFader (const juce::File& editFile)
    {
        auto folder = editFile.getParentDirectory();
        auto tone = folder.getChildFile ("sine.wav");
        int exitCode = -1;
        fervaline_test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone.getFullPathName(),
                                      "synth", "60", "sine", "1000", "vol", "0.25" }, exitCode, 20000);

        if (exitCode != 0)
            return false;

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Demo.fervaline"));

        if (! project->loadAllProjectItems())
            return false;

        auto item = project->createNewItem (tone, "wave", "Sine", {}, 5, false);

        if (item == nullptr || ! project->save())
            return false;

        return editFile.replaceWithText ("<EDIT><TRACK name=\"Sine\" mediaId=\"1234/a\">"
                                         "<CLIP type=\"wave\" name=\"Sine\" start=\"0\" length=\"60\" mediaId=\"1234/b\" source=\""
                                         + item->getID().toString() + "\"/>"
                                         "<FILTER type=\"volume\" id=\"1/990001\"/></TRACK></EDIT>");
    }

    /** The saved level of the first track's volume-and-pan plug-in in dB (by the fader law), or
        NaN without one. */
    double savedFaderDb (const juce::File& editFile)
    {
        if (auto xml = juce::parseXML (editFile))
            if (auto* track = xml->getChildByName ("TRACK"))
                for (auto* filter : track->getChildWithTagNameIterator ("FILTER"))
                    if (filter->getStringAttribute ("type") == "volume")
                        return 20.0 * std::log (filter->getDoubleAttribute ("volume", std::exp (-0.3))) + 6.0;

        return std::numeric_limits<double>::quiet_NaN();
    }

    /** The peak of a second of the program's JACK output ports (through sox), or -1. The peak,
        not the RMS: a cycle the loaded machine lost is silence, which lowers the RMS but leaves
        the sine's peak. */
    double capturePeak (fervaline_test::EndToEndRunner& run, const juce::String& client, const juce::String& name)
    {
        auto out = run.getAppDataFolder().getChildFile (name + ".wav");
        int exitCode = -1;
        fervaline_test::runProgram ({ "/usr/bin/python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                      "--name", "fader-capture", "--source", client, "--seconds", "1", "--out", out.getFullPathName() },
                                    exitCode, 30000);

        if (exitCode != 0 || ! out.existsAsFile())
            return -1.0;

        auto text = fervaline_test::runProgram ({ "sox", out.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        return exitCode == 0 ? text.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).trim().getDoubleValue() : -1.0;
    }
}

// A block's fader dragged in the real program while it plays on JACK: 45 pixels down the
// floating fader is about -6 dB, and the level at the program's ports drops by the level the
// saved Edit holds. Control: two captures before the drag agree, so a drop is the fader's.
TEST (PluginBlockEndToEnd, DraggingAVolumeBlocksFaderLowersTheLevelAtTheJackPorts)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    // A server of the test's own: on the shared one other tests' programs come and go as
    // "Fervaline" clients too, and a client new since the start can be one of theirs.
    fervaline_test::OwnJackServer ownServer ({}, false);
    ASSERT_TRUE (ownServer.started) << "no JACK server of the test's own";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, writeSineThroughAFader);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_NEAR (savedFaderDb (editFile), 0.0, 1.0e-6) << "the control: the fader starts at 0 dB";
    const auto client = fervaline_test::waitForToolkitJackClient();
    ASSERT_TRUE (client.isNotEmpty()) << "the program has no JACK client";
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;
    WindowDriver driver { run, window };

    const juce::Rectangle<int> trackArea (1045, 190, 100, 80);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return driver.changesAfter (trackArea, [&] { driver.click ({ 435, 99 }, 2); }); }, 30000))
        << "the row did not grow";

    const auto emptyArea = window.getPosition() + juce::Point<int> (700, 400);
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (emptyArea.x), juce::String (emptyArea.y), "click", "1" }));
    ASSERT_TRUE (run.xdotool ({ "key", "space" }));

    // Playing: two captures a moment apart agree before anything is dragged.
    double before = 0.0;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        const auto first = capturePeak (run, client, "before-1");
        before = capturePeak (run, client, "before-2");
        return first > 0.01 && std::abs (20.0 * std::log10 (before / first)) < 0.05;
    }, 40000)) << "no steady sine at the ports: peak " << before << "\n" << run.readLog();
    run.takeScreenshot ("fader-1-playing");

    // Press the fader; once the floating fader covers the clips above it (and has moved the
    // pointer onto its marker), 45 pixels down; release once the block's label shows it.
    const juce::Point<int> fader (1076, 234);
    const juce::Rectangle<int> aboveTheFader (fader.x - 30, fader.y - 110, 20, 20), blockLabel (1110, 226, 45, 14);
    ASSERT_TRUE (driver.changesAfter (aboveTheFader, [&]
    {
        const auto p = window.getPosition() + fader;
        run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y), "mousedown", "1" });
    })) << "no floating fader";

    // Each step waits for the label, so that the release cannot overtake a move.
    for (auto step : { "15", "30" })
        ASSERT_TRUE (driver.changesAfter (blockLabel, [&] { run.xdotool ({ "mousemove_relative", "--", "0", step }); }))
            << "the drag did not reach the block";

    run.takeScreenshot ("fader-2-dragging");
    ASSERT_TRUE (run.xdotool ({ "mouseup", "1" }));

    ASSERT_TRUE (saveTheEdit (run, editFile)) << "the Edit was not saved";
    const auto dB = savedFaderDb (editFile);
    EXPECT_NEAR (dB, -6.0, 0.1) << "45 pixels of the floating fader";

    double after = 0.0, drop = 0.0;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        after = capturePeak (run, client, "after");
        drop = 20.0 * std::log10 (after / before);
        return after > 0.0 && std::abs (drop - dB) < 0.1;
    }, 30000)) << "the ports dropped by " << drop << " dB for a fader at " << dB << " dB";
    run.takeScreenshot ("fader-3-after");

    ASSERT_TRUE (run.xdotool ({ "key", "space" }));
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}

