/*
 * Drives the sampler's property panel editor without a real window on screen: a fixture builds a
 * listed project, an Edit with two samplers on one track and the first sampler's editor, and the
 * tests act on it through mouse, key, button and drop calls. A test calls open() before it touches
 * the editor or the sampler, because open() makes both from XML. Expectations are read back from
 * the sampler's stored sounds, the keyboard's lit keys, painted pixels, or the bubbles and file
 * choosers the fake services recorded. Results that arrive through the message loop are polled
 * with pumpUntil, so a plain check straight after a click may come too early.
 */
#include "../PixelProbe.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/SamplerComponent.h"
#include "ui/propertypanels/SamplerFilterSelectableClass.h"
#include "ui/propertypanels/SamplerImport.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_FileDragList.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** A listed project with sox-made files, an Edit of that project with two samplers on a track,
    and the first sampler's editor at 800 x 280 inside a stand-in window. */
class SamplerEditorTest  : public WindowTest
{
protected:
    // The base set-up runs first because appDataFolder is used here. The colour scheme and the
    // panel classes are then put in place before a test builds an editor or asks for the sampler's
    // panel.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);

        auto f = appDataFolder.getChildFile ("Smp").getChildFile ("Smp.fervaline");
        f.getParentDirectory().createDirectory();
        {
            // The project is created and saved in a block of its own, so this pointer is gone
            // before the project manager is asked to add the file. The tests then work with the
            // manager's project and not with a second object for the same file.
            Project::Ptr p = new Project (f);
            p->createNewProjectId();
            p->setProjectProperty ("name", "Smp");
            p->save();
        }
        auto* pm = ProjectManager::getInstance();
        project = pm->addProjectToFolder (f, true, -1, pm->getActiveProjectsFolder());
        // A fatal check in SetUp keeps the test body from running, so the tests can use project
        // without a null check of their own.
        ASSERT_NE (project, nullptr);
    }

    // Order matters here: the editor goes before the Edit whose sampler it shows, and the project
    // is saved and released after both. The audio file cache is emptied once the fixture has let
    // go of them, and the base class is torn down last.
    void TearDown() override
    {
        editor = nullptr;
        edit = nullptr;

        if (project != nullptr)
            project->save();

        project = nullptr;
        AudioFileManager::getInstance().clearFiles();
        WindowTest::TearDown();
    }

    // Writes a mono 16-bit 440 Hz WAV at 48 kHz into the project's folder and returns it. A
    // failing sox marks the test as failed but does not stop it, since a function that returns a
    // value can't use the fatal checks.
    juce::File makeSine (const juce::String& name, double seconds = 1.0)
    {
        auto f = project->getDirectory().getChildFile (name + ".wav");
        EXPECT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "1", "-b", "16", f.getFullPathName(),
                               "synth", juce::String (seconds), "sine", "440" }));
        return f;
    }

    /** Sounds as SOUND elements: (name, min, max, root), no media unless given. */
    struct Sound { const char* name; int minNote, maxNote, root; juce::String media = {}; };

    /** The Edit belongs to the listed project unless told otherwise. */
    SamplerFilter& open (const std::vector<Sound>& sounds, bool inProject = true)
    {
        // Start, length, gain and pan are written as 0 for every sound, so a test that needs an
        // excerpt sets it afterwards with setSoundExcerpt. With no media given, mediaId is empty
        // and the sound has no file.
        juce::String xml;

        for (auto& s : sounds)
            xml << "<SOUND name=\"" << s.name << "\" mediaId=\"" << s.media << "\" startTime=\"0\" length=\"0\" keyNote=\""
                << s.root << "\" minNote=\"" << s.minNote << "\" maxNote=\"" << s.maxNote << "\" gainDb=\"0\" pan=\"0\"/>";

        // The first sampler holds the given sounds and the second stays empty, which lets a test
        // see that an action on one leaves the other alone. The project id decides whether a file
        // can be turned into an item of the listed project; passing false for inProject gives the
        // Edit a number that no listed project has.
        auto& e = openEditFromXml ("<EDIT><TRACK name=\"A\" mediaId=\"1234/A\"><FILTER type=\"sampler\">" + xml
                                   + "</FILTER><FILTER type=\"sampler\"/></TRACK></EDIT>",
                                   inProject ? project->getProjectId() : projectNumber);
        services.setActiveEdit (&e);
        auto filters = collectAudioTracks (e)[0]->getPluginList().getFilters();
        sampler = dynamic_cast<SamplerFilter*> (filters[0]);
        other = dynamic_cast<SamplerFilter*> (filters[1]);

        // An exception is used because this function returns a reference, so a fatal check, which
        // returns void, can't stand here.
        if (sampler == nullptr || other == nullptr)
            throw std::runtime_error ("no samplers");

        // The size is part of what the tests rely on: pixel places are worked out from the
        // laid-out children, and an editor without bounds would give them zero widths.
        window.setBounds (0, 0, 900, 400);
        editor = std::make_unique<SamplerComponent> (SelectableList { sampler });
        window.addAndMakeVisible (*editor);
        editor->setBounds (0, 0, 800, 280);
        return *sampler;
    }

    /** A point over a key of the keyboard, in the keyboard's coordinates (lower half). */
    juce::Point<float> overKey (int note)
    {
        // At 0.8 of the height the point is in the half where getNoteAt finds white keys. Tests
        // that press, drag over or drop on the keyboard itself therefore pass white notes such as
        // 48, 60 or 72.
        auto& k = editor->getKeyboard();
        return { k.getNoteCentreX (note), k.getHeight() * 0.8f };
    }

    // Puts the three stored note numbers into one string, such as "48-60 root 55", so that one
    // comparison checks both ends and the root together.
    juce::String rangeOf (int i) const
    {
        return juce::String (sampler->getMinKey (i)) + "-" + juce::String (sampler->getMaxKey (i)) + " root "
                 + juce::String (sampler->getKeyNote (i));
    }

    SelectableClass::Registrations registrations;
    Project::Ptr project;
    juce::Component window;
    std::unique_ptr<SamplerComponent> editor;
    // Both pointers are borrowed from the track's plug-in list and are set by open(). They are
    // null before it and must not be used once TearDown has let go of the Edit.
    SamplerFilter* sampler = nullptr;
    SamplerFilter* other = nullptr;
};

//==============================================================================
TEST_F (SamplerEditorTest, OneSamplerShowsItsEditorAndTwoShowTheSharedRows)
{
    open ({});
    auto* panelClass = dynamic_cast<SamplerFilterSelectableClass*> (SelectableClass::findClassFor (sampler));
    ASSERT_NE (panelClass, nullptr) << "the sampler must have its own panel";

    // Turns a property set into strings of id and grid place, such as "Delete@25,7", so a row that
    // is present but laid out elsewhere fails as well.
    auto keysOf = [] (const PropertyCompSet& set)
    {
        juce::StringArray keys;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            keys.add (row->getPropertyId().getText() + "@" + juce::String (row->gridX) + "," + juce::String (row->gridY));
        }

        return keys;
    };

    // One sampler gives four rows, with the editor itself as the row at 0,0. The total is checked
    // besides the named rows, so an extra row is noticed too.
    const auto one = keysOf (panelClass->createPropertySet ({ sampler }));
    EXPECT_EQ (one.size(), 4) << one.joinIntoString (" ");
    EXPECT_TRUE (one.contains ("Fervaline Sampler@0,0")) << one.joinIntoString (" ");
    EXPECT_TRUE (one.contains ("Delete@25,7")) << one.joinIntoString (" ");
    EXPECT_TRUE (one.contains ("Enabled@18,7")) << one.joinIntoString (" ");

    // With two samplers the editor row is gone and Delete sits at column 24 instead of 25, which
    // shows that a different layout was used and not just the same one with a row removed.
    const auto two = keysOf (panelClass->createPropertySet ({ sampler, other }));
    EXPECT_FALSE (two.contains ("Fervaline Sampler@0,0")) << "no editor for two";
    EXPECT_TRUE (two.contains ("Delete@24,7")) << two.joinIntoString (" ");
}

TEST_F (SamplerEditorTest, TheKeyUnderAPointFollowsTheBlackAndWhiteZones)
{
    open ({});
    auto& k = editor->getKeyboard();
    const auto w = (float) k.getWidth(), h = (float) k.getHeight();
    // The keyboard gives each of the 128 notes an equal share of its width, so an octave is 12/128
    // of it. At a width of 640 that is 60 pixels.
    const auto octave = w * 12.0f / 128.0f;

    struct Case { const char* name; float x, y; int note; };
    // In the lower half an octave is cut into seven white keys, in the upper half into five black
    // ones, and the points are the middles of those parts. With a 60 pixel octave, x = 6 in the
    // upper half is the first fifth, note 1. The fourth white key of octave 5 is 5 * 12 + 5 = 65.
    // At the right edge, counting by fifths would reach 10 * 12 + 8 = 128, one past the top note,
    // so 127 is expected.
    const Case cases[] =
    {
        { "lower half, first seventh",          octave / 14.0f,             h * 0.75f,  0 },
        { "upper half, first fifth",            octave / 10.0f,             h * 0.25f,  1 },
        { "lower half, last seventh",           octave * 13.0f / 14.0f,     h * 0.75f,  11 },
        { "upper half, last fifth",             octave * 9.0f / 10.0f,      h * 0.25f,  10 },
        { "fifth octave, fourth white key",     octave * (5.0f + 3.5f / 7), h * 0.75f,  65 },
        { "right edge, upper half",             w - 1.0f,                   h * 0.25f,  127 },
        { "outside the keyboard",               w + 5.0f,                   h * 0.75f,  -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cast drops the fraction of a pixel, which does no harm because the points lie inside
        // their zones and not on a border.
        EXPECT_EQ (k.getNoteAt ({ (int) c.x, (int) c.y }), c.note);
    }
}

TEST_F (SamplerEditorTest, AClickOnAKeyPlaysItAndTheReleaseStopsIt)
{
    const auto file = makeSine ("sine");
    auto item = project->createNewItem (file, "wave", "sine", {}, 5, false);
    ASSERT_NE (item, nullptr);
    open ({ { "sine", 0, 127, 60, item->getID().toString() } });
    // The sound is loaded while messages are pumped, so the press must wait for it: the count of
    // playing notes below is read at once, with no polling.
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumLoadedSounds() == 1; }, 10000));

    auto& k = editor->getKeyboard();
    MouseDriver mouse (k, &services);
    EXPECT_EQ (sampler->getNumPlayingNotes(), 0);

    mouse.down (overKey (60));
    EXPECT_EQ (k.getPlayedKey(), 60);
    EXPECT_TRUE (k.getShownKeys()[60]);
    EXPECT_EQ (sampler->getNumPlayingNotes(), 1) << "the held key sounds";

    // Dragging on to another key moves the played key with the mouse: 60 is no longer lit and 62
    // is, without a release in between.
    mouse.drag (overKey (62));
    EXPECT_EQ (k.getPlayedKey(), 62);
    EXPECT_FALSE (k.getShownKeys()[60]);
    EXPECT_TRUE (k.getShownKeys()[62]);

    mouse.up (overKey (62));
    // After the release -1 stands for no played key, and the highlight is cleared along with it.
    EXPECT_EQ (k.getPlayedKey(), -1);
    EXPECT_TRUE (k.getShownKeys().isZero());
}

TEST_F (SamplerEditorTest, HeldKeysArePaintedInTheHeldColour)
{
    open ({});
    auto& k = editor->getKeyboard();
    k.heldKeyColour = juce::Colours::red;    // a colour no unheld key has
    juce::BigInteger keys;
    keys.setBit (60);       // white
    keys.setBit (61);       // black
    k.setShownKeys (keys);

    const auto probe = PixelProbe::ofComponent (k);
    const auto y = juce::roundToInt (k.getHeight() * 0.8f);
    // The two heights separate the key colours: 0.8 is below the black keys, so it meets a white
    // key, while 0.3 crosses the black ones.
    const auto blackY = juce::roundToInt (k.getHeight() * 0.3f);
    // The left edge of note 61's 1/128 share, moved one pixel inward. At a width of 640 that is
    // 305 + 1 = 306.
    const auto blackX = juce::roundToInt (61.0f * k.getWidth() / 128.0f) + 1;

    EXPECT_TRUE (probe.hasColourAt ((int) k.getNoteCentreX (60), y, juce::Colours::red)) << "held white key";
    EXPECT_TRUE (probe.hasColourAt (blackX, blackY, juce::Colours::red, 40)) << "held black key";
    EXPECT_FALSE (probe.hasColourAt ((int) k.getNoteCentreX (64), y, juce::Colours::red)) << "unheld white key";
    // The control for the black keys: note 63 is not held, so the same kind of place must still be
    // black and not red.
    EXPECT_TRUE (probe.hasColourAt (juce::roundToInt (63.0f * k.getWidth() / 128.0f) + 1, blackY, juce::Colours::black))
        << "unheld black key";
}

TEST_F (SamplerEditorTest, DraggingARangeEndPastTheOtherKeepsTheEndsInOrder)
{
    open ({ { "a", 48, 60, 55 } });
    editor->refresh();
    ASSERT_EQ (editor->getSelectedSound(), 0);

    auto& marker = editor->getRangeMarker();
    ASSERT_FALSE (marker.getBounds().isEmpty());
    auto& k = editor->getKeyboard();
    // Takes the x of a key from the keyboard into the marker's own coordinates and replaces y with
    // 2, near the marker's top. The drag is thus judged by x although the mouse stays off the
    // keys.
    auto inMarker = [&] (int note) { return marker.getLocalPoint (&k, overKey (note)).withY (2.0f); };

    struct Case { const char* name; int grabbedEnd, dragTo; const char* expected; };
    // The cases build on each other, since the redo at the end of a pass keeps its result: 48-60
    // becomes 50-60, then 60-70, then 40-60. In the second case the left end goes from 50 to 70,
    // past 60, so 60 becomes the lower end and 70 the upper one. The root stays 55 even when the
    // range no longer contains it.
    const Case cases[] =
    {
        { "left end inward",                48, 50, "50-60 root 55" },
        { "left end past the right one",    50, 70, "60-70 root 55" },
        { "right end past the left one",    70, 40, "40-60 root 55" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The markers are laid out from the stored range, so they must be brought up to date
        // before the next end is grabbed at its new place.
        editor->refresh();
        // Starts a fresh undo step, so that the drag is not joined to the changes made before it.
        edit->getUndoManager().beginNewTransaction();
        const auto before = rangeOf (0);

        MouseDriver mouse (marker, &services);
        const auto from = inMarker (c.grabbedEnd);
        mouse.down (from);
        mouse.drag (inMarker (c.dragTo));
        // The highlight is read while the button is still down, because the release clears it.
        EXPECT_EQ (k.getShownKeys().getHighestBit(), c.dragTo) << "the keyboard shows the key under the drag";
        mouse.up (inMarker (c.dragTo));

        EXPECT_EQ (rangeOf (0), c.expected);
        EXPECT_LE (sampler->getMinKey (0), sampler->getMaxKey (0));
        EXPECT_TRUE (k.getShownKeys().isZero());

        edit->getUndoManager().beginNewTransaction();
        // A single undo has to restore the range from before the drag, which holds only if the
        // whole drag went into one undo step.
        edit->getUndoManager().undo();
        EXPECT_EQ (rangeOf (0), before) << "undone";
        edit->getUndoManager().redo();
    }
}

TEST_F (SamplerEditorTest, DraggingTheRootMarkerMovesTheRoot)
{
    open ({ { "a", 48, 60, 55 } });
    editor->refresh();
    auto& root = editor->getRootMarker();
    ASSERT_FALSE (root.getBounds().isEmpty());
    // The marker gives its x in the editor's coordinates while the key's centre is relative to the
    // keyboard, so the keyboard's own x is added. Two pixels are allowed for rounding.
    EXPECT_NEAR (root.getRootX(), editor->getKeyboard().getX() + editor->getKeyboard().getNoteCentreX (55), 2.0);

    auto& k = editor->getKeyboard();
    MouseDriver mouse (root, &services);
    mouse.down (root.getLocalBounds().getCentre().toFloat());
    // Note 58 is a black key (58 mod 12 is 10) although overKey gives a point in the lower half,
    // where getNoteAt finds white keys. A root drag therefore has to take its note from x alone to
    // arrive at 58.
    mouse.drag (root.getLocalPoint (&k, overKey (58)));
    mouse.up (root.getLocalPoint (&k, overKey (58)));
    EXPECT_EQ (rangeOf (0), "48-60 root 58");
}

// Checks the drag arithmetic by itself, without a component or a mouse, so widths and positions
// that a real drag seldom gives can be tried as well.
TEST_F (SamplerEditorTest, AWaveformDragKeepsTheMomentUnderTheMouseAndNeverAnEmptyExcerpt)
{
    struct Case { const char* name; bool left; int width, x0, x; double start0, length0, start, length; };
    // A right end drag scales the length by x0 / x: 2.0 * 200 / 400 = 1.0, and 2.0 * 200 / 100 =
    // 4.0. A left end drag keeps the end at 1.0 + 2.0 = 3.0 and scales by the distances to the
    // right edge: from 300 to 100 the length is 2.0 * 200 / 400 = 1.0, so the start is 2.0. From 0
    // to 400 it would be 10.0 with a start of -7.0, so the start becomes 0 and the length 3.0.
    // Where the divisor would be zero or negative, the old excerpt is kept.
    const Case cases[] =
    {
        { "right end 200 to 400 halves the length",  false, 500, 200, 400, 1.0, 2.0, 1.0, 1.0 },
        { "right end 200 to 100 doubles it",         false, 500, 200, 100, 1.0, 2.0, 1.0, 4.0 },
        { "left end inward takes in more",           true,  500, 100, 300, 1.0, 2.0, -1.0, 0.0 },
        { "left end: the start clamps to 0",         true,  500, 0,   400, 1.0, 2.0, 0.0, 3.0 },
        { "left end 300 to 100 takes in less",       true,  500, 300, 100, 1.0, 2.0, 2.0, 1.0 },
        { "right end at x = 0 keeps the excerpt",    false, 500, 200, 0,   1.0, 2.0, 1.0, 2.0 },
        { "right end left of the edge",              false, 500, 200, -50, 1.0, 2.0, 1.0, 2.0 },
        { "left end at the right edge",              true,  500, 100, 500, 1.0, 2.0, 1.0, 2.0 },
        { "left end beyond the right edge",          true,  500, 100, 650, 1.0, 2.0, 1.0, 2.0 },
        { "a zero-width component",                  true,  0,   0,   0,   1.0, 2.0, 1.0, 2.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto e = SamplerWaveformComp::getDraggedExcerpt (c.left, c.width, c.x0, c.x, c.start0, c.length0);

        // A negative expected start marks a case without exact numbers in the table. It still has
        // to pass the general checks below, and its values are looked at after the loop.
        if (c.start >= 0.0)
        {
            EXPECT_NEAR (e.start, c.start, 1.0e-9);
            EXPECT_NEAR (e.length, c.length, 1.0e-9);
        }

        EXPECT_GE (e.start, 0.0);
        EXPECT_GT (e.length, 0.0);
        // Dividing by a zero width or distance would give an infinite or undefined length, which
        // the check for a positive length would not fully catch.
        EXPECT_TRUE (std::isfinite (e.length));
    }

    // Left end dragged in: the end stays, the start moves back (more of the file).
    const auto e = SamplerWaveformComp::getDraggedExcerpt (true, 500, 100, 300, 1.0, 2.0);
    // Scaling gives 2.0 * 400 / 200 = 4.0 and a start of -1.0, which is held at 0. The end is
    // still 3.0, so the length comes to 3.0.
    EXPECT_NEAR (e.start + e.length, 3.0, 1.0e-9);
    EXPECT_GT (e.length, 2.0);
}

TEST_F (SamplerEditorTest, ARightEndDragThroughTheMouseStoresTheExcerptWithUndo)
{
    const auto file = makeSine ("long", 4.0);
    auto item = project->createNewItem (file, "wave", "long", {}, 5, false);
    ASSERT_NE (item, nullptr);
    open ({ { "long", 0, 127, 60, item->getID().toString() } });
    // The excerpt is set before the new undo step below begins, so undoing the drag comes back to
    // this length and not to the one in the XML.
    sampler->setSoundExcerpt (0, 1.0, 2.0);
    // A hash of 0 means that the sound has no file yet. The editor is refreshed after the file is
    // found, so that the waveform has something to show.
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getSoundFile (0).getHash() != 0; }, 10000));
    editor->refresh();

    auto& w = editor->getWaveform();
    ASSERT_EQ (w.getSound(), 0);
    EXPECT_TRUE (w.hasThumbnail());
    EXPECT_FALSE (w.getFindFileButton().isVisible());

    edit->getUndoManager().beginNewTransaction();
    MouseDriver mouse (w, &services);
    // A press at 0.8 of the width takes hold of the right end, so the start has to stay at 1.0
    // throughout the drag.
    const float x0 = w.getWidth() * 0.8f;
    mouse.move ({ x0, 5.0f });
    mouse.down ({ x0, 5.0f });
    mouse.drag ({ x0 / 2.0f, 5.0f });
    mouse.up ({ x0 / 2.0f, 5.0f });

    EXPECT_NEAR (sampler->getSoundStartTime (0), 1.0, 1.0e-9);
    // Halving x from 0.8 to 0.4 of the width doubles the length from 2.0 to 4.0. The excerpt then
    // ends at 5.0 s in a file of 4 s, and this length is stored as it is. The tolerance leaves
    // room for whole-pixel mouse positions.
    EXPECT_NEAR (sampler->getSoundLength (0), 4.0, 0.05);

    edit->getUndoManager().beginNewTransaction();
    edit->getUndoManager().undo();
    EXPECT_NEAR (sampler->getSoundLength (0), 2.0, 1.0e-9);
}

TEST_F (SamplerEditorTest, ASoundWithoutItsFileOffersToFindIt)
{
    // The media id is well formed but belongs to no item of the project, so the sound exists
    // without a file.
    open ({ { "lost", 0, 127, 60, "1234/999" } });
    editor->refresh();
    auto& w = editor->getWaveform();
    EXPECT_FALSE (w.hasThumbnail());
    EXPECT_TRUE (w.getFindFileButton().isVisible());

    const auto missing = project->getDirectory().getChildFile ("nothing.wav");
    // Relinking tells by its result whether the file was taken. A refused file must leave the
    // sound as it was, still with a hash of 0.
    EXPECT_FALSE (w.relinkToFile (missing)) << "a file that is not readable audio changes nothing";
    EXPECT_EQ (sampler->getSoundFile (0).getHash(), 0);

    EXPECT_TRUE (w.relinkToFile (makeSine ("found")));
    // The sampler takes the new file first and the editor learns of it through the message loop,
    // so the thumbnail is waited for. No refresh is called here on purpose: the editor has to
    // follow by itself.
    EXPECT_TRUE (pumpUntil ([&] { return w.hasThumbnail(); }, 10000)) << "the editor follows the sampler's new file";
    EXPECT_NE (sampler->getSoundFile (0).getHash(), 0);
    EXPECT_FALSE (w.getFindFileButton().isVisible());
}

TEST_F (SamplerEditorTest, TheListSelectsRowZeroAndItsButtonsEditTheSelectedSound)
{
    open ({ { "one", 0, 127, 60 }, { "two", 10, 20, 15 } });
    editor->refresh();
    EXPECT_EQ (editor->getSelectedSound(), 0) << "row 0 selected on refresh";
    EXPECT_TRUE (editor->getRemoveButton().isEnabled());
    EXPECT_TRUE (editor->getVolKnob().isVisible());

    {
        // The selected row is tinted with the glow colour; the other gets only its separator.
        auto& list = editor->getListBox();
        const auto probe = PixelProbe::ofComponent (list);
        const auto x = list.getWidth() - 12;
        // Rows are 16 pixels high, so y = 8 is the middle of row 0 and y = 24 the middle of row 1.
        const auto selected = probe.getPixel (x, 8), unselected = probe.getPixel (x, 16 + 8);
        EXPECT_NE (selected, unselected);
        EXPECT_GT (selected.getFloatAlpha(), 0.3f);
        EXPECT_LT (unselected.getFloatAlpha(), 0.05f) << "the list's background is transparent";
    }

    editor->selectSound (1);
    EXPECT_EQ (editor->getRangeMarker().getLeftEnd() < editor->getRangeMarker().getRightEnd(), true);

    struct Rename { const char* typed; bool ok; const char* stored; };
    // The cases run in order on sound 1. Spaces around the typed name are trimmed, so "  second  "
    // is stored as "second" and three spaces as an empty name. The cancelled case expects the name
    // left by the one before it.
    const Rename renames[] =
    {
        { "  second  ", true,  "second" },
        { "other",      false, "second" },      // Cancel
        { "   ",        true,  "" },            // an empty name is allowed
    };

    for (auto& r : renames)
    {
        SCOPED_TRACE (r.typed);

        // Cancelling is played by queuing no answer for the text dialog.
        if (r.ok)
            services.addTextAnswer (r.typed);

        editor->getRenameButton().triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return sampler->getSoundName (1) == r.stored; }));
        // In the cancelled case the stored name matches before the click has been handled, so the
        // wait above ends at once. These 50 ms give a wrong rename time to show before the name is
        // checked again.
        pumpFor (50);
        EXPECT_EQ (sampler->getSoundName (1), r.stored);
    }

    editor->getIgnoreReleaseButton().triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return sampler->isSoundOpenEnded (1); }));
    // Sound 0 serves as the control: the button must act on the selected row alone.
    EXPECT_FALSE (sampler->isSoundOpenEnded (0));

    editor->getVolKnob().setValue (-3.5f);
    // The knob's value reaches the sampler through the message loop. Comparing floats exactly is
    // fine here because -3.5 has an exact binary form.
    EXPECT_TRUE (pumpUntil ([&] { return sampler->getSoundGainDb (1) == -3.5f; }));
    EXPECT_FLOAT_EQ (sampler->getSoundPan (1), 0.0f) << "the pan stays";
    EXPECT_EQ (editor->getVolKnob().getTextForValue (-3.5f), "-3.5 dB");
    // The volume text carries a sign for zero too, and both knobs show one decimal, so a pan of
    // -0.26 reads "-0.3".
    EXPECT_EQ (editor->getVolKnob().getTextForValue (0.0f), "+0.0 dB");
    EXPECT_EQ (editor->getPanKnob().getTextForValue (-0.26f), "-0.3");

    editor->getListBox().selectRow (0);
    ASSERT_TRUE (pressKey (editor->getListBox(), juce::KeyPress (juce::KeyPress::deleteKey)));
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumSounds() == 1; })) << "Delete removes the selected sound";
    // The remaining sound is the former sound 1, now at index 0. Its name is empty since the last
    // rename, whereas the deleted one was called "one".
    EXPECT_EQ (sampler->getSoundName (0), "");

    sampler->removeSound (0);
    editor->refresh();
    // Without sounds the selection is -1, and the controls that need a sound are disabled or
    // hidden.
    EXPECT_EQ (editor->getSelectedSound(), -1);
    EXPECT_FALSE (editor->getRemoveButton().isEnabled());
    EXPECT_FALSE (editor->getVolKnob().isVisible());
}

TEST_F (SamplerEditorTest, PastedClipSetsBecomeSoundsInOrder)
{
    open ({});

    struct Case { const char* name; juce::StringArray entries; juce::StringArray expected; bool handled; };
    // Expected entries read name, start, length and gain. The gain comes from a clip's first
    // child, and only if that is itself a CLIP: "c" has OTHER first, so the -3 of its second child
    // is not used. Missing attributes count as 0, as do a negative offset and a length of 1e300.
    // Tag names match in either case, as the lower-case set shows.
    const Case cases[] =
    {
        { "two clips in order",
          { "<CLIPSET><CLIP name=\"a\" offset=\"1\" length=\"2\"><CLIP gain=\"-6\"/></CLIP><CLIP name=\"b\"/></CLIPSET>" },
          { "a 1 2 -6", "b 0 0 0" }, true },
        { "a clip whose first child is no clip gets 0 dB",
          { "<clipset><clip name=\"c\"><OTHER gain=\"-6\"/><CLIP gain=\"-3\"/></clip></clipset>" },
          { "c 0 0 0" }, true },
        { "absurd offsets and lengths read as 0",
          { "<CLIPSET><CLIP name=\"d\" offset=\"-5\" length=\"1e300\"/></CLIPSET>" },
          { "d 0 0 0" }, true },
        { "no clip set: not handled",
          { "<TRACKSET/>" }, {}, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The sampler is shared by the cases, so it is emptied first; otherwise the sounds of one
        // case would show up in the next.
        while (sampler->getNumSounds() > 0)
            sampler->removeSound (0);

        juce::OwnedArray<juce::XmlElement> xml;
        juce::Array<const juce::XmlElement*> entries;

        // The owned array keeps the parsed elements alive, while entries merely points at them for
        // the call.
        for (auto& e : c.entries)
            entries.add (xml.add (juce::parseXML (e).release()));

        EXPECT_EQ (SamplerFilterSelectableClass::pasteClipSets (*sampler, entries), c.handled);

        juce::StringArray got;

        // The length is read straight from the sound's state, because the case is about the value
        // that the paste stores there.
        for (int i = 0; i < sampler->getNumSounds(); ++i)
            got.add (sampler->getSoundName (i) + " " + juce::String (sampler->getSoundStartTime (i)) + " "
                     + juce::String ((double) sampler->state.getChild (i)[IDs::length]) + " "
                     + juce::String (sampler->getSoundGainDb (i)));

        EXPECT_EQ (got.joinIntoString (", "), c.expected.joinIntoString (", "));
    }
}

// Goes through the panel's own paste and the clipboard, where the test before it hands the
// elements over directly.
TEST_F (SamplerEditorTest, PastingIntoTheSelectedSamplerReadsTheClipboardsClipSetsInOrder)
{
    open ({});
    auto* panelClass = dynamic_cast<SamplerFilterSelectableClass*> (SelectableClass::findClassFor (sampler));
    ASSERT_NE (panelClass, nullptr);
    auto* clipboard = Clipboard::getInstance();
    // The clipboard is one shared object, so leftovers are removed before the test counts on its
    // being empty. It is cleared at the end as well, to leave nothing for later tests.
    clipboard->clear();
    EXPECT_FALSE (panelClass->pasteClipboard ({ sampler }, nullptr)) << "nothing to paste";

    clipboard->addEntry (*juce::parseXML ("<CLIPSET><CLIP name=\"one\"/></CLIPSET>"));
    // An entry of another kind between two clip sets must be passed over without ending the paste
    // or upsetting the order.
    clipboard->addEntry (*juce::parseXML ("<TRACKSET/>"));
    clipboard->addEntry (*juce::parseXML ("<CLIPSET><CLIP name=\"two\"/><CLIP name=\"three\"/></CLIPSET>"));
    EXPECT_TRUE (panelClass->pasteClipboard ({ sampler }, nullptr));
    ASSERT_EQ (sampler->getNumSounds(), 3);
    EXPECT_EQ (sampler->getSoundName (0) + sampler->getSoundName (1) + sampler->getSoundName (2), "onetwothree");
    EXPECT_EQ (other->getNumSounds(), 0);
    clipboard->clear();
}

TEST_F (SamplerEditorTest, TheSixtyFifthSoundStopsItsSetButNotTheNext)
{
    open ({});

    // Leaves exactly one free place. addSound returns an error text, so an empty one means that
    // the sound was added.
    for (int i = 0; i < SamplerFilter::maxNumSounds - 1; ++i)
        ASSERT_TRUE (sampler->addSound ({}, "x", 0.0, 0.0, 0.0f).isEmpty());

    juce::OwnedArray<juce::XmlElement> xml;
    xml.add (juce::parseXML ("<CLIPSET><CLIP name=\"64th\"/><CLIP name=\"65th\"/><CLIP name=\"66th\"/></CLIPSET>").release());
    xml.add (juce::parseXML ("<CLIPSET><CLIP name=\"next\"/></CLIPSET>").release());
    auto countBubbles = [&]
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == "bubble" ? 1 : 0;

        return n;
    };
    const auto bubblesBefore = countBubbles();

    // The first set fills the last place with "64th", is refused at "65th" and skips "66th". The
    // second set is still tried and refused once, which makes two bubbles. The paste counts as
    // handled even though most of its clips were turned away.
    EXPECT_TRUE (SamplerFilterSelectableClass::pasteClipSets (*sampler, { xml[0], xml[1] }));
    EXPECT_EQ (sampler->getNumSounds(), SamplerFilter::maxNumSounds);
    EXPECT_EQ (sampler->getSoundName (SamplerFilter::maxNumSounds - 1), "64th");
    EXPECT_EQ (countBubbles() - bubblesBefore, 2) << "one refusal for each set: the rest of the first was skipped";
}

// The loop runs from the last path to the first, so first, second, third become the sounds third,
// second, first. In the second import "fifth" is taken, the missing file fails, and "fourth" is
// not reached, which leaves 3 + 1 = 4 sounds.
TEST_F (SamplerEditorTest, DesktopFilesImportFromTheLastAndStopAtTheFirstFailure)
{
    open ({});
    const juce::StringArray three { makeSine ("first").getFullPathName(), makeSine ("second").getFullPathName(),
                                    makeSine ("third").getFullPathName() };
    editor->importFiles (three);
    ASSERT_EQ (sampler->getNumSounds(), 3);
    EXPECT_EQ (sampler->getSoundName (0), "third");
    EXPECT_EQ (sampler->getSoundName (2), "first");
    EXPECT_EQ (editor->getSelectedSound(), 2) << "the last row ends selected";

    const juce::StringArray withMissing { makeSine ("fourth").getFullPathName(),
                                          project->getDirectory().getChildFile ("gone.wav").getFullPathName(),
                                          makeSine ("fifth").getFullPathName() };
    editor->importFiles (withMissing);
    ASSERT_EQ (sampler->getNumSounds(), 4) << "the missing file stops the loop";
    EXPECT_EQ (sampler->getSoundName (3), "fifth");
}

TEST_F (SamplerEditorTest, AFileDraggedOverKeysWithShiftMapsItsSoundOverThem)
{
    open ({});
    const auto file = makeSine ("dropped").getFullPathName();
    auto& k = editor->getKeyboard();
    auto at = [&] (int note) { return overKey (note).toInt(); };

    EXPECT_FALSE (k.isInterestedInFileDrag ({ project->getDirectory().getChildFile ("no.wav").getFullPathName() }))
        << "a file that is not readable audio is refused";
    ASSERT_TRUE (k.isInterestedInFileDrag ({ file }));

    // The current modifiers are global to the program, so they are put back after each simulated
    // Shift; a Shift left down would change what later mouse events mean.
    const auto original = juce::ModifierKeys::currentModifiers;
    k.fileDragMove ({ file }, at (48).x, at (48).y);
    // Written in base 2, a lone bit 48 is a 1 followed by 48 zeros, so this one comparison rules
    // out other lit keys too.
    EXPECT_EQ (k.getShownKeys().toString (2), "1" + juce::String::repeatedString ("0", 48)) << "key 48 alone";

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::shiftModifier;
    // Assigning the global modifiers tells no component about it, so the keyboard is informed by
    // hand. Key 48, which was under the file when Shift went down, becomes the fixed end of the
    // range.
    k.modifierKeysChanged (juce::ModifierKeys::currentModifiers);
    k.fileDragMove ({ file }, at (55).x, at (55).y);
    EXPECT_EQ (k.getShownKeys().findNextSetBit (0), 48);
    EXPECT_EQ (k.getShownKeys().getHighestBit(), 55);
    // Keys 48 to 55 with both ends counted are 8. Together with the lowest and highest bit this
    // shows that there are no gaps.
    EXPECT_EQ (k.getShownKeys().countNumberOfSetBits(), 8);

    k.filesDropped ({ file }, at (55).x, at (55).y);
    juce::ModifierKeys::currentModifiers = original;

    ASSERT_EQ (sampler->getNumSounds(), 1);
    // The middle of 48 and 55 is 51.5, which is cut down to 51.
    EXPECT_EQ (rangeOf (0), "48-55 root 51") << "a file without a root note is rooted in the middle";
    EXPECT_TRUE (k.getShownKeys().isZero()) << "the drag is forgotten";

    // A new drag starts without Shift, so the earlier fixed end at 48 must play no part and a
    // single key is mapped.
    k.fileDragMove ({ file }, at (72).x, at (72).y);
    k.filesDropped ({ file }, at (72).x, at (72).y);
    ASSERT_EQ (sampler->getNumSounds(), 2);
    EXPECT_EQ (rangeOf (1), "72-72 root 72") << "without Shift, the key under the file";

    // A file that names its root note keeps it.
    const auto rooted = project->getDirectory().getChildFile ("rooted.wav");
    {
        juce::StringPairArray metadata;
        metadata.set (juce::WavAudioFormat::acidRootSet, "1");
        metadata.set (juce::WavAudioFormat::acidRootNote, "60");
        juce::WavAudioFormat wav;
        // The writer takes over the released stream. It is destroyed at the end of this block,
        // which completes the WAV header and closes the file before the file is dragged.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (rooted.createOutputStream().release(),
                                                                              48000.0, 1, 16, metadata, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> sine (1, 4800);

        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));

        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (sine, 0, sine.getNumSamples()));
    }

    // The first move is made without Shift again, to set key 48 as the fixed end before the range
    // is stretched to 55.
    k.fileDragMove ({ rooted.getFullPathName() }, at (48).x, at (48).y);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::shiftModifier;
    k.modifierKeysChanged (juce::ModifierKeys::currentModifiers);
    k.fileDragMove ({ rooted.getFullPathName() }, at (55).x, at (55).y);
    k.filesDropped ({ rooted.getFullPathName() }, at (55).x, at (55).y);
    juce::ModifierKeys::currentModifiers = original;

    ASSERT_EQ (sampler->getNumSounds(), 3);
    // Note 60 lies outside 48-55 and is kept all the same: the root from the file is not forced
    // into the range.
    EXPECT_EQ (rangeOf (2), "48-55 root 60") << "the file's own root note";
}

// Unlike the import of desktop files, a drop from the browser keeps the order of the list, and an
// unreadable file in the middle is left out without ending the import. Hence "a" comes first and
// "b" follows two files that are no audio.
TEST_F (SamplerEditorTest, BrowserFilesDroppedOnTheListImportOnlyReadableAudioInOrder)
{
    open ({});
    auto& list = editor->getListBox();
    // Both bad files are named .wav, so they can't be told apart by name; the contents have to be
    // looked at.
    const auto notAudio = project->getDirectory().getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not audio"));
    const auto empty = project->getDirectory().getChildFile ("empty.wav");
    ASSERT_TRUE (empty.create());

    const juce::Array<juce::File> files { makeSine ("a"), notAudio, empty, makeSine ("b") };
    const juce::DragAndDropTarget::SourceDetails details (FileDragList::toVar (files, 0), nullptr, { 10, 10 });
    EXPECT_FALSE (list.isInterestedInDragSource ({ juce::var ("text"), nullptr, { 10, 10 } })) << "no file list, no drop";
    ASSERT_TRUE (list.isInterestedInDragSource (details));

    // While the drag is over the list, its corner glows; the centre stays clear.
    list.itemDragEnter (details);
    EXPECT_TRUE (list.isDragOver());
    {
        const auto probe = PixelProbe::ofComponent (list);
        // The glow is drawn around the border: nearly opaque at the corner, almost clear in the
        // middle, so the rows stay readable during the drag.
        EXPECT_GT (probe.getPixel (1, 1).getAlpha(), 150);
        EXPECT_LT (probe.getPixel (list.getWidth() / 2, list.getHeight() / 2).getAlpha(), 20);
    }

    list.itemDropped (details);
    EXPECT_FALSE (list.isDragOver());
    ASSERT_EQ (sampler->getNumSounds(), 2);
    EXPECT_EQ (sampler->getSoundName (0), "a");
    EXPECT_EQ (sampler->getSoundName (1), "b");
    EXPECT_EQ (PixelProbe::ofComponent (list).getPixel (1, 1).getAlpha(), 0) << "the glow went with the drag";
}

TEST_F (SamplerEditorTest, TheWaveformDrawsOnlyTheExcerpt)
{
    // A second of silence, then a second of sine: the first second's excerpt draws no wave.
    auto f = project->getDirectory().getChildFile ("half.wav");
    ASSERT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "1", "-b", "16", f.getFullPathName(),
                           "synth", "1", "sine", "440", "pad", "1", "0" }));
    auto item = project->createNewItem (f, "wave", "half", {}, 5, false);
    ASSERT_NE (item, nullptr);
    open ({ { "half", 0, 127, 60, item->getID().toString() } });
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumLoadedSounds() == 1; }, 10000));

    // The columns where the wave leaves the centre line (silence is drawn as that line).
    auto& w = editor->getWaveform();
    // Sets an excerpt, repaints and counts the columns in which something is drawn more than 3
    // pixels from the centre line. A column counts once, however tall its wave is, because the
    // inner loop ends at the first hit.
    auto waveColumns = [&] (double start, double length)
    {
        sampler->setSoundExcerpt (0, start, length);
        editor->refresh();
        const auto probe = PixelProbe::ofComponent (w);
        const auto background = probe.getPixel (0, 0);     // outside the drawing's margin
        const auto centre = w.getHeight() / 2;
        int n = 0;

        for (int x = 4; x < w.getWidth() - 4; ++x)
            for (int y = 4; y < w.getHeight() - 4; ++y)
                if (std::abs (y - centre) > 3 && probe.getPixel (x, y) != background)
                {
                    ++n;
                    break;
                }

        return n;
    };

    // The number of columns the helper looks at: 4 pixels are left out on both sides, hence 8 less
    // than the full width.
    const auto width = w.getWidth() - 8;
    int sine = 0;
    // The thumbnail fills in while messages are pumped, so the drawing is measured again until the
    // sine covers nine tenths of the columns. Without this control, the empty result for the
    // silent second could simply mean that nothing had been drawn yet.
    EXPECT_TRUE (pumpUntil ([&] { sine = waveColumns (1.0, 1.0); return sine >= width * 9 / 10; }, 10000))
        << "the control: the sine fills the width (" << sine << " of " << width << " columns)";
    EXPECT_EQ (waveColumns (0.0, 1.0), 0) << "the silent second draws no wave";
    const auto half = waveColumns (0.5, 1.0);
    // The excerpt runs from 0.5 to 1.5 s and the sine begins at 1.0 s, so the wave fills the
    // second half. With 400 columns that is 200, give or take 40.
    EXPECT_NEAR (half, width / 2, width / 10) << "half silence, half sine";
}

TEST_F (SamplerEditorTest, TheAddButtonImportsOnlyTheChosenReadableAudioAndStartsWhereTheLastOneWas)
{
    open ({});
    const auto dir = project->getDirectory();
    const auto start = dir.getChildFile ("start.wav");
    // Sets the remembered path, so the place where the first chooser opens is known to the test.
    GlobalFunctions::setLastPath (start, "lastSamplerDir");

    const auto notAudio = dir.getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not audio"));
    const auto empty = dir.getChildFile ("empty.wav");
    ASSERT_TRUE (empty.create());
    const auto sine = makeSine ("picked");
    // A plain WAV under a REX name: the import has to refuse it although its contents would be
    // readable as WAV.
    const auto rex = dir.getChildFile ("loop.rx2");
    ASSERT_TRUE (sine.copyFileTo (rex));

    // The four files answer one chooser together. The good one is last, so refusing the three
    // before it must not end the import.
    for (auto& f : { notAudio, rex, empty, sine })
        services.addFileAnswer (f);

    auto choosers = [&]
    {
        juce::StringArray shown;

        for (auto& item : services.getShownItems())
            if (item.kind == "files")
                shown.add (item.title + " @ " + item.text);

        return shown;
    };

    services.clearShownItems();
    editor->getAddButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumSounds() > 0; }));
    // The wait above ends with the first sound. A little more pumping lets a wrongly accepted file
    // turn up before the count is checked.
    pumpFor (50);
    ASSERT_EQ (sampler->getNumSounds(), 1) << "only the readable file (a REX loop can't be read in this build)";
    EXPECT_EQ (sampler->getSoundName (0), "picked");
    EXPECT_EQ (GlobalFunctions::getLastPath ("lastSamplerDir"), sine);

    editor->getAddButton().triggerClick();      // cancelled: no answer queued
    // A cancelled chooser changes nothing in the sampler, so the recorded choosers are what shows
    // that the second click was handled.
    ASSERT_TRUE (pumpUntil ([&] { return choosers().size() == 2; }));
    EXPECT_EQ (choosers()[0], "Load audio files into the sampler @ " + start.getFullPathName());
    EXPECT_EQ (choosers()[1], "Load audio files into the sampler @ " + sine.getFullPathName()) << "starts at the last file";
    EXPECT_EQ (sampler->getNumSounds(), 1);
}

TEST_F (SamplerEditorTest, TheTextBesideTheListNamesTheFileItsKeysAndRootOrHelps)
{
    const auto middleC = GlobalFunctions::getMiddleCOctave();
    // The names of notes depend on this global setting. With middle C, note 60, as C4, note 48 is
    // C3, 61 is C#4 and 55 is G3. The former value is put back at the end for the other tests.
    GlobalFunctions::setMiddleCOctave (4);
    const auto file = makeSine ("sine");
    auto item = project->createNewItem (file, "wave", "sine", {}, 5, false);
    ASSERT_NE (item, nullptr);
    open ({ { "sine", 48, 61, 55, item->getID().toString() }, { "lost", 0, 127, 60, "1234/999" } });
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getSoundFile (0).getHash() != 0; }, 10000));
    editor->refresh();

    const auto lines = juce::StringArray::fromLines (editor->getInfoText());
    ASSERT_EQ (lines.size(), 3) << editor->getInfoText();
    EXPECT_TRUE (file.getFullPathName().endsWith (lines[0].fromFirstOccurrenceOf ("...", false, false))) << lines[0];
    EXPECT_TRUE (lines[0].endsWith ("/sine.wav")) << lines[0];
    EXPECT_EQ (lines[1], "Key range:  C3 to C#4");
    EXPECT_EQ (lines[2], "Root note:  G3");

    editor->selectSound (1);
    EXPECT_EQ (editor->getInfoText(), "") << "a sound whose file is missing shows no text";

    // Removed from the highest index down, so that index 0 still means the same sound at the
    // second call.
    sampler->removeSound (1);
    sampler->removeSound (0);
    editor->refresh();
    EXPECT_TRUE (editor->getInfoText().startsWith ("To add samples to this sampler, you can:\n\n - Click the 'add' button"))
        << editor->getInfoText();
    GlobalFunctions::setMiddleCOctave (middleC);
}

TEST_F (SamplerEditorTest, ALongPathLosesItsLeadingFoldersUntilItFits)
{
    const juce::Font font (14.0f);
    const juce::String path ("/home/user/music/loops/kick.wav");
    // Rounds up to whole pixels. The cases add one pixel more, so the expected text is sure to fit
    // and a longer form is not.
    auto widthOf = [&] (const juce::String& t) { return (int) std::ceil (font.getStringWidthFloat (t)); };

    struct Case { const char* name; juce::String path; int width; juce::String expected; };
    // Leading folders give way to "..." until the text fits. If even ".../kick.wav" is too wide
    // the dots go too, then the slash. The file name itself is not cut, so it comes back whole
    // even for a width of 0.
    const Case cases[] =
    {
        { "it fits",                        path,       widthOf (path) + 1,                 path },
        { "two folders go",                 path,       widthOf (".../loops/kick.wav") + 1, ".../loops/kick.wav" },
        { "down to the file name's slash",  path,       widthOf ("/kick.wav") + 1,          "/kick.wav" },
        { "a name without a slash stays",   "kick.wav", 5,                                  "kick.wav" },
        { "no room at all",                 path,       0,                                  "kick.wav" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SamplerComponent::shortenPath (c.path, font, c.width), c.expected);
    }
}

TEST_F (SamplerEditorTest, AFileThatCannotBecomeAProjectItemIsRefusedWithABubble)
{
    open ({ { "lost", 0, 127, 60, "1234/999" } }, false);      // an Edit of no listed project
    editor->refresh();
    auto& w = editor->getWaveform();
    ASSERT_TRUE (w.getFindFileButton().isVisible());

    services.clearShownItems();
    // The file is good audio, so a refusal can't be blamed on its contents; what is lacking is a
    // listed project to hold it as an item.
    services.addFileAnswer (makeSine ("elsewhere"));
    w.getFindFileButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
    {
        for (auto& item : services.getShownItems())
            if (item.kind == "bubble" && item.text == "Couldn't import this file!")
                return true;

        return false;
    }));

    EXPECT_EQ (sampler->getSoundName (0), "lost");
    EXPECT_EQ (sampler->getSoundFile (0).getHash(), 0) << "the sound keeps its missing file";
    // The folder is remembered as soon as a file has been chosen, even though that file was then
    // refused.
    EXPECT_EQ (GlobalFunctions::getLastPath ("findSampleDir").getFileName(), "elsewhere.wav");
}

TEST_F (SamplerEditorTest, BrowserFilesDroppedOnTheKeyboardBecomeASoundOverTheKey)
{
    open ({});
    auto& k = editor->getKeyboard();
    const juce::Array<juce::File> files { makeSine ("browsed"), makeSine ("second") };
    // The drop position is in the keyboard's own coordinates, as a drag and drop target receives
    // it.
    auto detailsAt = [&] (int note)
    {
        return juce::DragAndDropTarget::SourceDetails (FileDragList::toVar (files, 0), nullptr, overKey (note).toInt());
    };

    EXPECT_FALSE (k.isInterestedInDragSource ({ juce::var ("text"), nullptr, { 10, 10 } })) << "no file list, no drop";
    ASSERT_TRUE (k.isInterestedInDragSource (detailsAt (29)));

    k.itemDragMove (detailsAt (29));
    EXPECT_TRUE (k.getShownKeys()[29]);
    k.itemDragMove (detailsAt (36));
    EXPECT_FALSE (k.getShownKeys()[29]) << "the lit key follows the drag";
    k.itemDropped (detailsAt (36));

    ASSERT_EQ (sampler->getNumSounds(), 1) << "only the first file of the drag";
    EXPECT_EQ (sampler->getSoundName (0), "browsed");
    EXPECT_EQ (rangeOf (0), "36-36 root 36");
    EXPECT_TRUE (k.getShownKeys().isZero());

    k.itemDragMove (detailsAt (40));
    // Leaving the keyboard ends the drag without a drop: the lit key goes out and no sound is
    // added.
    k.itemDragExit (detailsAt (40));
    EXPECT_TRUE (k.getShownKeys().isZero()) << "a drag that leaves lights nothing";
    EXPECT_EQ (sampler->getNumSounds(), 1);
}

TEST_F (SamplerEditorTest, OddFilesAreRefusedOrShownAsTheyAre)
{
    open ({});
    const auto dir = project->getDirectory();

    // A FLAC whose header claims far more frames than it holds.
    const auto flac = dir.getChildFile ("liar.flac");
    ASSERT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "1", "-b", "16", flac.getFullPathName(), "synth", "1", "sine", "440" }));
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (flac.loadFileAsData (bytes));
        ASSERT_GT (bytes.getSize(), 26u);
        auto* b = static_cast<juce::uint8*> (bytes.getData());
        ASSERT_EQ (juce::String ((const char*) b, 4), "fLaC");
        // STREAMINFO's 36-bit frame count ends its 64-bit rate/channels/bits/count field at byte 25.
        b[21] = (juce::uint8) ((b[21] & 0xf0) | 0x0f);
        b[22] = b[23] = b[24] = b[25] = 0xff;
        ASSERT_TRUE (flac.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    const auto odd = dir.getChildFile ("two..dots\nand a line.wav");
    ASSERT_TRUE (makeSine ("odd").moveFileTo (odd));

    // The import runs from the last path to the first, so the FLAC becomes sound 0 and the oddly
    // named WAV sound 1.
    editor->importFiles ({ odd.getFullPathName(), flac.getFullPathName() });
    ASSERT_EQ (sampler->getNumSounds(), 2);
    EXPECT_EQ (sampler->getSoundName (0), "liar");
    EXPECT_EQ (sampler->getSoundName (1), "two..dots\nand a line") << "the name as it stands";

    ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumLoadedSounds() == 2; }, 20000));
    EXPECT_EQ (sampler->getSoundFile (1).getFile().getFullPathName(), odd.getFullPathName()) << "the file stays where it is";
    EXPECT_LE (sampler->getSoundFile (0).getLengthInSeconds(), 3600.0 * 24) << "the claimed length is capped";

    editor->selectSound (1);
    // The three lines are path, key range and root. A line break kept from the file name would
    // make a fourth.
    EXPECT_EQ (juce::StringArray::fromLines (editor->getInfoText()).size(), 3) << "the path stays one line";

    editor->selectSound (0);
    EXPECT_TRUE (editor->getWaveform().hasThumbnail());
    // The image itself is not examined: taking it forces the editor to paint with the claimed
    // length, and that is the step being tried.
    PixelProbe::ofComponent (*editor);      // paints the liar's excerpt without harm

    MouseDriver mouse (editor->getKeyboard(), &services);
    mouse.down (overKey (60));
    // Two sounds are loaded and more than one may answer the key, so the check asks for at least
    // one note.
    EXPECT_GE (sampler->getNumPlayingNotes(), 1) << "and plays it";
    mouse.up (overKey (60));
}

TEST_F (SamplerEditorTest, TheOtherSoundsRangesAreDrawnFaintlyAboveTheKeys)
{
    // Files missing: no text beside the list to cover the marks.
    open ({ { "selected", 100, 110, 105 }, { "other", 10, 20, 15 } });
    editor->refresh();
    ASSERT_EQ (editor->getSelectedSound(), 0);

    auto& k = editor->getKeyboard();
    // Both heights lie in the strip above the keyboard, in the editor's coordinates. With the
    // keyboard's top at 200 the line is looked for at 158 and the arrows at 180.
    const auto lineY = juce::roundToInt (k.getY() * 0.8f - 2.0f);
    const auto arrowY = juce::roundToInt (k.getY() * 0.9f);
    auto xOf = [&] (int note) { return juce::roundToInt (k.getX() + 1 + k.getNoteCentreX (note)); };

    // Paints the editor anew at each call, so a check after a change does not read an old image.
    auto alphaAt = [&] (int x, int y) { return PixelProbe::ofComponent (*editor).getPixel (x, y).getFloatAlpha(); };

    EXPECT_NEAR (alphaAt (xOf (15), lineY), 0.25f, 0.1f) << "the line joining the ends";
    EXPECT_NEAR (alphaAt (xOf (10), arrowY), 0.25f, 0.1f) << "the lower end's arrow";
    EXPECT_NEAR (alphaAt (xOf (20), arrowY), 0.25f, 0.1f) << "the upper end's arrow";
    EXPECT_EQ (alphaAt (xOf (30), lineY), 0.0f) << "nothing past the range";

    sampler->removeSound (1);
    editor->refresh();
    EXPECT_EQ (alphaAt (xOf (15), lineY), 0.0f) << "the control: gone with the sound";
}

// Drags far past the keyboard's ends give notes 0 and 127; with no sound row selected only
// the keyboard's highlight follows the mouse.
TEST_F (SamplerEditorTest, MarkerDragsClampAtTheKeyboardEndsAndWithoutASoundOnlyHighlight)
{
    open ({ { "a", 48, 60, 55 } });
    editor->refresh();
    auto& k = editor->getKeyboard();
    auto& root = editor->getRootMarker();
    auto& range = editor->getRangeMarker();

    // Returns the keys lit during the drag, copied before the release because the release clears
    // them. The target x is given on the keyboard and moved into the marker's coordinates, so -900
    // and 5000 lie far beyond either end.
    auto dragMarker = [&] (juce::Component& marker, juce::Point<float> from, float toKeyboardX)
    {
        MouseDriver mouse (marker, &services);
        const auto to = marker.getLocalPoint (&k, juce::Point<float> (toKeyboardX, k.getHeight() * 0.8f));
        mouse.down (from);
        mouse.drag (to);
        const auto shown = k.getShownKeys();
        mouse.up (to);
        return shown;
    };

    struct Case { const char* what; juce::Component* marker; bool leftHalf; float toX; const char* expected; int highlighted; };
    // Nothing is undone between the cases, so each starts from the result before it: the root goes
    // to 0, then to 127, and the range grows from 48-60 to 48-127 and then 0-127. The root can
    // leave the range, and moving an end does not pull it back.
    const Case cases[] =
    {
        { "root far left",          &root,  true,  -900.0f,  "48-60 root 0", 0 },
        { "root far right",         &root,  true,  5000.0f,  "48-60 root 127", 127 },
        { "upper end far right",    &range, false, 5000.0f,  "48-127 root 127", 127 },
        { "lower end far left",     &range, true,  -900.0f,  "0-127 root 127", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor->refresh();
        const auto b = c.marker->getLocalBounds().toFloat();
        // The root marker is grabbed in its middle. The range marker has to be grabbed near one of
        // its ends, 2 pixels in, since the place of the press decides which end moves.
        const auto from = c.marker == &root ? b.getCentre() : juce::Point<float> (c.leftHalf ? 2.0f : b.getWidth() - 2.0f, 2.0f);
        const auto shown = dragMarker (*c.marker, from, c.toX);
        EXPECT_EQ (rangeOf (0), c.expected);
        EXPECT_EQ (shown.getHighestBit(), c.highlighted);
        EXPECT_EQ (shown.countNumberOfSetBits(), 1);
    }

}

// The list always selects a row while the sampler has sounds: only an empty sampler has none.
TEST_F (SamplerEditorTest, WithoutASoundAMarkerDragOnlyMovesTheHighlight)
{
    open ({});
    editor->refresh();
    ASSERT_EQ (editor->getSelectedSound(), -1);
    auto& k = editor->getKeyboard();

    // Both markers are tried because each has its own drag handling, and neither may rely on there
    // being a selected sound.
    for (auto* marker : { (juce::Component*) &editor->getRootMarker(), (juce::Component*) &editor->getRangeMarker() })
    {
        MouseDriver mouse (*marker, &services);
        const auto to = marker->getLocalPoint (&k, overKey (70));
        mouse.down ({});
        mouse.drag (to);
        EXPECT_EQ (k.getShownKeys().getHighestBit(), 70) << "the highlight still moves";
        EXPECT_EQ (k.getShownKeys().countNumberOfSetBits(), 1);
        mouse.up (to);
        EXPECT_EQ (sampler->getNumSounds(), 0);
    }
}

TEST_F (SamplerEditorTest, ImportingIntoAFullSamplerShowsItsRefusalAtTheComponent)
{
    open ({});
    const auto sine = makeSine ("extra");

    for (int i = 0; i < SamplerFilter::maxNumSounds; ++i)
        ASSERT_TRUE (sampler->addSound ({}, "x", 0.0, 0.0, 0.0f).isEmpty());

    services.clearShownItems();
    // With every place taken, a good file is refused: the result is false, the number of sounds
    // stays the same and a bubble gives the reason.
    EXPECT_FALSE (importFileIntoSampler (*sampler, sine, editor.get()));
    EXPECT_EQ (sampler->getNumSounds(), SamplerFilter::maxNumSounds);
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().kind, "bubble");
    EXPECT_EQ (services.getShownItems().back().text, "Can't load any more samples");

    // Files that are not there, or that no audio format reads, go no further.
    const auto text = project->getDirectory().getChildFile ("notes.wav");
    text.replaceWithText ("not audio at all");
    services.clearShownItems();
    // The sampler is still full here, yet no bubble appears. The file is therefore checked before
    // the free places are, and a missing one fails silently.
    EXPECT_FALSE (importFileIntoSampler (*sampler, juce::File(), editor.get()));
    EXPECT_FALSE (importFileIntoSampler (*sampler, project->getDirectory().getChildFile ("gone.wav"), editor.get()));
    EXPECT_TRUE (services.getShownItems().empty());
    EXPECT_FALSE (isReadableAudioFile (text));
    EXPECT_TRUE (isReadableAudioFile (sine)) << "the control";
}

} // namespace fervaline_test
