/*
 * Drives the audio clip panel the way its rows do: clips written as XML are opened in an Edit, a
 * property is set or read by its id through the registered panel class, and the result is checked
 * on the clip itself. Menus and message boxes don't wait for a user, because a test gives their
 * answers to the shared services object beforehand and afterwards looks at what was shown. A test
 * makes its source files first, then calls open, then builds selections from clip names. The last
 * tests go past the panel class, to the file search and the preview row.
 */
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/edit/WarpTimeComponent.h"
#include "ui/edit/WarpTimePreviewComponent.h"
#include "ui/workspace/MediaPreviewComponent.h"
#include "ui/propertypanels/AudioClipBaseSelectableClass.h"
#include "ui/propertypanels/ButtonComp.h"
#include "ui/propertypanels/ButtonPropertyComp.h"
#include "ui/propertypanels/ChannelChooserComponent.h"
#include "ui/propertypanels/ClipPanelMenus.h"
#include "ui/propertypanels/MissingSourceSearch.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/TimeSigComp.h"
#include "misc/UserSettings.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_DesktopTrash.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** The panel classes as the program registers them, a listed project whose sox-made files the
    clips can play, an Edit, and a selection manager over it. */
class AudioClipPanelTest  : public WindowTest
{
protected:
    // A fatal failure in here skips the test's body but not TearDown, which is why TearDown checks
    // the manager and the project for null.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);

        auto f = appDataFolder.getChildFile ("Clips").getChildFile ("Clips.fervaline");
        f.getParentDirectory().createDirectory();
        {
            // This first object only writes the project file. The block lets go of it before the
            // project manager is given the file, so the fixture works with the project the manager
            // lists.
            Project::Ptr p = new Project (f);
            p->createNewProjectId();
            p->setProjectProperty ("name", "Clips");
            p->save();
        }
        auto* pm = ProjectManager::getInstance();
        project = pm->addProjectToFolder (f, true, -1, pm->getActiveProjectsFolder());
        ASSERT_NE (project, nullptr);
    }

    // Undoes the set-up from the outside in: the selection is emptied while its clips still exist,
    // the manager goes before the Edit it looks at, and the project is saved before it is
    // released. The base class comes last because the members dropped here rest on what it set up.
    void TearDown() override
    {
        if (manager != nullptr)
            manager->deselectAll();

        manager = nullptr;
        edit = nullptr;

        if (project != nullptr)
            project->save();

        project = nullptr;
        AudioFileManager::getInstance().clearFiles();
        WindowTest::TearDown();
    }

    /** A 4 s, 48 kHz sine made by sox with that many channels, listed as an item. */
    ProjectItem::Ptr makeSine (const juce::String& name, int channels)
    {
        // The file is named after the item, so a test needs a different name for each source. A
        // failed sox run is recorded with EXPECT because ASSERT can't be used in a function that
        // returns a value.
        auto f = project->getDirectory().getChildFile (name + ".wav");
        EXPECT_TRUE (runSox ({ "-n", "-r", "48000", "-c", juce::String (channels), "-b", "16", f.getFullPathName(),
                               "synth", "4", "sine", "100" }));
        return project->createNewItem (f, "wave", name, {}, 5, false);
    }

    // One wave clip as XML. The attributes are pasted in as they are, so they must already be
    // valid XML; a clip given no source attribute has no source file, which several tests rely on.
    static juce::String clip (const juce::String& name, double start, double length, const juce::String& attributes = {})
    {
        // Counts on through the whole run, so clips get different ids even across tests: the first
        // is 1234/700, the next 1234/701.
        static int nextId = 0x700;
        return "<CLIP type=\"wave\" name=\"" + name + "\" start=\"" + juce::String (start) + "\" length=\""
                 + juce::String (length) + "\" mediaId=\"1234/" + juce::String::toHexString (nextId++) + "\" " + attributes + "/>";
    }

    static juce::String sourced (const ProjectItem::Ptr& item)   { return "source=\"" + item->getID().toString() + "\""; }

    // Puts the clips on one track and makes the Edit and its selection manager the active ones.
    // The Edit is opened before the old manager is replaced, so a test that opens a second Edit
    // sets manager to null first.
    Edit& open (const juce::String& clipsXml)
    {
        auto& e = openEditFromXml ("<EDIT><TRACK name=\"A\" mediaId=\"1234/A\">" + clipsXml + "</TRACK></EDIT>");
        manager = std::make_unique<SelectionManager>();
        manager->setEditViewState (&e.getViewState(), &e);
        services.setActiveEdit (&e);
        services.setActiveSelectionManager (manager.get());
        return e;
    }

    // Throws instead of returning null, so a lookup doubles as a test of existence: EXPECT_THROW
    // shows that a clip is gone and EXPECT_NO_THROW that it is still there. With two clips of one
    // name the first is found, and a clip that isn't a wave clip throws std::bad_cast.
    WaveAudioClip& clipNamed (const juce::String& name) const
    {
        for (auto* t : edit->getClipTracks())
            for (auto* c : t->getClips())
                if (c->getName() == name)
                    return dynamic_cast<WaveAudioClip&> (*c);

        throw std::runtime_error (("no clip " + name).toStdString());
    }

    SelectableList selectionOf (std::initializer_list<const char*> names) const
    {
        SelectableList list;

        for (auto* n : names)
            list.add (&clipNamed (n));

        return list;
    }

    AudioClipBaseSelectableClass& panelClass() const
    {
        // The class is looked up from the first clip of the last clip track, so that track must
        // still hold a clip whenever set or get is called.
        auto* c = dynamic_cast<AudioClipBaseSelectableClass*> (SelectableClass::findClassFor (edit->getClipTracks().getLast()->getClips()[0]));
        EXPECT_NE (c, nullptr);
        return *c;
    }

    // Goes through the panel class with a property id, as a row does, so the panel's own limits
    // and refusals apply. Calling a setter on the clip would pass them by.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        panelClass().setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    juce::var get (const SelectableList& selection, const PropertyId& id)
    {
        return panelClass().getProperty ({ selection, id, { edit.get(), &edit->getViewState() } });
    }

    // One decimal each, in the order of the names, so two levels compare as one string such as
    // "-6.0 -12.0".
    juce::String gains (std::initializer_list<const char*> names) const
    {
        juce::StringArray g;

        for (auto* n : names)
            g.add (juce::String (clipNamed (n).getGainDB(), 1));

        return g.joinIntoString (" ");
    }

    /** A drag of the row: values while a button is held, then the release closes the step. */
    void drag (const SelectableList& selection, const PropertyId& id, std::initializer_list<double> values)
    {
        // The button must be down before the first value arrives, since that is what holds the
        // values together as one undo step.
        services.setMouseButtonDown (true);

        for (auto v : values)
        {
            edit->startUndoTransactionTimer();
            set (selection, id, juce::String (v));
        }

        services.setMouseButtonDown (false);
        // Waits until the released step has been closed. Without the wait, an undo right after the
        // drag, or the first value of a second drag, could still meet the open transaction.
        EXPECT_TRUE (pumpUntil ([this] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    }

    // Declared before the manager and the project, so it is destroyed after them.
    SelectableClass::Registrations registrations;
    std::unique_ptr<SelectionManager> manager;
    Project::Ptr project;
};

//==============================================================================
TEST_F (AudioClipPanelTest, DraggingTheGainOfSeveralClipsKeepsTheirDifferencesAsOneStep)
{
    auto& e = open (clip ("a", 0, 2, "gain=\"-6\"") + clip ("b", 4, 2, "gain=\"-12\""));
    const auto both = selectionOf ({ "a", "b" });
    ASSERT_EQ (gains ({ "a", "b" }), "-6.0 -12.0");

    // The first clip takes the value and the second moves by the same amount. From -6 and -12, the
    // value -3 gives -3 and -9, then 0 gives 0 and -6.
    drag (both, "Gain", { -3.0, 0.0 });
    EXPECT_EQ (gains ({ "a", "b" }), "0.0 -6.0");
    e.getUndoManager().undo();
    EXPECT_EQ (gains ({ "a", "b" }), "-6.0 -12.0");   // the drag was one step

    // Levels changed elsewhere between two drags (the undo here) are where the next drag starts.
    drag (both, "Gain", { -3.0 });
    EXPECT_EQ (gains ({ "a", "b" }), "-3.0 -9.0");
    clipNamed ("b").setGainDB (-20.0f);
    // Closes the step that holds the direct change, so the next drag starts one of its own.
    e.getUndoManager().beginNewTransaction();
    drag (both, "Gain", { -1.0 });
    // The first clip rises by 2 dB, from -3 to -1, so the second goes from -20 to -18. Starting
    // from the -9 of the drag before would give -7.
    EXPECT_EQ (gains ({ "a", "b" }), "-1.0 -18.0");

    // The levels are the clip's own limits: -100 .. 24 dB, pans -1 .. 1.
    drag (both, "Gain", { 40.0 });
    // The move is measured from the value asked for, before the limit: -1 to 40 is 41 dB, so the
    // second clip goes from -18 to 23 while the first stops at 24. Measured from the limited 24 it
    // would have stopped at 7.
    EXPECT_EQ (gains ({ "a", "b" }), "24.0 23.0");
    set (selectionOf ({ "a" }), "Pan", "-3");
    EXPECT_EQ (clipNamed ("a").getPan(), -1.0f);
    // A slider row's value is the number followed by the text to show in quotes.
    EXPECT_EQ (get (selectionOf ({ "a" }), "Pan").toString(), "-1.000000\"-1.00\"");
    clipNamed ("a").setGainDB (-100.0f);
    EXPECT_EQ (get (selectionOf ({ "a" }), "Gain").toString(), "-100\"-INF dB\"");
}

TEST_F (AudioClipPanelTest, TheSpeedAndPitchMenusScaleTheClips)
{
    open (clip ("a", 0, 4) + clip ("b", 8, 4));
    auto* a = &clipNamed ("a");
    const juce::Array<AudioClipBase*> one { a };

    AudioClipBaseSelectableClass::applySpeedMenuChoice (100, one);
    // A choice is a percentage added to the present speed, and the length shrinks by the same
    // factor to keep the same content: +100% makes 1.0 into 2.0 and 4 s into 2 s. From there -50%
    // halves the speed back to 1.0.
    EXPECT_EQ (a->getSpeedRatio(), 2.0);
    EXPECT_EQ (a->getLength(), 2.0);

    AudioClipBaseSelectableClass::applySpeedMenuChoice (-50, one);
    EXPECT_EQ (a->getSpeedRatio(), 1.0);
    EXPECT_EQ (a->getLength(), 4.0);

    AudioClipBaseSelectableClass::applySpeedMenuChoice (50, one);
    // 10000 is the reset entry, not a percentage. The 50% before it leaves a speed of 1.5 and a
    // length of about 2.667 s, and the way back to 4 s goes through that rounded number, hence the
    // tolerance.
    AudioClipBaseSelectableClass::applySpeedMenuChoice (10000, one);
    EXPECT_EQ (a->getSpeedRatio(), 1.0);
    EXPECT_NEAR (a->getLength(), 4.0, 1.0e-9);

    // Control: a dismissed menu and the other clip stay as they are.
    AudioClipBaseSelectableClass::applySpeedMenuChoice (0, one);
    EXPECT_EQ (a->getLength(), 4.0);
    EXPECT_EQ (clipNamed ("b").getSpeedRatio(), 1.0);

    // Pitch: cents from the current change, the reset back to 0.
    AudioClipBaseSelectableClass::applyPitchMenuChoice (200, one);
    // Here -1 is a real change of one cent: 200 cents are 2 semitones, and one less makes 1.99.
    AudioClipBaseSelectableClass::applyPitchMenuChoice (-1, one);
    EXPECT_NEAR (a->getPitchChange(), 1.99f, 1.0e-5f);
    AudioClipBaseSelectableClass::applyPitchMenuChoice (10000, one);
    EXPECT_EQ (a->getPitchChange(), 0.0f);
}

TEST_F (AudioClipPanelTest, CrossfadingMeetsTheOverlappingClips)
{
    struct Case
    {
        const char* what;
        juce::String clips;         // the middle clip is "c"
        int menuAnswer;             // -1: no menu expected
        const char* menuItems;
        const char* fades;          // c's fade-in and fade-out
    };

    // A fade is as long as the overlap at its end. In the first case "p" ends at 3 and "c" starts
    // at 2, so the fade-in is 1 s. In the fourth "c" ends at 6 and "n" starts at 3.5, so the
    // fade-out is 2.5 s, and answer 2 leaves the start without a fade although "p" overlaps it
    // too.
    const Case cases[] =
    {
        { "overlapped at the start",    clip ("p", 0, 3) + clip ("c", 2, 4), -1, "", "1 0" },
        { "overlapped at the end",      clip ("c", 2, 4) + clip ("n", 5, 3), -1, "", "0 1" },
        { "both, neighbours apart",     clip ("p", 0, 3) + clip ("c", 2, 6) + clip ("n", 7, 3), 3, "1 2 3", "1 1" },
        { "both, neighbours touching",  clip ("p", 0, 4) + clip ("c", 2, 4) + clip ("n", 3.5, 3), 2, "1 2", "0 2.5" },
        { "both, dismissed",            clip ("p", 0, 3) + clip ("c", 2, 6) + clip ("n", 7, 3), 0, "1 2 3", "0 0" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open (c.clips);
        services.clearShownItems();

        // An answer is added only where a menu is expected to take it, and 0 stands for a
        // dismissed menu.
        if (c.menuAnswer >= 0)
            services.addAnswer (c.menuAnswer);

        set (selectionOf ({ "c" }), "Apply X-Fade", "Apply X-Fade");
        auto& middle = clipNamed ("c");
        EXPECT_EQ (juce::String (middle.getFadeIn()) + " " + juce::String (middle.getFadeOut()), c.fades);

        if (middle.getFadeIn() > 0)
            EXPECT_EQ (middle.getFadeInType(), 2);

        // The manager still looks at this case's Edit, so it has to go before open replaces that
        // Edit.
        manager = nullptr;
    }

    // Nothing overlapped: a message, no fades.
    open (clip ("c", 2, 4));
    set (selectionOf ({ "c" }), "Apply X-Fade", "Apply X-Fade");
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text, "To use auto-crossfade, first select a clip that partially overlaps another");
}

TEST_F (AudioClipPanelTest, FadeCurveButtonsSetOneEndEachAndTheChosenOneIsLit)
{
    open (clip ("a", 0, 4, "fadeInType=\"1\" fadeOutType=\"1\""));
    const auto a = selectionOf ({ "a" });
    auto rows = panelClass().createPropertySet (a);

    // The value sent is false and the shape is chosen all the same: the id of the button decides,
    // for one end of the clip, and the other end keeps its type.
    set (a, "fos", false);
    EXPECT_EQ (clipNamed ("a").getFadeOutType(), 4);
    EXPECT_EQ (clipNamed ("a").getFadeInType(), 1);
    set (a, "fic", false);
    EXPECT_EQ (clipNamed ("a").getFadeInType(), 3);
    EXPECT_EQ (clipNamed ("a").getFadeOutType(), 4);

    // Painted as the program paints them: the chosen shape of each end has a lit face.
    DarkLookAndFeel lookAndFeel;

    // Adds up how bright a button is painted. Weighting by alpha makes transparent pixels count
    // for nothing, and the refresh lets the button read the clip's present fade type before it is
    // painted.
    auto brightness = [&] (const char* key)
    {
        auto* row = rows.findComponent (key);
        row->setLookAndFeel (&lookAndFeel);
        row->setBounds (0, 0, 30, 30);
        row->refresh();
        auto image = paintToImage (*row);
        float total = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                total += image.getPixelAt (x, y).getBrightness() * image.getPixelAt (x, y).getFloatAlpha();

        return total;
    };

    // Each button against itself chosen and not: the chosen shape of each end is lit.
    const auto ficChosen = brightness ("fic"), fosChosen = brightness ("fos"), filAside = brightness ("fil");
    set (a, "fil", false);
    set (a, "fov", false);
    // Lit has to mean at least a fifth brighter than the same button unlit, so that small
    // differences in painting don't pass for it.
    EXPECT_GT (ficChosen, brightness ("fic") * 1.2f);
    EXPECT_GT (fosChosen, brightness ("fos") * 1.2f);
    EXPECT_GT (brightness ("fil"), filAside * 1.2f);

    // The look and feel was declared after the rows and is destroyed before them, so the rows must
    // let go of it here.
    for (int i = 0; i < rows.getNumComponents(); ++i)
        rows.getComponent (i)->setLookAndFeel (nullptr);
}

TEST_F (AudioClipPanelTest, StereoClipsChooseTheirChannelsAndMonoClipsHaveNoChooser)
{
    auto stereo = makeSine ("stereo", 2);
    auto mono = makeSine ("mono", 1);
    open (clip ("s", 0, 4, sourced (stereo)) + clip ("m", 8, 4, sourced (mono)));

    // Confirms that the sox file was really read as stereo. Otherwise a missing chooser further
    // down could have a cause other than the panel.
    EXPECT_EQ (clipNamed ("s").getWaveInfo().numChannels, 2);
    auto stereoRows = panelClass().createPropertySet (selectionOf ({ "s" }));
    auto monoRows = panelClass().createPropertySet (selectionOf ({ "m" }));

    // Points into stereoRows, which owns the component and so has to live as long as the chooser
    // is used.
    ChannelChooserComponent* chooser = nullptr;

    for (int i = 0; i < stereoRows.getNumComponents(); ++i)
        if (auto* c = dynamic_cast<ChannelChooserComponent*> (stereoRows.getComponent (i).get()))
            chooser = c;

    for (int i = 0; i < monoRows.getNumComponents(); ++i)
        EXPECT_EQ (dynamic_cast<ChannelChooserComponent*> (monoRows.getComponent (i).get()), nullptr);

    ASSERT_NE (chooser, nullptr);
    chooser->setBounds (0, 0, 200, 20);
    chooser->refresh();
    EXPECT_TRUE (chooser->getLeftButton().getToggleState() && chooser->getRightButton().getToggleState());

    // Clicks with a simulated mouse in the middle of the button, in the button's own coordinates,
    // so the whole path from the click to the clip is tested.
    auto press = [&] (juce::Button& b) { MouseDriver (b, &services).click (b.getLocalBounds().getCentre().toFloat()); };
    press (chooser->getLeftButton());
    EXPECT_FALSE (clipNamed ("s").isLeftChannelActive());
    EXPECT_TRUE (clipNamed ("s").isRightChannelActive());
    EXPECT_FALSE (chooser->getLeftButton().getToggleState());

    // The last channel in use cannot go: switching it off switches to the other.
    press (chooser->getRightButton());
    // The right channel was the last one on, so the press turns it off and the left one on again.
    // A clip with both channels off would make no sound.
    EXPECT_TRUE (clipNamed ("s").isLeftChannelActive());
    EXPECT_FALSE (clipNamed ("s").isRightChannelActive());
}

TEST_F (AudioClipPanelTest, LoopingNeedsASourceAndEdgeFadesAreAtLeastFiveMilliseconds)
{
    auto item = makeSine ("loop", 2);
    open (clip ("a", 0, 4, sourced (item)) + clip ("silent", 8, 4, "fadeIn=\"0.5\""));
    const auto a = selectionOf ({ "a" });

    // No source: a message, and the clip does not loop.
    set (selectionOf ({ "silent" }), "Looping", "Loop this Clip<p>");
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text, "Only clips which refer to a valid source be looped");
    EXPECT_FALSE (clipNamed ("silent").isLooping());

    // With one: "Loop x4" makes four passes of its content; the button then switches it off.
    EXPECT_EQ (get (a, "Looping").toString(), "Loop this Clip<p>");
    // The answer is the number of passes: four times the 4 s of content makes the 16 s expected
    // below.
    services.addAnswer (4);
    set (a, "Looping", "Loop this Clip<p>");
    EXPECT_TRUE (clipNamed ("a").isLooping());
    EXPECT_NEAR (clipNamed ("a").getLength(), 16.0, 1.0e-6);
    // The row's value is the text of its button, so it tells the present state as well as what a
    // press will do.
    EXPECT_EQ (get (a, "Looping").toString(), "Disable Looping");
    set (a, "Looping", "Disable Looping");
    EXPECT_FALSE (clipNamed ("a").isLooping());

    // Edge fades: fades shorter than 5 ms become 5 ms, longer ones stay.
    set (selectionOf ({ "a", "silent" }), "Apply Edge Fade", "Apply Edge Fade");
    EXPECT_NEAR (clipNamed ("a").getFadeIn(), 0.005, 1.0e-9);
    EXPECT_NEAR (clipNamed ("a").getFadeOut(), 0.005, 1.0e-9);
    EXPECT_NEAR (clipNamed ("silent").getFadeIn(), 0.5, 1.0e-9);
}

TEST_F (AudioClipPanelTest, AWarpedWaveClipShowsItsWarpEditorInThePreviewsPlace)
{
    auto item = makeSine ("loop", 2);
    open (clip ("a", 0, 4, sourced (item)));
    const auto a = selectionOf ({ "a" });

    // Counts rows by their name. A warp editor is known by its class instead, and since && binds
    // tighter than ||, that part counts only when "WarpEditor" is asked for.
    auto rowsNamed = [&] (const PropertyCompSet& rows, const juce::String& text)
    {
        int n = 0;

        for (int i = 0; i < rows.getNumComponents(); ++i)
            if (rows.getComponent (i)->getName() == text || dynamic_cast<WarpTimePreviewComponent*> (rows.getComponent (i).get()) != nullptr && text == "WarpEditor")
                ++n;

        return n;
    };

    struct Case { bool warp; int editors, loopButtons; };
    // The two exclude each other: with warp time on, the editor is there and the loop button is
    // not; with it off, it is the other way round.
    const Case cases[] = { { false, 0, 1 }, { true, 1, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.warp ? "warp time on" : "warp time off");
        set (a, "Warp Time", c.warp);
        ASSERT_EQ (clipNamed ("a").getWarpTime(), c.warp);
        // Built anew for each case, because which rows there are is decided when the set is
        // created.
        auto rows = panelClass().createPropertySet (a);
        EXPECT_EQ (rowsNamed (rows, "WarpEditor"), c.editors);
        EXPECT_EQ (rowsNamed (rows, PropertyId ("Loop Start/End<p>").getDisplayText()), c.loopButtons);

        for (int i = 0; i < rows.getNumComponents(); ++i)
        {
            if (auto* preview = dynamic_cast<WarpTimePreviewComponent*> (rows.getComponent (i).get()))
            {
                ASSERT_NE (preview->getWarpTimeComponent(), nullptr);
                // Compares addresses: the editor must work on the clip's own warp manager, since
                // edits made to a copy would not reach the clip.
                EXPECT_EQ (&preview->getWarpTimeComponent()->getWarpTimeManager(), clipNamed ("a").getWarpTimeManager());
            }
        }
    }
}

TEST_F (AudioClipPanelTest, LoopPropertiesTakeOnlyWhatMakesSense)
{
    auto item = makeSine ("loop", 2);
    open (clip ("a", 0, 4, sourced (item)));
    const auto a = selectionOf ({ "a" });
    auto& loop = clipNamed ("a").getLoopInfo();
    auto signature = [&] { return juce::String (loop.getNumerator()) + "/" + juce::String (loop.getDenominator()); };

    // Starts from 7/8 and not from 4/4, so a bad text that fell back to a common default would be
    // noticed.
    set (a, "Time Signature", "7/8");
    ASSERT_EQ (signature(), "7/8");

    for (auto* bad : { "0/0", "4/", "abc", "7/3", "100/4", "4/4/4", "-4/4" })
    {
        SCOPED_TRACE (bad);
        set (a, "Time Signature", bad);
        EXPECT_EQ (signature(), "7/8");
    }

    EXPECT_EQ (get (a, "Time Signature").toString(), "7/8");

    // Root note: a name sets 0 .. 11, the none entry clears it; a text that is no note does nothing.
    set (a, "Root Note", "D");
    // Notes are numbered in semitones from C = 0, so D is 2 and "C# / Db" is 1. "H" is not among
    // the names and leaves the 1 in place.
    EXPECT_EQ (loop.getRootNote(), 2);
    set (a, "Root Note", "C# / Db");
    EXPECT_EQ (loop.getRootNote(), 1);
    set (a, "Root Note", "H");
    EXPECT_EQ (loop.getRootNote(), 1);
    EXPECT_EQ (get (a, "Root Note").toString(), "C# / Db");

    // Auto-pitch needs a root note to go on, never to go off.
    set (a, "Auto-Pitch", true);
    EXPECT_TRUE (clipNamed ("a").getAutoPitch());
    // Clearing the root note sets it to -1 and takes auto-pitch off with it, so the panel leaves
    // no clip with auto-pitch on and no root note.
    set (a, "Root Note", "<None>");
    EXPECT_EQ (loop.getRootNote(), -1);
    EXPECT_FALSE (clipNamed ("a").getAutoPitch());
    // Set on the clip itself, because the panel would refuse to turn it on while there is no root
    // note. It must still be possible to turn it off from that state.
    clipNamed ("a").setAutoPitch (true);        // as a clip loaded that way is
    set (a, "Auto-Pitch", true);
    set (a, "Auto-Pitch", false);
    EXPECT_FALSE (clipNamed ("a").getAutoPitch());
    services.clearShownItems();
    set (a, "Auto-Pitch", true);
    EXPECT_FALSE (clipNamed ("a").getAutoPitch());
    ASSERT_FALSE (services.getShownItems().empty());

    // Root tempo: outside 30 .. 1000 bpm the beats stay.
    set (a, "Beats", 8.0);
    ASSERT_EQ (loop.getNumBeats(), 8.0);
    EXPECT_EQ (get (a, "Root Tempo").toString(), "120.00 bpm");
    set (a, "Root Tempo", "2000");
    set (a, "Root Tempo", "10");
    EXPECT_EQ (loop.getNumBeats(), 8.0);
    // Setting the tempo works the other way and changes the beats: 60 bpm over 4 s are 4 beats.
    // The refused 2000 bpm would have made about 133 beats, and 10 bpm less than one.
    set (a, "Root Tempo", "60");
    EXPECT_EQ (loop.getNumBeats(), 4.0);

    // Pitch offset: one of the choices, or nothing.
    const auto choices = clipNamed ("a").getPitchChoices();
    // The choices count down, with no change at index 24, so index 24 - 3 = 21 is three semitones
    // up.
    set (a, "Pitch Offset", choices[24 - 3]);
    EXPECT_EQ (clipNamed ("a").getTransposeSemitones (false), 3);
    set (a, "Pitch Offset", "+99");
    EXPECT_EQ (clipNamed ("a").getTransposeSemitones (false), 3);
    EXPECT_EQ (get (a, "Pitch Offset").toString(), choices[24 - 3]);
}

TEST_F (AudioClipPanelTest, TheLoopSignatureIsTheTwoFieldRowAndEachClickWritesTheClip)
{
    auto item = makeSine ("loop", 2);
    open (clip ("a", 0, 4, sourced (item)));
    const auto a = selectionOf ({ "a" });
    auto& loop = clipNamed ("a").getLoopInfo();
    auto rows = panelClass().createPropertySet (a);
    auto* row = dynamic_cast<TimeSigSettingSelectableClass::TimeSigComp*> (rows.findComponent ("Time Signature"));
    ASSERT_NE (row, nullptr);

    // The row finds its Edit through the window that holds it, as in the pane.
    struct Holder  : public juce::Component, public SelectionManager::ComponentWithSelectionManager
    {
        SelectionManager* getSelectionManager() override     { return manager; }
        SelectionManager* manager = nullptr;
    } holder;

    // Has to be set before the row is added and refreshed, since the row looks for a selection
    // manager among the components that hold it.
    holder.manager = manager.get();
    holder.addAndMakeVisible (row);
    row->setBounds (0, 0, 240, 24);
    row->refresh();

    // A clip without a signature reads 0/0; the side not picked becomes 4.
    ASSERT_EQ (row->getNumerator(), 0);

    struct Case { const char* name; int third; int answer; const char* expected; };
    // The cases build on each other. From 0/0 the numerator 7 gives 7/4, as the empty side becomes
    // 4; the denominator 8 then keeps the 7 and gives 7/8; a dismissed menu leaves that alone.
    const Case cases[] = {
        { "7 from the numerator menu",      0, 7, "7/4" },
        { "8 from the denominator menu",    2, 8, "7/8" },
        { "a dismissed menu keeps it",      0, 0, "7/8" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        services.addAnswer (c.answer);
        MouseDriver (*row, &services).click (row->getThird (c.third).getCentre().toFloat());
        EXPECT_EQ (juce::String (loop.getNumerator()) + "/" + juce::String (loop.getDenominator()), c.expected);
        // Lets the row read the signature just written, so the next click starts from what the
        // clip now holds.
        row->refresh();
    }

    // The row belongs to the property set, so it is taken out of the holder before either of them
    // goes.
    holder.removeChildComponent (row);
}

TEST_F (AudioClipPanelTest, TheMarkerMenuEditsTheSourcesMarkersAtTheCursorAndShowsThem)
{
    auto item = makeSine ("marked", 2);
    open (clip ("a", 2, 4, sourced (item)) + clip ("nothing", 8, 4));
    const auto a = selectionOf ({ "a" });
    auto& view = edit->getViewState();
    auto* settings = UserSettings::getInstance();
    // This flag is a user setting and not part of the Edit, so the test gives it a known state
    // first and puts it back to off at the end.
    settings->setFlagByte (AudioClipBaseSelectableClass::showMarkersFlag, false);

    // Reads the marks from the project item, since that is where the menu writes them: they belong
    // to the source and not to the clip.
    auto marks = [&]
    {
        juce::StringArray m;

        for (auto t : item->getMarks())
            m.add (juce::String (t, 2));

        return m.joinIntoString (" ");
    };

    // Each item's id, "-" when disabled, "*" when ticked.
    auto menuAt = [&] (double cursor)
    {
        juce::StringArray items;
        // The clip starts at 2 s on the timeline, so subtracting 2 turns the cursor into a time
        // within the clip.
        const auto menu = AudioClipBaseSelectableClass::createMarkerMenu (clipNamed ("a"), cursor - 2.0);

        // Entries with the id 0, such as separators, can't be chosen and are left out.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (auto& i = it.getItem(); i.itemID != 0)
                items.add (juce::String (i.itemID) + (i.isEnabled ? "" : "-") + (i.isTicked ? "*" : ""));

        return items.joinIntoString (" ");
    };

    struct Case { const char* name; double cursor; int answer; const char* marks; const char* menuAfter; };
    // Each case starts from the marks the one before left. The clip runs from 2 s to 6 s, so the
    // cursor at 4.5 adds a mark at 2.50. With the cursor at 4.0, clip time 2.0, the nearest mark
    // is that 2.50 and it moves to 2.00. At 3.2, clip time 1.2, the nearest is 1.00 and it is
    // deleted.
    const Case cases[] = {
        { "before the clip: nothing to add",    1.0, 1, "",          "1- 2- 3- 4" },
        { "inside: added at the clip time",     3.0, 1, "1.00",      "1 2 3 4" },
        { "a second one",                       4.5, 1, "1.00 2.50", "1 2 3 4" },
        { "the nearest moves to the cursor",    4.0, 2, "1.00 2.00", "1 2 3 4" },
        { "the nearest goes",                   3.2, 3, "2.00",      "1 2 3 4" },
        { "dismissed",                          3.2, 0, "2.00",      "1 2 3 4" },
        { "shown from now on",                  3.2, 4, "2.00",      "1 2 3 4*" },
        { "past the end: delete only",          6.0, 3, "",          "1- 2- 3- 4*" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The menu takes its place from the view's cursor, so the cursor is set before the row is
        // pressed.
        view.cursorPosition = c.cursor;
        services.addAnswer (c.answer);
        set (a, "Adjust Markers<p>", {});
        EXPECT_EQ (marks(), c.marks);
        EXPECT_EQ (menuAt (c.cursor), c.menuAfter);
    }

    EXPECT_TRUE (settings->getFlagByte (AudioClipBaseSelectableClass::showMarkersFlag));

    // A clip without a source says so and shows no menu.
    services.clearShownItems();
    services.addAnswer (1);
    set (selectionOf ({ "nothing" }), "Adjust Markers<p>", {});
    // Exactly one item shown means that the message came and no menu followed it.
    ASSERT_EQ (services.getShownItems().size(), 1u);
    EXPECT_EQ (services.getShownItems()[0].text, "This clip doesn't refer back to any source material");
    settings->setFlagByte (AudioClipBaseSelectableClass::showMarkersFlag, false);
}

TEST_F (AudioClipPanelTest, CreateCompAndRenderClipOfferTheirMenusForTheSelectedClips)
{
    auto item = makeSine ("both", 2);
    open (clip ("a", 0, 4, sourced (item)) + clip ("b", 5, 4, sourced (item)));
    const auto both = selectionOf ({ "a", "b" });

    // Opens a row's menu and dismisses it with 0, so neither row changes the clips and the second
    // call meets the same selection as the first. The number in brackets after each entry is its
    // id.
    auto menuFor = [&] (const char* row)
    {
        services.addAnswer (0);
        set (both, row, {});
        return services.getLastMenu().describe();
    };

    EXPECT_TRUE (menuFor ("Create Comp").startsWith ("Leave existing clips [1]\nReplace selected clips [2]")) << services.getLastMenu().describe();
    EXPECT_TRUE (menuFor ("Render Clip").startsWith ("Merge the selected clips [1]\n")) << services.getLastMenu().describe();
    EXPECT_NO_THROW (clipNamed ("a"));
    EXPECT_NO_THROW (clipNamed ("b"));
}

TEST_F (AudioClipPanelTest, TheSourceFileIsAnAbsoluteFileOrWhatTheUserFinds)
{
    auto item = makeSine ("first", 2);
    auto other = makeSine ("second", 2);
    open (clip ("a", 0, 4, sourced (item)));
    const auto a = selectionOf ({ "a" });
    const auto firstFile = clipNamed ("a").getSourceFile();

    // "second.wav" does exist in the project's folder, but a bare name is no absolute path and is
    // refused. "$nothing" shows that a leading $ has no effect unless a known command follows.
    for (auto* bad : { "second.wav", "", "$nothing" })
    {
        SCOPED_TRACE (bad);
        set (a, "File", bad);
        EXPECT_EQ (clipNamed ("a").getSourceFile(), firstFile);
    }

    set (a, "File", project->getDirectory().getFullPathName());   // a folder
    EXPECT_EQ (clipNamed ("a").getSourceFile(), firstFile);

    // "$browse" asks; a folder or a missing file as the answer changes nothing, a file does.
    for (auto answer : { project->getDirectory(), project->getDirectory().getChildFile ("missing.wav") })
    {
        services.addFileAnswer (answer);
        set (a, "File", "$browse");
        EXPECT_EQ (clipNamed ("a").getSourceFile(), firstFile);
    }
    // The same request as in the loop before, now answered with a real file, which shows that the
    // refusals came from the answers and not from "$browse" itself.
    services.addFileAnswer (other->getSourceFile());
    set (a, "File", "$browse");
    EXPECT_EQ (clipNamed ("a").getSourceFile(), other->getSourceFile());

    set (a, "File", firstFile.getFullPathName());
    EXPECT_EQ (clipNamed ("a").getSourceFile(), firstFile);
}

TEST_F (AudioClipPanelTest, AMissingSourceIsFoundByNameInAChosenFolder)
{
    auto item = makeSine ("lost", 2);
    open (clip ("a", 0, 4, sourced (item)));
    const auto a = selectionOf ({ "a" });
    // Two folders below the one chosen later, so the search has to go down into subfolders to find
    // it.
    auto moved = appDataFolder.getChildFile ("Elsewhere").getChildFile ("deep").getChildFile ("lost.wav");
    ASSERT_TRUE (moved.getParentDirectory().createDirectory() && item->getSourceFile().moveFileTo (moved));
    ASSERT_FALSE (clipNamed ("a").getSourceFile().existsAsFile());

    // Cancelled at the question: nothing changes.
    services.addAnswer (0);
    set (a, "Set Source File...", "Set Source File...");
    EXPECT_FALSE (clipNamed ("a").getSourceFile().existsAsFile());

    // "Search Directory", the folder above it, then "OK" for the one match.
    services.clearShownItems();
    // The answers are given in the order in which they are asked for: the question, the folder,
    // then the confirmation. The progress window between them takes none.
    services.addAnswer (1);
    services.addFileAnswer (appDataFolder.getChildFile ("Elsewhere"));
    services.addAnswer (1);
    set (a, "Set Source File...", "Set Source File...");
    EXPECT_EQ (clipNamed ("a").getSourceFile(), moved);

    juce::StringArray kinds;

    for (auto& shown : services.getShownItems())
        kinds.add (shown.kind);

    // Checks the order of the dialogs as well as their number, so a step left out or asked twice
    // fails.
    EXPECT_EQ (kinds.joinIntoString (" "), "yesNoCancel folder progress okCancel");
}

TEST_F (AudioClipPanelTest, DeletingClipsWithTheirSourcesTrashesOnlySourcesNothingElsePlays)
{
    // The trash of this test's own home.
    const auto previousDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    ::setenv ("XDG_DATA_HOME", appDataFolder.getChildFile ("share").getFullPathName().toRawUTF8(), 1);

    auto alone = makeSine ("alone", 2);
    auto shared = makeSine ("shared", 2);
    const auto aloneFile = alone->getSourceFile(), sharedFile = shared->getSourceFile();
    // "shared" is played by "b", which is deleted, and by "other", which stays. That use outside
    // the selection is what must keep the file in place, while "alone" has no other user.
    auto& e = open (clip ("a", 0, 4, sourced (alone)) + clip ("b", 5, 4, sourced (shared)) + clip ("other", 10, 4, sourced (shared)));
    const auto selection = selectionOf ({ "a", "b" });

    // Control: "Cancel" deletes nothing.
    services.addAnswer (0);
    ClipPanelMenus::deleteClipsAndMaterial (selection);
    EXPECT_NO_THROW (clipNamed ("a"));
    EXPECT_TRUE (aloneFile.existsAsFile());

    services.clearShownItems();
    services.addAnswer (1);
    ClipPanelMenus::deleteClipsAndMaterial (selection);

    // The question says what cannot be undone and names the source that stays.
    ASSERT_FALSE (services.getShownItems().empty());
    // A copy of the first item shown, which is the question itself, whatever else was shown after
    // it.
    const auto question = services.getShownItems().front();
    EXPECT_EQ (question.kind, "okCancel");
    EXPECT_TRUE (question.text.contains ("cannot be undone")) << question.text;
    EXPECT_TRUE (question.text.contains ("shared.wav")) << question.text;
    EXPECT_FALSE (question.text.contains ("alone.wav")) << question.text;

    EXPECT_THROW (clipNamed ("a"), std::runtime_error);
    EXPECT_THROW (clipNamed ("b"), std::runtime_error);
    EXPECT_FALSE (aloneFile.existsAsFile());
    // The file was moved and not erased: it is found under its own name in the trash of this
    // test's data folder.
    EXPECT_TRUE (DesktopTrash::getHomeTrashFolder().getChildFile ("files").getChildFile ("alone.wav").existsAsFile());
    EXPECT_TRUE (sharedFile.existsAsFile());
    EXPECT_EQ (clipNamed ("other").getSourceFile(), sharedFile);

    // The clips come back with undo; the shared source never went.
    e.getUndoManager().undo();
    EXPECT_NO_THROW (clipNamed ("b"));
    EXPECT_EQ (clipNamed ("b").getSourceFile(), sharedFile);

    ::setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
}

TEST_F (AudioClipPanelTest, TheMissingSourceSearchEndsInALinkLoopAndStopsAtItsBound)
{
    auto root = juce::File::createTempFile ("search");
    ASSERT_TRUE (root.getChildFile ("a/b").createDirectory());
    ASSERT_TRUE (root.getChildFile ("a/b/lost.wav").replaceWithText ("x"));
    ASSERT_TRUE (root.getChildFile ("c/lost.wav").create());

    // A link back up the tree: followed without a bound, the walk would never end.
    ASSERT_TRUE (root.getChildFile ("a").createSymbolicLink (root.getChildFile ("a/b/up"), true));

    // The link makes "a/b/lost.wav" reachable again as "a/b/up/b/lost.wav" and so on without end.
    // The file has to be listed once, under its real path, and well before the bound of 1000.
    auto found = MissingSourceSearch::findFilesNamed (root, "lost.wav", 1000);
    juce::StringArray names;

    for (auto& f : found)
        names.add (f.getRelativePathFrom (root));

    // Folders are read in no fixed order, so the names are sorted before they are compared.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (" "), "a/b/lost.wav c/lost.wav");

    // A bound of one file looked at finds at most one.
    EXPECT_LE (MissingSourceSearch::findFilesNamed (root, "lost.wav", 1).size(), 1);

    root.deleteRecursively();
}

TEST_F (AudioClipPanelTest, TheMissingSourceSearchFindsWhatFindFindsFollowingLinks)
{
    auto root = juce::File::createTempFile ("search");
    // Writes a small file and makes the folders above it. It returns false on failure, so the
    // calls can be joined in one ASSERT.
    auto make = [&] (const char* path)
    {
        auto f = root.getChildFile (juce::String::fromUTF8 (path));
        return f.getParentDirectory().createDirectory() && f.replaceWithText ("x");
    };

    // Covers what a simple walk may get wrong: a hidden folder, a name outside ASCII, another file
    // beside a match, and a longer name that merely begins with the one wanted.
    ASSERT_TRUE (make ("a/b/lost.wav") && make ("c/lost.wav") && make (".hidden/lost.wav") && make ("c/other.wav")
                  && make ("n/l\u00e4uft.wav") && make ("n/lost.wav.bak"));
    ASSERT_TRUE (root.getChildFile ("d").createDirectory() && root.getChildFile ("e").createDirectory());

    // A link to a file counts as the file; one to nothing is nothing; one up the tree ends.
    ASSERT_TRUE (root.getChildFile ("c/lost.wav").createSymbolicLink (root.getChildFile ("d/lost.wav"), true));
    ASSERT_TRUE (root.getChildFile ("gone.wav").createSymbolicLink (root.getChildFile ("e/lost.wav"), true));
    ASSERT_TRUE (root.getChildFile ("a").createSymbolicLink (root.getChildFile ("a/b/up"), true));

    for (auto* name : { "lost.wav", "l\u00e4uft.wav", "missing.wav" })
    {
        SCOPED_TRACE (name);
        // The literal holds UTF-8 bytes, so it is decoded explicitly. Otherwise the name with the
        // umlaut would not match the file made above.
        const auto wanted = juce::String::fromUTF8 (name);
        juce::StringArray ours;

        for (auto& f : MissingSourceSearch::findFilesNamed (root, wanted, 1000))
            ours.add (f.getRelativePathFrom (root));

        // Not checked afterwards, because find also reports failure when it meets a link loop,
        // though its list is complete.
        int exitCode = -1;
        juce::StringArray theirs;

        // find warns of the loop on the same stream; its findings are the paths.
        for (auto& line : juce::StringArray::fromLines (runProgram ({ "find", "-L", root.getFullPathName(), "-type", "f", "-name", wanted }, exitCode)))
            if (line.startsWith (root.getFullPathName() + "/"))
                theirs.add (juce::File (line).getRelativePathFrom (root));

        ours.sort (false);
        theirs.sort (false);
        EXPECT_EQ (ours.joinIntoString (" "), theirs.joinIntoString (" "));
    }

    // Two empty lists would also be equal, so the number is fixed here: the files in "a/b", "c"
    // and ".hidden" and the link in "d" make 4.
    EXPECT_EQ (MissingSourceSearch::findFilesNamed (root, "lost.wav", 1000).size(), 4);
    root.deleteRecursively();
}

//==============================================================================
TEST_F (AudioClipPanelTest, TheClipsPreviewRowEditsItsLoopPointsAndRangeWithUndo)
{
    auto item = makeSine ("loop", 1);
    auto& e = open (clip ("a", 0, 4, sourced (item)));
    auto& a = clipNamed ("a");

    // The row sits where the warp editor would, and shows the clip's file.
    MediaPreviewComponent* row = nullptr;
    auto rows = panelClass().createPropertySet (selectionOf ({ "a" }));

    for (int i = 0; i < rows.getNumComponents(); ++i)
        if (auto* r = dynamic_cast<MediaPreviewComponent*> (rows.getComponent (i).get()))
            row = r;

    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->gridX, 8);
    EXPECT_EQ (row->gridHeight, 7);
    EXPECT_TRUE (row->isClipMode());
    EXPECT_EQ (row->getItem(), item);

    // 4 s over 400 pixels from x 2, at 48 kHz.
    row->setBounds (0, 0, 430, 100);
    // Turns a time into an x position in the row: 100 pixels a second from x 2, so 1.0 s is at 102
    // and must come out as sample 48000, and 1.5 s as 72000.
    auto xOf = [] (double t) { return 2.0f + (float) t * 100.0f; };

    e.getUndoManager().beginNewTransaction();
    row->addMarkerAt (xOf (1.0));
    ASSERT_EQ (a.getLoopInfo().getNumLoopPoints(), 1);
    EXPECT_EQ (a.getLoopInfo().getLoopPoint (0).position, 48000);
    EXPECT_EQ (a.getLoopInfo().getLoopPoint (0).type, 0);
    ASSERT_EQ (row->getNumMarkers(), 1);

    row->moveMarker (0, xOf (1.5));
    EXPECT_EQ (a.getLoopInfo().getLoopPoint (0).position, 72000);

    // Range ends: the out end moved before the in end swaps them; left of the start stops at 0.
    struct Case { bool inEnd; double t; juce::int64 in, out; };
    // Each case goes on from the one before, in samples at 48 kHz. The out end reads -1 until it
    // is first moved. Moving it to 1 s, before the in end at 2 s, gives 48000 and 96000 in the
    // right order, and 9 s stops at the end of the file, 4 x 48000 = 192000.
    const Case cases[] =
    {
        { true,  2.0,  96000, -1 },
        { false, 1.0,  48000, 96000 },
        { true, -1.0,  0,     96000 },
        { false, 9.0,  0,     192000 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inEnd ? "in " : "out ") + juce::String (c.t));
        row->moveRangeMarker (c.inEnd ? *row->getInRangeMarker() : *row->getOutRangeMarker(), xOf (c.t));
        EXPECT_EQ (a.getLoopInfo().getInMarker(), c.in);
        EXPECT_EQ (a.getLoopInfo().getOutMarker(), c.out);
    }

    // The in marker's bar stands at its time.
    EXPECT_EQ (row->getInRangeMarker()->getX(), 2);

    row->deleteMarker (0);
    EXPECT_EQ (a.getLoopInfo().getNumLoopPoints(), 0);
    EXPECT_EQ (row->getNumMarkers(), 0);

    // The changes went through the Edit's undo manager: an undo brings the point back.
    e.getUndoManager().undo();
    // The point returns at its moved place, 72000, so the delete was an undo step of its own. Had
    // it shared one with the add and the move, the undo would have left no point.
    ASSERT_EQ (a.getLoopInfo().getNumLoopPoints(), 1);
    EXPECT_EQ (a.getLoopInfo().getLoopPoint (0).position, 72000);
}

TEST_F (AudioClipPanelTest, TheClipsPreviewRowSaysWhileItsReversedFileIsStillToBeRendered)
{
    auto item = makeSine ("loop", 1);
    open (clip ("a", 0, 4, sourced (item)));
    auto& a = clipNamed ("a");

    // The control: the plain clip shows its file.
    MediaPreviewComponent plain (a, selectionOf ({ "a" }));
    EXPECT_GT (plain.getLength(), 0.0);
    EXPECT_FALSE (plain.getDetails().startsWith ("("));

    // Reversed, its file comes from a render that starts on a timer: no messages are
    // delivered here, so it cannot have run yet.
    a.setIsReversed (true);
    ASSERT_TRUE (a.needsRender());
    // Built after the clip was reversed, so it asks for the new file from the start. Pumping
    // messages between these lines could let the render begin and make the result depend on
    // timing.
    MediaPreviewComponent reversed (a, selectionOf ({ "a" }));
    // A length of 0 and no overlay mean that the row shows nothing yet, rather than the sound of
    // the file before it was reversed.
    EXPECT_EQ (reversed.getLength(), 0.0);
    EXPECT_EQ (reversed.getOverlay(), nullptr);
    EXPECT_TRUE (reversed.getDetails() == "(Rendering preview)" || reversed.getDetails().startsWith ("(Reversing"))
        << reversed.getDetails();
}

} // namespace fervaline_test
