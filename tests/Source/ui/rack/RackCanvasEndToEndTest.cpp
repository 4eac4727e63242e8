#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    constexpr const char* rackName = "Strings Rack";

    /** A project whose Edit has "Bass" holding the test gain and "Keys" playing an empty rack;
        the Edit's file. */
    juce::File writeRackProject (const juce::File& folder, const juce::PluginDescription& gain)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Racks.fervalineedit");
        auto filter = fervaline_engine::VSTPlugin::createState (gain);
        filter.setProperty ("id", "1234/5", nullptr);
        const auto filterText = filter.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"120\">" + filterText + "</TRACK>"
                                        "<TRACK name=\"Keys\" mediaId=\"1234/2\" height=\"120\">"
                                        "<FILTER type=\"rack\" rackType=\"1a2b\" id=\"1234/6\"/></TRACK>"
                                        "<RACKFILTERS><RACKFILTER id=\"1a2b\" name=\"" + juce::String (rackName) + "\"/></RACKFILTERS></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Racks.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Racks");

        if (project->createNewItem (editFile, "edit", "Racks", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** The saved rack as an independent reader finds it: the types of its plug-ins, then its
        wires as "src.pin>dst.pin" with "R" for the rack's own pins and "P" for a plug-in. */
    juce::String readSavedRack (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "rack = r.find('RACKFILTERS').find('RACKFILTER')\n"
                                                 "types = [f.get('type') for i in rack.findall('FILTERINSTANCE') for f in i.findall('FILTER')]\n"
                                                 "ids = [f.get('id') for i in rack.findall('FILTERINSTANCE') for f in i.findall('FILTER')]\n"
                                                 "end = lambda v: 'P' if v in ids else 'R'\n"
                                                 "wires = sorted(end(c.get('src')) + '.' + c.get('srcPin') + '>' + end(c.get('dst')) + '.' + c.get('dstPin')"
                                                 " for c in rack.findall('FILTERCONNECTION'))\n"
                                                 "print(','.join(types) + ' | ' + ' '.join(wires))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }

    juce::String knownPluginsText (const juce::PluginDescription& gain)
    {
        juce::KnownPluginList known;
        known.addType (gain);
        return known.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    }
}

//==============================================================================
// The rack canvas in the real program: a double-click on the rack block of "Keys" opens the
// rack's window with its empty canvas; the "FvTest Gain" block of "Bass" dragged onto the
// canvas asks whether to auto-connect, and with "Auto-connect" the saved rack holds the gain
// wired between the rack's pins. A second start of the program on the saved file shows the rack
// with the same wires (saved again unchanged).
TEST (RackCanvasEndToEnd, APluginDraggedIntoAnEmptyRackIsWiredSavedAndReloaded)
{
    const auto gain = fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain());
    auto folder = juce::File::createTempFile ("racks");
    auto editFile = writeRackProject (folder, gain);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readSavedRack (editFile), juce::String ("|")) << "control: an empty rack at first";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.arguments = { editFile.getFullPathName() };
    auto run = std::make_unique<fervaline_test::EndToEndRunner> (options);
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run->getAppDataFolder(), "knownPluginList", knownPluginsText (gain)));

    juce::String mainWindow;
    juce::Rectangle<int> window;

    auto startAndShow = [&]
    {
        if (! run->start().wasOk())
            return false;

        mainWindow = run->waitForWindow ("Fervaline");

        if (mainWindow.isEmpty() || ! fervaline_test::pumpUntil ([&] { window = run->getWindowGeometry (mainWindow); return ! window.isEmpty(); }, 20000))
            return false;

        window = run->setWindowSize (mainWindow, 1200, 800);

        // The LFO button's light body shows once the Edit is on screen.
        return ! window.isEmpty() && fervaline_test::pumpUntil ([&]
        {
            auto rgb = juce::StringArray::fromTokens (run->readPixel (window.getPosition() + juce::Point<int> (1092, 42)).removeCharacters ("()"), ",", {});
            return rgb.size() == 3 && rgb[0].getIntValue() > 60;
        }, 30000);
    };

    ASSERT_TRUE (startAndShow()) << run->getProgramOutput();

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto shot = [&] (const juce::String& name) { return " (screenshot " + run->takeScreenshot ("rackcanvas-" + name).getFullPathName() + ")"; };
    const juce::Point<int> gainBlock (1086, 150), rackBlock (1086, 270);

    auto openRackWindow = [&]
    {
        juce::String rackWindow;
        fervaline_test::pumpUntil ([&]
        {
            run->xdotool ({ "mousemove", juce::String (at (rackBlock).x), juce::String (at (rackBlock).y), "click", "--repeat", "2", "1" });
            rackWindow = run->waitForWindow (rackName, 15000);
            return rackWindow.isNotEmpty();
        }, 45000);
        return rackWindow;
    };

    EXPECT_TRUE (run->waitForWindow (rackName, 500).isEmpty()) << "control: no rack window before the double click";
    auto rackWindow = openRackWindow();
    ASSERT_TRUE (rackWindow.isNotEmpty()) << "the rack block's double click opened no window" << shot ("no-window");
    const auto rackArea = run->waitForWindowGeometry (rackWindow);
    ASSERT_FALSE (rackArea.isEmpty());
    run->takeScreenshot ("rackcanvas-1-empty");

    // Onto the canvas (the upper middle of the window, clear of any panel beside or below it),
    // the pointer moved in steps as a hand would.
    const auto drop = rackArea.getPosition() + juce::Point<int> (rackArea.getWidth() / 2, rackArea.getHeight() * 3 / 10);
    const auto from = at (gainBlock);
    juce::StringArray drag { "mousemove", juce::String (from.x), juce::String (from.y), "mousedown", "1" };

    for (int i = 1; i <= 12; ++i)
    {
        const auto p = from + (drop - from) * i / 12;
        drag.addArray ({ "sleep", "0.1", "mousemove", juce::String (p.x), juce::String (p.y) });
    }

    drag.addArray ({ "sleep", "0.3", "mouseup", "1" });
    run->xdotool (drag);

    const auto question = run->waitForWindow ("Add filter to rack", 20000);
    ASSERT_TRUE (question.isNotEmpty()) << "no auto-connect question" << shot ("no-question") << run->describeProgramWindows();
    run->takeScreenshot ("rackcanvas-2-question");
    run->xdotool ({ "windowfocus", "--sync", question });
    run->xdotool ({ "key", "--window", question, "Return" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run->waitForWindow ("Add filter to rack", 200).isEmpty(); }, 10000))
        << "the question stayed open";
    run->takeScreenshot ("rackcanvas-3-wired");

    // Ctrl+S in the main window until the file holds the gain in the rack.
    auto saveUntil = [&] (const std::function<bool (const juce::String&)>& done)
    {
        juce::String saved;
        fervaline_test::pumpUntil ([&]
        {
            run->xdotool ({ "windowfocus", "--sync", mainWindow });
            run->xdotool ({ "key", "--window", mainWindow, "ctrl+s" });
            return fervaline_test::pumpUntil ([&] { saved = readSavedRack (editFile); return done (saved); }, 3000);
        }, 20000);
        return saved;
    };

    const auto saved = saveUntil ([] (const juce::String& s) { return s.startsWith ("vst |"); });
    ASSERT_TRUE (saved.startsWith ("vst |")) << saved << shot ("not-saved");

    // Wired through: the rack's inputs into the gain, the gain into the rack's outputs.
    const auto wires = juce::StringArray::fromTokens (saved.fromFirstOccurrenceOf ("|", false, false).trim(), " ", {});
    EXPECT_TRUE (wires.contains ("R.1>P.1") && wires.contains ("P.1>R.1") && wires.contains ("P.2>R.2")) << saved;
    EXPECT_EQ (run->quit(), 0);

    // Reloaded (by a program of a fresh profile, the first one's folder goes with its runner):
    // the rack's window shows the same wires, and a save writes them again.
    run = nullptr;
    run = std::make_unique<fervaline_test::EndToEndRunner> (options);
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run->getAppDataFolder(), "knownPluginList", knownPluginsText (gain)));
    ASSERT_TRUE (startAndShow()) << run->getProgramOutput();
    rackWindow = openRackWindow();
    ASSERT_TRUE (rackWindow.isNotEmpty()) << "the reloaded rack's window did not open" << shot ("no-window-2");
    run->takeScreenshot ("rackcanvas-4-reloaded");
    ASSERT_TRUE (editFile.deleteFile());
    EXPECT_EQ (saveUntil ([] (const juce::String& s) { return s.startsWith ("vst |"); }), saved);
    EXPECT_EQ (run->quit(), 0);
    folder.deleteRecursively();
}

//==============================================================================
// Naming a rack's pin in the real program: the rack window's channel menu (a right click on
// the canvas), "Rename Input Channel", its first pin, "Kick In" typed into the name box; after
// Ctrl+S the saved Edit's rack calls input pin 1 so.
TEST (RackCanvasEndToEnd, AnInputPinRenamedInTheRackWindowIsSaved)
{
    const auto gain = fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain());
    auto folder = juce::File::createTempFile ("rackpins");
    auto editFile = writeRackProject (folder, gain);
    ASSERT_TRUE (editFile.existsAsFile());

    auto inputNames = [&]
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "rack = E.parse(sys.argv[1]).getroot().find('RACKFILTERS').find('RACKFILTER')\n"
                                                 "print('|'.join(i.get('name', '') for i in rack.findall('INPUT')))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    };

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.arguments = { editFile.getFullPathName() };
    fervaline_test::EndToEndRunner run (options);
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "knownPluginList", knownPluginsText (gain)));
    ASSERT_TRUE (run.start().wasOk());

    const auto mainWindow = run.waitForWindow ("Fervaline");
    ASSERT_TRUE (mainWindow.isNotEmpty()) << run.getProgramOutput();
    const auto window = run.setWindowSize (mainWindow, 1200, 800);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        auto rgb = juce::StringArray::fromTokens (run.readPixel (window.getPosition() + juce::Point<int> (1092, 42)).removeCharacters ("()"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > 60;
    }, 30000)) << "the Edit never showed";

    auto shot = [&] (const juce::String& name) { return " (screenshot " + run.takeScreenshot ("rackpins-" + name).getFullPathName() + ")"; };
    const auto rackBlock = window.getPosition() + juce::Point<int> (1086, 270);
    juce::String rackWindow;
    fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "mousemove", juce::String (rackBlock.x), juce::String (rackBlock.y), "click", "--repeat", "2", "1" });
        rackWindow = run.waitForWindow (rackName, 15000);
        return rackWindow.isNotEmpty();
    }, 45000);
    ASSERT_TRUE (rackWindow.isNotEmpty()) << "no rack window" << shot ("no-window");
    const auto rackArea = run.waitForWindowGeometry (rackWindow);
    ASSERT_FALSE (rackArea.isEmpty());

    const auto canvas = rackArea.getPosition() + juce::Point<int> (rackArea.getWidth() / 2, rackArea.getHeight() * 3 / 10);
    ASSERT_TRUE (run.clickUntilMenuOpens ([&]
    {
        run.xdotool ({ "mousemove", juce::String (canvas.x), juce::String (canvas.y), "click", "3" });
    })) << "no channel menu" << shot ("no-menu");

    // The menu opens at the pointer: over its first item, "New Input Channel". One down is
    // "Rename Input Channel", whose submenu starts with input pin 1 (the MIDI pin is not offered).
    run.xdotool ({ "mousemove", juce::String (canvas.x + 30), juce::String (canvas.y + 8) });
    run.xdotool ({ "key", "--delay", "300", "Down", "Right" });
    fervaline_test::pumpUntil ([&] { return run.countOpenMenus() >= 2; }, 10000);
    run.xdotool ({ "key", "Return" });

    const auto nameBox = run.waitForWindow ("Rename Input Channel", 20000);
    ASSERT_TRUE (nameBox.isNotEmpty()) << "no name box" << shot ("no-box") << run.describeProgramWindows();
    run.takeScreenshot ("rackpins-1-name-box");
    // Into the name field (under the message, across the box), replacing the offered name.
    const auto box = run.waitForWindowGeometry (nameBox);
    ASSERT_FALSE (box.isEmpty());
    const auto field = box.getPosition() + juce::Point<int> (box.getWidth() / 2, box.getHeight() * 63 / 100);
    run.xdotool ({ "mousemove", juce::String (field.x), juce::String (field.y), "click", "1" });
    run.xdotool ({ "key", "--delay", "100", "ctrl+a" });
    run.xdotool ({ "type", "--delay", "80", "Kick In" });
    run.xdotool ({ "key", "Return" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.waitForWindow ("Rename Input Channel", 200).isEmpty(); }, 10000))
        << "the name box stayed open" << shot ("box-stayed");

    juce::String saved;
    fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "windowfocus", "--sync", mainWindow });
        run.xdotool ({ "key", "--window", mainWindow, "ctrl+s" });
        return fervaline_test::pumpUntil ([&] { saved = inputNames(); return saved.contains ("Kick In"); }, 3000);
    }, 20000);
    run.takeScreenshot ("rackpins-2-saved");

    const auto names = juce::StringArray::fromTokens (saved, "|", {});
    ASSERT_GE (names.size(), 2) << saved;
    EXPECT_EQ (names[1], "Kick In") << saved << shot ("not-saved");
    EXPECT_NE (names[0], "Kick In") << "the MIDI pin keeps its name";
    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
