#include "support/fervaline_KillIfRunning.h"
#include "support/fervaline_JackToolCommand.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

#include <filesystem>

namespace
{
    /** When the file was last written, to the nanosecond: the toolkit's modification time counts
        whole seconds, so two saves within one second looked like none. */
    std::filesystem::file_time_type lastWritten (const juce::File& f)
    {
        std::error_code error;
        return std::filesystem::last_write_time (f.getFullPathName().toStdString(), error);
    }

    /** The saved Edit's plug-in types of the master chain, its armed inputs and the clips of
        its first track, as one line each, read from the file. */
    struct SavedEdit
    {
        juce::StringArray masterPlugins, firstTrackPlugins, armedInputs;
        int firstTrackClips = 0;

        static SavedEdit read (const juce::File& f)
        {
            SavedEdit s;
            auto xml = juce::parseXML (f);

            if (xml == nullptr)
                return s;

            if (auto* master = xml->getChildByName ("MASTERFILTERS"))
                for (auto* filter : master->getChildWithTagNameIterator ("FILTER"))
                    s.masterPlugins.add (filter->getStringAttribute ("type"));

            if (auto* devices = xml->getChildByName ("DEVICESEX"))
                for (auto* d : devices->getChildWithTagNameIterator ("INPUTDEVICE"))
                    if (d->getBoolAttribute ("armed"))
                        s.armedInputs.add (d->getStringAttribute ("name"));

            if (auto* track = xml->getChildByName ("TRACK"))
            {
                for (auto* clip : track->getChildWithTagNameIterator ("CLIP"))
                    s.firstTrackClips += clip != nullptr ? 1 : 0;

                for (auto* filter : track->getChildWithTagNameIterator ("FILTER"))
                    s.firstTrackPlugins.add (filter->getStringAttribute ("type"));
            }

            return s;
        }
    };
}

//==============================================================================
// The main road of the plug-in chains and a track's input in the real program: a right-click
// on the empty master chain, "Add new plugin" and "4-Band Equaliser" put an equaliser block
// there; dragged onto the first track's plug-in area it moves to the track; each is saved, and
// Undo takes each step back. Then the track's input block is armed with its button, the Edit
// saved armed, and a recording of two seconds from a JACK client through that input leaves a
// new clip on the track.
TEST (TrackPluginsEndToEnd, AMasterPluginIsAddedSavedAndUndoneAndAnArmedInputRecordsAClipOnJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;
    run.takeScreenshot ("plugins-1-opened");

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p, int clicks, int button = 1)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", juce::String (clicks), juce::String (button) });
    };

    // Places in the 1200 x 800 window: the master chain in the transport panel, the menu grid's
    // Save button, Undo, and the transport's record and play buttons.
    const juce::Point<int> masterChain (1086, 693), saveButton (279, 666), undoButton (278, 646),
                           recordButton (1160, 646), playButton (1100, 646);
    const juce::Rectangle<int> chainArea (1016, 680, 140, 30), menuArea (800, 450, 400, 250);

    // A loaded machine can take many seconds over a step: the waits are long, and a click is
    // repeated only after one, as a second click on a button or a row takes back what the first
    // did (a menu, an arm, a row's height).
    auto pixelsOf = [&] (juce::Rectangle<int> area) { return run.readPixels (area + window.getPosition()); };
    auto changesAfter = [&] (juce::Rectangle<int> area, std::function<void()> action)
    {
        const auto before = pixelsOf (area);
        action();
        return fervaline_test::pumpUntil ([&] { return pixelsOf (area) != before; }, 30000);
    };

    // The open pop-up menus (the toolkit names their windows "menu"); the display is the test's own.
    auto countMenus = [&]
    {
        juce::String out;
        run.xdotool ({ "search", "--onlyvisible", "--name", "^menu$" }, &out);
        auto ids = juce::StringArray::fromLines (out);
        ids.removeEmptyStrings();
        return ids.size();
    };

    auto clickUntilAMenuOpens = [&] (std::function<void()> clickIt)
    {
        return fervaline_test::pumpUntil ([&]
        {
            clickIt();
            return fervaline_test::pumpUntil ([&] { return countMenus() > 0; }, 15000);
        }, 45000);
    };

    // The Save button's menu, then its first item. A menu closing also changes the pixels, so
    // the menu's window is what is waited for.
    auto save = [&]
    {
        const auto before = lastWritten (editFile);

        if (! clickUntilAMenuOpens ([&] { click (saveButton, 1); }))
        {
            ADD_FAILURE() << "the Save button's menu did not open (screenshot " << run.takeScreenshot ("plugins-no-save-menu").getFullPathName() << ")";
            return false;
        }

        run.xdotool ({ "key", "Down" });
        run.xdotool ({ "key", "Return" });

        if (! fervaline_test::pumpUntil ([&] { return lastWritten (editFile) != before; }, 30000))
        {
            ADD_FAILURE() << "the Save menu's first item saved nothing (screenshot " << run.takeScreenshot ("plugins-not-saved").getFullPathName() << ")";
            return false;
        }

        return true;
    };

    ASSERT_TRUE (SavedEdit::read (editFile).masterPlugins.isEmpty()) << "the control: no master plug-in at first";

    // The chain's menu, then the plug-in menu: the equaliser is the third built-in type, in the
    // menu's first sub-menu.
    ASSERT_TRUE (clickUntilAMenuOpens ([&] { click (masterChain, 1, 3); })) << "the master chain's menu did not open";
    run.takeScreenshot ("plugins-2-chain-menu");
    ASSERT_TRUE (changesAfter (menuArea, [&]
    {
        run.xdotool ({ "key", "Down" });
        run.xdotool ({ "key", "Return" });
    })) << "the plug-in menu did not open";
    run.takeScreenshot ("plugins-3-plugin-menu");

    ASSERT_TRUE (changesAfter (chainArea, [&]
    {
        for (auto key : { "Down", "Right", "Down", "Down", "Return" })
            run.xdotool ({ "key", key });
    })) << "no block came into the master chain";
    run.takeScreenshot ("plugins-4-block");

    ASSERT_TRUE (save());
    EXPECT_EQ (SavedEdit::read (editFile).masterPlugins, juce::StringArray ({ "4bandEq" }));

    // The first track's row, made tall by a double click on its name, shows its input block
    // with the input the Edit gave it, and at its right end the plug-in area.
    // Tall, the row's first clip reaches down past y 200 (the control: a low row leaves it dark).
    auto rowIsTall = [&]
    {
        auto v = juce::StringArray::fromTokens (run.readPixel (at ({ 530, 200 })).removeCharacters ("()"), ",", {});
        return v.size() == 3 && v[0].getIntValue() > v[1].getIntValue() + 60;
    };

    ASSERT_FALSE (rowIsTall());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click ({ 435, 99 }, 2);
        return fervaline_test::pumpUntil (rowIsTall, 20000);
    }, 60000)) << "the row did not grow";
    run.takeScreenshot ("plugins-5-tall-row");

    // The equaliser's block dragged from the master chain onto the track's chain (its one
    // connector, at the plug-in area's middle) moves it there.
    const juce::Point<int> block (1086, 693), trackChain (1090, 230);
    const juce::Rectangle<int> trackArea (1045, 190, 100, 80);
    ASSERT_TRUE (changesAfter (trackArea, [&]
    {
        auto from = at (block), to = at (trackChain);
        run.xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y), "mousedown", "1" });

        for (int i = 1; i <= 20; ++i)
        {
            auto p = from + (to - from) * i / 20;
            run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
        }

        run.xdotool ({ "mousemove", juce::String (to.x + 1), juce::String (to.y) });
        run.xdotool ({ "mouseup", "1" });
    })) << "no block came onto the track";
    run.takeScreenshot ("plugins-6-moved-to-track");
    ASSERT_TRUE (save());
    auto moved = SavedEdit::read (editFile);
    EXPECT_EQ (moved.firstTrackPlugins, juce::StringArray ({ "4bandEq" }));
    EXPECT_TRUE (moved.masterPlugins.isEmpty());

    // Undo puts it back on the master chain; a second Undo takes the plug-in out altogether.
    ASSERT_TRUE (changesAfter (chainArea, [&] { click (undoButton, 1); })) << "the first Undo changed nothing in the chain"
        << " (screenshot " << run.takeScreenshot ("plugins-first-undo-failed").getFullPathName() << ")";
    ASSERT_TRUE (save());
    auto back = SavedEdit::read (editFile);
    EXPECT_EQ (back.masterPlugins, juce::StringArray ({ "4bandEq" }));
    EXPECT_TRUE (back.firstTrackPlugins.isEmpty());

    ASSERT_TRUE (changesAfter (chainArea, [&] { click (undoButton, 1); })) << "the second Undo changed nothing in the chain"
        << " (screenshot " << run.takeScreenshot ("plugins-second-undo-failed").getFullPathName() << ")";
    run.takeScreenshot ("plugins-7-undone");
    ASSERT_TRUE (save());
    EXPECT_TRUE (SavedEdit::read (editFile).masterPlugins.isEmpty());

    // The input block's button arms its input, which the next save holds.
    ASSERT_TRUE (SavedEdit::read (editFile).armedInputs.isEmpty()) << "the control: nothing armed at first";

    // Armed, the button's fill is red (the control: light before).
    const juce::Point<int> armButton (493, 127);
    auto armShown = [&]
    {
        auto v = juce::StringArray::fromTokens (run.readPixel (at ({ 487, 121 })).removeCharacters ("()"), ",", {});
        return v.size() == 3 && v[0].getIntValue() > v[1].getIntValue() + 80;
    };

    ASSERT_FALSE (armShown());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (armButton, 1);
        return fervaline_test::pumpUntil (armShown, 20000);
    }, 60000)) << "the arm button did not light";
    run.takeScreenshot ("plugins-8-armed");
    ASSERT_TRUE (save());
    const auto armed = SavedEdit::read (editFile);
    ASSERT_EQ (armed.armedInputs.size(), 1) << editFile.loadFileAsString();

    // A JACK client's sine into the program's input behind it, two seconds of recording, and
    // the take lies on the track in the next save.
    // Named after this process: JACK names a client's socket after the client alone, and two
    // tests' feeds of one name (on one server, or two) would take each other's socket or ports.
    const auto feedName = fervaline_test::uniqueClientName ("feed");
    juce::ChildProcess feed;
    ASSERT_TRUE (feed.start (juce::StringArray { "jack_simple_client", feedName }));
    int exitCode = -1;
    juce::StringArray ports;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        ports.clear();
        ports.addLines (fervaline_test::runProgram (fervaline_test::jackToolCommand ("jack_lsp"), exitCode));
        return ports.contains (feedName + ":output1");
    }, 10000));

    juce::String programInput;

    for (auto& p : ports)
        if (! p.startsWith ("system:") && ! p.startsWith (feedName + ":") && p.containsIgnoreCase ("in") && programInput.isEmpty())
            programInput = p;

    if (programInput.isNotEmpty())
        fervaline_test::runProgram (fervaline_test::jackToolCommand ("jack_connect", { feedName + ":output1", programInput }), exitCode);

    const int clipsBefore = armed.firstTrackClips;
    click (recordButton, 1);
    fervaline_test::pumpFor (2500);   // the length of the take is what is recorded
    run.takeScreenshot ("plugins-9-recording");
    click (playButton, 1);
    fervaline_test::killIfRunning (feed);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return save() && SavedEdit::read (editFile).firstTrackClips > clipsBefore; }, 30000))
        << "no take on the first track: " << SavedEdit::read (editFile).firstTrackClips << " clips";
    run.takeScreenshot ("plugins-10-recorded");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
