#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project "Samples" whose one Edit has the track "Keys" with a sampler holding one sox-made
        sine over keys 48-72; the Edit's file. */
    juce::File writeSamplerProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto wav = folder.getChildFile ("sine.wav");

        if (! fervaline_test::runSox ({ "-n", "-r", "48000", "-c", "1", "-b", "16", wav.getFullPathName(),
                                        "synth", "2", "sine", "440" }))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Samples.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Samples");
        auto item = project->createNewItem (wav, "wave", "sine", {}, 5, false);

        if (item == nullptr)
            return {};

        auto editFile = folder.getChildFile ("Samples.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Keys\" mediaId=\"1234/1\" height=\"60\">"
                                        "<FILTER type=\"sampler\"><SOUND name=\"sine\" mediaId=\"" + item->getID().toString()
                                        + "\" startTime=\"0\" length=\"0\" keyNote=\"60\" minNote=\"48\" maxNote=\"72\""
                                          " gainDb=\"0\" pan=\"0\"/></FILTER></TRACK></EDIT>"))
            return {};

        if (project->createNewItem (editFile, "edit", "Samples", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }
}

//==============================================================================
// The sampler's block selected in its track shows the sampler editor in the Edit tab's pane.
TEST (SamplerEditorEndToEnd, ASamplerBlockSelectedInATrackShowsItsEditor)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto folder = juce::File::createTempFile ("samples");
    auto editFile = writeSamplerProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    options.arguments = { editFile.getFullPathName() };
    fervaline_test::EndToEndRunner run (options);

    ASSERT_TRUE (run.start().wasOk());
    auto id = run.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << run.getProgramOutput();
    window = run.setWindowSize (id, 1200, 800);
    ASSERT_FALSE (window.isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    // Places in the 1200 x 800 window: the sampler's block in the track's plug-in area, and a
    // white key of the editor's keyboard in the pane (empty until something is selected).
    const juce::Point<int> samplerBlock (1090, 122), whiteKey (700, 725);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (whiteKey)).isNotEmpty(); }, 30000));
    run.takeScreenshot ("sampler-1-opened");

    // A loaded server may drop a click: it is given again until the pane shows the editor.
    const auto empty = run.readPixel (at (whiteKey));
    const auto selected = fervaline_test::pumpUntil ([&]
    {
        run.clickAt (at (samplerBlock));
        return fervaline_test::pumpUntil ([&] { return run.readPixel (at (whiteKey)) != empty; }, 3000);
    }, 30000);
    run.takeScreenshot ("sampler-2-selected");
    ASSERT_TRUE (selected) << "the pane does not show the sampler editor";

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
