#include "support/fervaline_TestSupport.h"
#include "support/fervaline_JackTestServer.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    fervaline_engine::ProjectItem::Ptr findItem (const juce::File& editFile, const juce::String& name)
    {
        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (editFile.getParentDirectory().getChildFile ("Demo.fervaline"));

        if (project->loadAllProjectItems())
            for (int i = 0; i < project->getNumItems(); ++i)
                if (auto item = project->getProjectItemAt (i); item != nullptr && item->getName() == name)
                    return item;

        return {};
    }

    /** A rendered preview of the example Edit where the program looks for it: "previews" in its
        temporary folder ("Temporary" in the application-data folder). */
    bool addEditPreview (const juce::File& editFile, const juce::File& appData)
    {
        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (editFile.getParentDirectory().getChildFile ("Demo.fervaline"));

        if (! project->loadAllProjectItems())
            return false;

        for (int i = 0; i < project->getNumItems(); ++i)
        {
            if (auto item = project->getProjectItemAt (i); item != nullptr && item->getType() == "edit")
            {
                auto preview = appData.getChildFile ("Fervaline 4/Temporary/previews/preview_" + item->getID().toFileNameString() + ".ogg");
                preview.getParentDirectory().createDirectory();
                return fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "2", preview.getFullPathName(),
                                                 "synth", "3", "sine", "330", "gain", "-6" });
            }
        }

        return false;
    }
}

//==============================================================================
// The preview row of a media item in the real program: the tone's row selected on the Projects
// tab, its play button heard at the program's JACK ports; the marker maker dragged onto the
// picture makes a mark that the project keeps over a restart. Then the Edit row's preview
// waveform, hovered, shows its play button, which plays the rendered preview.
//
// Places are measured in a window of 1200 x 800 (startOnTheExampleProject).
TEST (MediaPreviewEndToEnd, TheItemsPreviewRowPlaysAndKeepsAMarkAndTheEditRowPlaysItsPreview)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::OwnJackServer ownServer ({}, false);
    ASSERT_TRUE (ownServer.started) << "no JACK server of the test's own";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto appData = run.getAppDataFolder();
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [&] (const juce::File& f)
    {
        return fervaline_test::addToneToExampleProject (f) && addEditPreview (f, appData);
    });
    ASSERT_FALSE (window.isEmpty());

    auto tone = findItem (editFile, "Tone");
    ASSERT_NE (tone, nullptr);
    EXPECT_TRUE (tone->getMarks().isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    auto hasText = [&] (juce::Rectangle<int> area) { return fervaline_test::hasBrightPixel (run.readPixels (area + window.getPosition())); };

    auto captureRms = [&] (const juce::String& name)
    {
        auto out = run.getAppDataFolder().getChildFile (name + ".wav");
        int exitCode = -1;
        fervaline_test::runProgram ({ "/usr/bin/python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                      "--name", "preview-capture", "--source", "Fervaline", "--seconds", "0.5", "--settle", "0", "--out", out.getFullPathName() },
                                    exitCode, 30000);

        if (exitCode != 0 || ! out.existsAsFile())
            return -1.0;

        auto text = fervaline_test::runProgram ({ "sox", out.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        return text.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue();
    };

    // The project's row, then the tone's row in the assets panel, until its panel shows.
    const juce::Point<int> toneRow (757, 131);
    const juce::Rectangle<int> deleteSourceText (450, 755, 90, 10);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click ({ 280, 52 });
        run.xdotool ({ "key", "Right" });
        click ({ 300, 72 });
        fervaline_test::pumpFor (300);
        click (toneRow);
        run.moveMouseTo (at ({ 100, 500 }));
        return fervaline_test::pumpUntil ([&] { return hasText (deleteSourceText); }, 3000);
    }, 30000)) << "no panel for the tone";

    // In the panel's preview row: the picture spans x 573 .. 969 for the tone's 4 s, the marker
    // maker stands at its right end, the play button under it.
    const juce::Point<int> playButton (982, 740), maker (985, 707);
    const int pictureLeft = 573, pictureWidth = 396;
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("preview-1-panel");

    // The control: silence until the play button is pressed.
    auto silent = captureRms ("before");
    ASSERT_GE (silent, 0.0) << "the capture client could not record";
    EXPECT_LT (silent, 0.001);

    click (playButton);
    double heard = 0.0;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { heard = captureRms ("item"); return heard > 0.01; }, 20000))
        << "RMS " << heard << " after the play button";
    run.takeScreenshot ("preview-2-playing");
    click (playButton);

    // Where the mark at 1 s will be drawn, and beside it: alike until the mark is there.
    const juce::Point<int> markPlace (pictureLeft + pictureWidth / 4, 699), besideMark (markPlace.x + 40, 699);
    auto markIsDrawn = [&] (fervaline_test::EndToEndRunner& r, juce::Rectangle<int> w)
    {
        return r.readPixel (w.getPosition() + markPlace) != r.readPixel (w.getPosition() + besideMark);
    };

    EXPECT_FALSE (markIsDrawn (run, window)) << "the control: no mark yet";

    // The maker dragged onto the picture at 1 s.
    const auto from = at (maker), to = at ({ pictureLeft + pictureWidth / 4, maker.y + 4 });
    run.xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y), "mousedown", "1" });

    for (int i = 1; i <= 8; ++i)
    {
        auto p = from + (to - from) * i / 8;
        run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
        fervaline_test::pumpFor (30);
    }

    run.xdotool ({ "mouseup", "1" });
    run.moveMouseTo (at ({ 100, 500 }));
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("preview-3-marked");

    auto marksNow = [&] { auto t = findItem (editFile, "Tone"); return t != nullptr ? t->getMarks() : juce::Array<double>(); };
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return marksNow().size() == 1; }, 10000)) << "no mark saved";

    if (auto marks = marksNow(); marks.size() == 1)
        EXPECT_NEAR (marks[0], 1.0, 0.1);

    EXPECT_TRUE (markIsDrawn (run, window));

    // The Edit row in the Edits panel: 60 pixels high with its preview's waveform at the bottom.
    const juce::Point<int> editThumbnail (575, 150);
    run.moveMouseTo (at (editThumbnail));
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("preview-4-edit-row-hovered");

    auto before = captureRms ("edit-before");
    EXPECT_LT (before, 0.001) << "the item's preview still plays";
    click (editThumbnail);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { heard = captureRms ("edit"); return heard > 0.01; }, 20000))
        << "RMS " << heard << " after the Edit row's play button";
    run.takeScreenshot ("preview-5-edit-playing");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    // After a restart the tone still has its mark, and its row shows it.
    EXPECT_EQ (marksNow().size(), 1);

    fervaline_test::EndToEndRunner::Options againOptions (options);
    againOptions.appDataFolder = appData;
    fervaline_test::EndToEndRunner again (againOptions);
    ASSERT_TRUE (again.start().wasOk());

    const juce::String containerBackground ("(38,44,61)");
    const auto secondWindow = fervaline_test::sizeMainWindowUntilLaidOut (again, 1200, 800, [&] (juce::Rectangle<int> w)
    {
        return again.readPixel (w.getPosition() + juce::Point<int> (400, 44)) == containerBackground;
    });
    ASSERT_FALSE (secondWindow.isEmpty());

    auto clickAgain = [&] (juce::Point<int> p)
    {
        auto q = secondWindow.getPosition() + p;
        again.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        clickAgain ({ 280, 52 });
        again.xdotool ({ "key", "Right" });
        clickAgain ({ 300, 72 });
        fervaline_test::pumpFor (300);
        clickAgain (toneRow);
        again.moveMouseTo (secondWindow.getPosition() + juce::Point<int> (100, 500));
        return fervaline_test::pumpUntil ([&] { return markIsDrawn (again, secondWindow); }, 3000);
    }, 30000)) << "no mark in the tone's row after the restart";

    again.takeScreenshot ("preview-6-after-restart");
    EXPECT_EQ (again.quit(), 0) << again.getProgramOutput();
}
