/*
 * Tests the comp editor that lies over a track's lane, using one comp shared by tracks a and b.
 * Some tests build a bare editor through makeEditor(), with a fixed scale that turns pixels
 * straight into times, and drive it with a simulated mouse or paint it to an image. The others
 * open a whole window and look at the editors its rows carry. Edits are judged by reading track
 * a's sections back from the comp as text, so a gesture passes by what it stored, not by what the
 * editor drew.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/edit/TrackCompEditor.h"
#include "ui/edit/TrackCompEditorList.h"
#include "ui/propertypanels/TrackCompViewItems.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;
using TrackCompEditor = TrackComponent::CompEditor;

namespace
{
    // Tracks a and b in one comp: a until 2 s, b until 5 s, a until 8 s; c in none.
    juce::String compEdit()
    {
        // A section stores its end but no start: it begins where the one before it ends, so the
        // order in the XML matters. Ends 2, 5 and 8 give a 0-2 s, b 2-5 s and a 5-8 s.
        auto section = [] (const char* t, double end)
        {
            return "<COMPSECTION track=\"1234/" + juce::String (t) + "\" end=\"" + juce::String (end) + "\"/>";
        };

        // compGroup 0 puts a and b into the comp; c has no such property and so serves as the
        // ungrouped track.
        return "<EDIT>" + EditWindowTest::track ("a", {}, "compGroup=\"0\"") + EditWindowTest::track ("b", {}, "compGroup=\"0\"")
                 + EditWindowTest::track ("c") + "<TRACKCOMPS><TRACKCOMP name=\"takes\">" + section ("a", 2) + section ("b", 5)
                 + section ("a", 8) + "</TRACKCOMP></TRACKCOMPS></EDIT>";
    }

    // Returns the first track of that name, or null if there is none. Callers here mostly use the
    // result unchecked, so the names they pass must occur in compEdit().
    Track* trackNamed (const Edit& e, const juce::String& name)
    {
        for (auto* t : collectAllTracks (e))
            if (t->getName() == name)
                return t;

        return nullptr;
    }

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
}

//==============================================================================
class TrackCompEditorTest  : public EditWindowTest
{
protected:
    // The editor was built on a track and a comp of the Edit, so it goes before the base fixture
    // tears down. isAltDown is static: left set, a test's pretend Alt key would carry over into
    // the next test.
    void TearDown() override
    {
        editor = nullptr;
        TrackCompEditor::isAltDown = nullptr;
        EditWindowTest::TearDown();
    }

    /** An editor of track a, 100 pixels over 0 .. 10 s (0.1 s a pixel). */
    TrackCompEditor& makeEditor (bool editing, double viewStart = 0.0)
    {
        openEditFromXml (compEdit());
        auto* a = trackNamed (*edit, "a");
        auto comp = edit->getTrackCompManager().getTrackCompForTrack (a);
        editor = std::make_unique<TrackCompEditor> (*a, *comp);
        // Captured by value, because the editor calls this long after makeEditor() has returned.
        editor->isCompEditingMode = [editing] { return editing; };
        editor->setBounds (0, 0, 100, 20);
        // Pixel x shows the time viewStart + x / 10: with a start of 0 pixel 30 is 3 s, with a
        // start of -2 it is 1 s.
        editor->setVisibleRange (viewStart, viewStart + 10.0, true);
        return *editor;
    }

    /** Track a's sections as "start-end" in tenths of a second: "0-20,50-80". */
    juce::String sectionsOfA() const
    {
        juce::StringArray parts;

        // Rounding to whole tenths keeps small floating-point errors of a drag out of the
        // comparison; a section of 2.7 to 3.5 s reads "27-35".
        for (auto& s : editor->getComp().getSectionsWithTimes (trackNamed (*edit, "a")))
            parts.add (juce::String (juce::roundToInt (s.start * 10)) + "-" + juce::String (juce::roundToInt (s.end * 10)));

        return parts.joinIntoString (",");
    }

    // y 10 is the middle of the 20-pixel-high editor. With the view starting at 0, x is also the
    // time in tenths of a second, the unit sectionsOfA() uses.
    static juce::Point<float> at (int x)      { return { (float) x, 10.0f }; }

    // Stays null in the tests that open a window, where the rows have their own editors.
    std::unique_ptr<TrackCompEditor> editor;
};

TEST_F (TrackCompEditorTest, OutsideCompEditingItTakesNoClicksAndOnlyDarkensTheOtherTracksTime)
{
    auto& e = makeEditor (false);
    EXPECT_FALSE (e.hitTest (10, 10));
    ASSERT_EQ (sectionsOfA(), "0-20,50-80");

    auto image = fervaline_test::paintToImage (e);
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0) << "a's own time";
    // 153 is 0.6 of 255. Pixel 30 is 3 s, within b's 2-5 s; pixel 90 below is 9 s, after the last
    // section's end at 8 s.
    EXPECT_NEAR (image.getPixelAt (30, 10).getAlpha(), 153, 2) << "b's time";
    EXPECT_EQ (image.getPixelAt (30, 10).getRed(), 0);
    EXPECT_NEAR (image.getPixelAt (90, 10).getAlpha(), 153, 2) << "no one's time";

    // The control: in comp-editing mode the same editor takes clicks.
    e.isCompEditingMode = [] { return true; };
    EXPECT_TRUE (e.hitTest (10, 10));
    TrackCompEditor::isAltDown = [] { return true; };
    EXPECT_FALSE (e.hitTest (10, 10)) << "Alt lets clicks through to the lane";
}

TEST_F (TrackCompEditorTest, InCompEditingTheColoursShadeTheTimeAndAltHalvesThem)
{
    auto& e = makeEditor (true);
    const auto& comp = e.getComp();

    auto image = fervaline_test::paintToImage (e);
    // The samples lie at 1 s in a's section, 3 s in b's, and 1.9 s, the last pixel before a's
    // section ends at 2 s.
    auto own = image.getPixelAt (10, 10), other = image.getPixelAt (30, 10), edge = image.getPixelAt (19, 10);
    EXPECT_NEAR (own.getFloatAlpha(), 0.6f, 0.02f);
    EXPECT_NEAR (own.getGreen(), comp.includedColour.get().getGreen(), 3) << "the comp's included green";
    EXPECT_LT (own.getRed(), 10);
    EXPECT_NEAR (other.getFloatAlpha(), 0.6f, 0.02f);
    EXPECT_GT (other.getRed(), other.getGreen() + 100) << "the comp's excluded red";
    EXPECT_GT (edge.getRed(), own.getRed() + 60) << "a light strip on the section's edge";

    TrackCompEditor::isAltDown = [] { return true; };
    auto light = fervaline_test::paintToImage (e);
    EXPECT_NEAR (light.getPixelAt (10, 10).getFloatAlpha(), 0.3f, 0.02f);
    EXPECT_NEAR (light.getPixelAt (30, 10).getFloatAlpha(), 0.3f, 0.02f);
}

TEST_F (TrackCompEditorTest, AGestureStartsAtCompTimeZeroButNotBeforeIt)
{
    // Before 0 (the view starts at -2 s): nothing happens.
    {
        auto& e = makeEditor (true, -2.0);
        // The press is at -1.5 s and the release at 2.5 s, so the drag does reach valid time; it
        // is the place of the press that rules it out.
        fervaline_test::MouseDriver (e).dragFromTo (at (5), at (45));
        EXPECT_EQ (sectionsOfA(), "0-20,50-80");
    }

    // At 0 the first section is grabbed and moved.
    auto& e = makeEditor (true);
    fervaline_test::MouseDriver mouse (e);
    mouse.down (at (0));
    EXPECT_EQ (e.getDragMode(), TrackCompEditor::wholeSection);
    // 20 pixels are 2 s, so the section 0-2 s keeps its length and lands on 2-4 s.
    mouse.drag (at (20));
    mouse.up (at (20));
    EXPECT_EQ (sectionsOfA(), "20-40,50-80");
}

TEST_F (TrackCompEditorTest, ADragOnTimeOfNoSectionCreatesOneOnItsSecondStep)
{
    auto& e = makeEditor (true);
    fervaline_test::MouseDriver mouse (e);

    // 9.5 s lies after the last section.
    mouse.down (at (95));
    EXPECT_EQ (e.getDragMode(), TrackCompEditor::readyToCreate);
    // This step, not the press, fixes one end of the new section: 9.3 s, which is why the results
    // below end in 93 and not 95.
    mouse.drag (at (93));
    EXPECT_EQ (sectionsOfA(), "0-20,50-80") << "nothing on the first step";
    EXPECT_EQ (e.getDragMode(), TrackCompEditor::creating);

    // Moving left: a section of a ending where the first step was, its start at the mouse.
    mouse.drag (at (90));
    EXPECT_EQ (sectionsOfA(), "0-20,50-80,90-93");
    mouse.drag (at (85));
    EXPECT_EQ (sectionsOfA(), "0-20,50-80,85-93");
    mouse.up (at (85));

    // Moving right from the first step: the end follows the mouse.
    mouse.down (at (25));
    // The press at 2.5 s was in b's section, which counts as free time for a. The fixed end is
    // again the first step, here 2.7 s.
    mouse.drag (at (27));
    mouse.drag (at (30));
    mouse.drag (at (35));
    mouse.up (at (35));
    EXPECT_EQ (sectionsOfA(), "0-20,27-35,50-80,85-93");
}

TEST_F (TrackCompEditorTest, ClicksGiveSectionsToTheTrackAndShiftClicksTakeThemAway)
{
    auto& e = makeEditor (true);
    fervaline_test::MouseDriver mouse (e);

    mouse.click (at (60));
    EXPECT_EQ (sectionsOfA(), "0-20,50-80") << "a plain click on its own section changes nothing";

    mouse.click (at (10), shift);
    EXPECT_EQ (sectionsOfA(), "50-80");

    // Taking a's first section away left b's start at 2 s, so this click at 3 s hands over exactly
    // 2-5 s. The result stays separate from a's 5-8 s section although the two touch.
    mouse.click (at (30));
    EXPECT_EQ (sectionsOfA(), "20-50,50-80") << "b's section is a's now";
}

TEST_F (TrackCompEditorTest, RowsOfGroupedTracksCarryAnEditorOverTheirLane)
{
    open (compEdit());
    auto* a = stack().findTrackComponentFor (trackNamed (*edit, "a"));
    auto* c = stack().findTrackComponentFor (trackNamed (*edit, "c"));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (a->getCompEditor(), nullptr);
    EXPECT_EQ (a->getCompEditor()->getBounds(), a->getLane().getBounds());
    EXPECT_EQ (c->getCompEditor(), nullptr);

    auto* list = TrackCompEditor::EditorList::getInstance();
    ASSERT_NE (list, nullptr);
    // One each for a and b; c has none.
    EXPECT_EQ (list->getNumEditors(), 2);

    // Leaving the group takes the editor away; the last editor takes the list with it.
    trackNamed (*edit, "a")->state.setProperty ("compGroup", -1, nullptr);
    a->updateCompEditor();
    EXPECT_EQ (a->getCompEditor(), nullptr);
    // Closing the window destroys the rows and with them b's editor, the last one. getInstance()
    // must then answer null, so it may not create a list on demand.
    window = nullptr;
    EXPECT_EQ (TrackCompEditor::EditorList::getInstance(), nullptr);
}

// The editors show only while the view shows track comps; editing shows them too.
TEST_F (TrackCompEditorTest, TheEditorsShowOnlyWhileTheViewShowsTrackComps)
{
    open (compEdit());
    auto* a = stack().findTrackComponentFor (trackNamed (*edit, "a"));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (a->getCompEditor(), nullptr);
    ASSERT_FALSE (view().trackCompsVisible.get());
    EXPECT_FALSE (a->getCompEditor()->isVisible());

    // Each step starts from the state the one before it left, so the order of the table matters.
    struct Step { int itemID; bool visible, editable; };
    const Step steps[] =
    {
        { TrackCompViewItems::showTrackComps, true,  false },
        { TrackCompViewItems::showTrackComps, false, false },
        { TrackCompViewItems::editTrackComps, true,  true },     // editing shows them
        { TrackCompViewItems::editTrackComps, true,  false },    // and leaves them shown
        { 7,                                  true,  false },    // not an item
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.itemID);
        TrackCompViewItems::toggleTrackCompViewOption (view(), s.itemID);
        // The option changes only the view's state; the editors' visibility is checked after the
        // window has caught up with it.
        update();
        EXPECT_EQ (view().trackCompsVisible.get(), s.visible);
        EXPECT_EQ (view().trackCompsEditable.get(), s.editable);
        ASSERT_NE (a->getCompEditor(), nullptr);
        EXPECT_EQ (a->getCompEditor()->isVisible(), s.visible);
    }

    juce::PopupMenu m;
    TrackCompViewItems::addTrackCompViewItems (m, view());
    juce::PopupMenu::MenuItemIterator it (m);
    juce::StringArray items;

    while (it.next())
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text + (it.getItem().isTicked ? " ticked" : ""));

    // The steps ended with comps shown and editing off, hence the single tick. Items 3 and 4 are
    // the whole menu, which makes 7 above an unknown ID.
    EXPECT_EQ (items.joinIntoString ("|"), "3 Show track comps ticked|4 Edit track comps");
}
