#include "support/fervaline_TestSupport.h"
#include "../../support/EndToEndRunner.h"
#include "../../support/ExampleProject.h"
#include "../../support/LanePixels.h"

namespace
{
    using namespace fervaline_test;

    /** The effect types of the example Edit's first clip in the saved file, in chain order. */
    juce::String savedEffectsOfFirstClip (const juce::File& editFile)
    {
        juce::StringArray types;

        if (auto xml = juce::parseXML (editFile))
            if (auto* track = xml->getChildByName ("TRACK"))
                if (auto* clip = track->getChildByName ("CLIP"))
                    if (auto* effects = clip->getChildByName ("EFFECTS"))
                        for (auto* e : effects->getChildWithTagNameIterator ("EFFECT"))
                            types.add (e->getStringAttribute ("type"));

        return types.joinIntoString (",");
    }

    /** The sounding example, its first track tall and the view zoomed so that the first clip's
        bar has room for its clip-effects button. */
    bool prepare (const juce::File& editFile)
    {
        if (! addToneToExampleProject (editFile) || ! makeFirstTrackTall (editFile))
            return false;

        auto text = editFile.loadFileAsString();
        return editFile.replaceWithText (text.replaceFirstOccurrenceOf ("<EDIT>", "<EDIT><VIEWSTATE viewleft=\"0\" viewright=\"8\"/>"));
    }

    /** True when a file of the name pattern anywhere below the folders, written after the time,
        matches. Every such file is looked at, not the newest alone: file times have whole
        seconds here, and two renders of one second leave the newest undecided. */
    bool anyFileMatches (const juce::Array<juce::File>& folders, const juce::String& pattern, juce::Time after,
                         const std::function<bool (const juce::File&)>& matches)
    {
        for (auto& folder : folders)
            for (auto& f : folder.findChildFiles (juce::File::findFiles, true, pattern))
                if (f.getLastModificationTime() > after && matches (f))
                    return true;

        return false;
    }

    /** The largest sample of a minus b, in 16-bit steps, as sox measures it. */
    double differenceInSteps (const juce::File& a, const juce::File& b)
    {
        int code = 0;
        auto out = runProgram ({ "sox", "-m", a.getFullPathName(), "-v", "-1", b.getFullPathName(), "-n", "stats" }, code);

        for (auto& l : juce::StringArray::fromLines (out))
            if (l.startsWith ("Max level"))
                return l.fromFirstOccurrenceOf ("Max level", false, false).trim().getDoubleValue() * 32768.0;

        return 1.0e9;
    }
}

//==============================================================================
// The main road of clip effects: a selected clip's effects button opens the clip-effects menu,
// whose "Add effect" list puts "Phase Invert" on the clip; the clip renders it (the render is the
// tone upside down) and the saved Edit holds the effect. A second pick adds "Normalise" after it,
// and the render then is the tone inverted and brought up to full scale.
TEST (ClipEffectsEndToEnd, EffectsAddedFromTheClipMenuAreRenderedAndSaved)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    EndToEndRunner::Options options;
    options.ownDisplay = true;
    EndToEndRunner run (options);
    juce::File editFile;
    const auto window = startOnTheExampleProject (run, editFile, prepare);
    ASSERT_FALSE (window.isEmpty()) << "the program did not start";
    const auto failure = openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;
    ASSERT_EQ (savedEffectsOfFirstClip (editFile), "");

    const auto tone = editFile.getParentDirectory().getChildFile ("tone.wav");
    // The Edit's temporary folder lies in the program's app-data folder.
    const juce::Array<juce::File> renderFolders { run.getAppDataFolder().getChildFile ("Fervaline 4").getChildFile ("Temporary") };
    const auto started = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1);

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto clickAt = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    const auto clip = findFirstClip (run, window);
    ASSERT_FALSE (clip.isEmpty()) << "no clip shows in the lanes" << run.takeScreenshot ("clip-effects-0-no-clip").getFullPathName();
    ASSERT_GE (clip.getWidth(), 166) << "the zoomed clip is too narrow for its effects button";

    // The bar's buttons are c wide (a tenth of the clip, at most 13); the effects button sits
    // right of the loop and ... buttons, past the middle.
    const int c = juce::jmin (juce::roundToInt (0.1 * clip.getWidth()), 13);
    const juce::Point<int> effectsButton (clip.getX() + clip.getWidth() / 2 + 7 * c / 4 + 2 + c + c / 2, clip.getY() + 9);

    auto saveUntil = [&] (const juce::String& types)
    {
        return pumpUntil ([&]
        {
            run.xdotool ({ "key", "ctrl+s" });
            return pumpUntil ([&] { return savedEffectsOfFirstClip (editFile) == types; }, 4000);
        }, 30000);
    };

    // Picks the effect that is `upsFromTheEnd` items from the end of the "Add effect" list (the
    // list's first item is highlighted when it opens, Up wraps to its last).
    auto addEffect = [&] (int upsFromTheEnd, const juce::String& expectedTypes)
    {
        ASSERT_TRUE (clickAt ({ clip.getCentreX(), clip.getBottom() - 6 }));

        // Waited for long: a second click while the menu comes lands on it and takes it away.
        ASSERT_TRUE (run.clickUntilMenuOpens ([&] { clickAt (effectsButton); }))
            << "no menu opened" << run.takeScreenshot ("clip-effects-1-no-menu").getFullPathName();

        // "Add effect" is the menu's last item; the picks below go to its list once that shows.
        run.xdotool ({ "key", "Up" });
        run.xdotool ({ "key", "Right" });
        ASSERT_TRUE (pumpUntil ([&] { return run.countOpenMenus() == 2; }, 15000))
            << "no \"Add effect\" list" << run.takeScreenshot ("clip-effects-1-no-list").getFullPathName();

        for (int i = 0; i < upsFromTheEnd; ++i)
            run.xdotool ({ "key", "Up" });

        run.takeScreenshot ("clip-effects-2-menu-" + juce::String (upsFromTheEnd));
        run.xdotool ({ "key", "Return" });
        EXPECT_TRUE (saveUntil (expectedTypes)) << "saved effects: " << savedEffectsOfFirstClip (editFile)
                                                << run.takeScreenshot ("clip-effects-3-not-saved").getFullPathName();
    };

    auto waitForRender = [&] (const std::function<bool (const juce::File&)>& matches)
    {
        return pumpUntil ([&] { return anyFileMatches (renderFolders, "render_*.wav", started, matches); }, 60000);
    };

    addEffect (1, "invert");
    ASSERT_FALSE (HasFatalFailure());

    auto inverted = editFile.getParentDirectory().getChildFile ("inverted.wav");
    ASSERT_TRUE (runSox ({ "-D", tone.getFullPathName(), inverted.getFullPathName(), "vol", "-1" }));
    EXPECT_TRUE (waitForRender ([&] (const juce::File& f) { return differenceInSteps (f, inverted) <= 1.0; }))
        << "no render of the inverted tone" << run.takeScreenshot ("clip-effects-4-no-render").getFullPathName();
    EXPECT_GT (differenceInSteps (tone, inverted), 1000.0);     // the control: inverting shows

    addEffect (3, "invert,normalise");
    ASSERT_FALSE (HasFatalFailure());

    auto normalised = editFile.getParentDirectory().getChildFile ("normalised.wav");
    ASSERT_TRUE (runSox ({ "-D", inverted.getFullPathName(), normalised.getFullPathName(), "gain", "-n", "0" }));
    EXPECT_TRUE (waitForRender ([&] (const juce::File& f) { return differenceInSteps (f, normalised) <= 4.0; }))
        << "no render of the normalised tone" << run.takeScreenshot ("clip-effects-5-no-render").getFullPathName();
    EXPECT_GT (differenceInSteps (inverted, normalised), 1000.0);   // the control: normalising shows

    run.takeScreenshot ("clip-effects-6-done");
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}
