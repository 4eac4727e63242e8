#include "support/fervaline_TestSupport.h"
#include "../ui/support/EndToEndRunner.h"
#include "../ui/support/ExampleProject.h"
#include "projects/PresetFiles.h"

namespace
{
    /** The program's library file: in its own folder inside the app-data root. */
    juce::ValueTree readLibrary (const juce::File& appData)
    {
        juce::String error;
        auto files = appData.findChildFiles (juce::File::findFiles, true, PresetLibrary::libraryFileName);
        return files.isEmpty() ? juce::ValueTree() : PresetLibrary::readTreeFromFile (files.getFirst(), error);
    }

    /** The names of the presets in the library file, as the program last wrote it. */
    juce::StringArray presetNamesIn (const juce::File& appData)
    {
        juce::StringArray names;

        for (auto preset : readLibrary (appData))
            names.add (preset["name"].toString());

        return names;
    }

    juce::ValueTree presetNamed (const juce::File& appData, const juce::String& name)
    {
        return readLibrary (appData).getChildWithProperty ("name", name).createCopy();
    }
}

//==============================================================================
// Presets in and out of the real program: a right-click on the first track's name, "Save
// preset" and "Track plugins", OK in the details box, and the library file holds "Plugins:
// Drums 1" with the track's compressor. That preset, written as a ".fvlnpreset" file and opened
// with a second start of the program (which hands its command line to the running one, as a
// file dropped on the window is handled), comes into the library as well.
TEST (TrackPresetEndToEnd, ATracksPluginsSavedFromItsHeaderAndAPresetFileOpenedInTheProgramReachTheLibrary)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [] (const juce::File& f)
    {
        auto xml = juce::parseXML (f);
        auto* track = xml != nullptr ? xml->getChildByName ("TRACK") : nullptr;

        if (track == nullptr)
            return false;

        auto* filter = track->createNewChildElement ("FILTER");
        filter->setAttribute ("type", "compressor");
        filter->setAttribute ("id", "1/990001");
        return xml->writeTo (f);
    });
    ASSERT_FALSE (window.isEmpty());

    const auto appData = run.getAppDataFolder();
    const juce::String savedName ("Plugins: Drums 1"), handedName ("Handed over");

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;
    EXPECT_FALSE (presetNamesIn (appData).contains (savedName)) << "the control";

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto pixelsOf = [&] (juce::Rectangle<int> area) { return run.readPixels (area + window.getPosition()); };
    auto changesAfter = [&] (juce::Rectangle<int> area, std::function<void()> action)
    {
        const auto before = pixelsOf (area);
        action();
        return fervaline_test::pumpUntil ([&] { return pixelsOf (area) != before; }, 10000);
    };

    // The track menu opens at the pointer; "Save preset" is the third item that takes keys from
    // its end (above "Set image" and the rename item), "Track plugins" the third of its sub-menu.
    const juce::Rectangle<int> menuArea (400, 60, 500, 600);
    const auto name = at ({ 435, 99 });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        return changesAfter (menuArea, [&] { run.xdotool ({ "mousemove", juce::String (name.x), juce::String (name.y), "click", "3" }); });
    }, 20000)) << "the track menu did not open";
    run.takeScreenshot ("trackpreset-1-menu");

    ASSERT_TRUE (changesAfter (menuArea, [&]
    {
        for (auto key : { "Up", "Up", "Up", "Right" })
            run.xdotool ({ "key", key });
    })) << "the preset sub-menu did not open";
    run.takeScreenshot ("trackpreset-2-submenu");

    for (auto key : { "Down", "Down", "Return" })
        run.xdotool ({ "key", key });

    // The details box, its name field holding the proposed name: a click on OK (left of the
    // box's middle, near its foot; with no window manager the box does not take the keys).
    const auto details = run.waitForWindow ("Preset Details", 20000);
    ASSERT_FALSE (details.isEmpty()) << "no details box";
    const auto box = run.waitForWindowGeometry (details);
    ASSERT_FALSE (box.isEmpty());
    run.takeScreenshot ("trackpreset-3-details");
    const auto ok = box.getRelativePoint (0.373f, 0.913f);
    run.xdotool ({ "mousemove", juce::String (ok.x), juce::String (ok.y), "click", "1" });

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return presetNamesIn (appData).contains (savedName); }, 20000))
        << presetNamesIn (appData).joinIntoString (", ");
    auto saved = presetNamed (appData, savedName);
    ASSERT_GE (saved.getNumChildren(), 1);
    EXPECT_EQ (saved.getChild (0)["type"].toString(), "compressor");
    EXPECT_EQ (saved["tags"].toString(), "Plugin");

    // Out as a file, and in again through a second start of the program.
    saved.setProperty ("name", handedName, nullptr);
    const auto file = appData.getSiblingFile ("handed" + juce::String (PresetLibrary::presetFileExtension));
    ASSERT_TRUE (PresetFiles::exportPresetTo (saved, file));
    EXPECT_FALSE (presetNamesIn (appData).contains (handedName)) << "the control";

    int code = -1;
    fervaline_test::runProgram ({ "env", "DISPLAY=" + run.getDisplay(), "FERVALINE_APPDATA=" + appData.getFullPathName(),
                                  fervaline_test::EndToEndRunner::getProgramFile().getFullPathName(), file.getFullPathName() },
                                code, 60000);
    EXPECT_EQ (code, 0) << "the second start did not hand over";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return presetNamesIn (appData).contains (handedName); }, 20000))
        << presetNamesIn (appData).joinIntoString (", ");
    run.takeScreenshot ("trackpreset-4-imported");

    EXPECT_EQ (run.quit(), 0);
}
