#include "../PixelProbe.h"
#include "TagTestLibrary.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/tags/TagComponent.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/view/fervaline_TrackManager.h>

namespace fervaline_test
{

namespace
{
    using Content = TagComponent<TagManager>::TagContent;

    class TagComponentTest  : public WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
        }

        /** The cloud's buttons as "tag" or "[tag]" (selected), with "~" for half opacity. */
        static juce::String describe (TagComponent<TagManager>& cloud)
        {
            juce::StringArray shown;
            auto& content = cloud.getContent();

            for (int i = 0; i < content.getNumButtons(); ++i)
            {
                auto* b = content.getButton (i);
                auto text = b->getToggleState() ? "[" + b->getTag() + "]" : b->getTag();
                shown.add (b->getAlpha() < 0.75f ? "~" + text : text);
            }

            return shown.joinIntoString (" ");
        }

        void click (TagComponent<TagManager>& cloud, const juce::String& tag, juce::ModifierKeys mods = {})
        {
            auto* b = cloud.getContent().findButton (tag);
            ASSERT_NE (b, nullptr) << tag;
            MouseDriver mouse (*b, &services);
            mouse.click ({ 4.0f, 4.0f }, mods);
        }
    };
}

//==============================================================================
// The vocabulary is every active library's tags and the typed ones, trimmed, each once (case
// counts), in code-point order rather than the libraries' natural order; the selection keeps
// only what is still in it.
TEST_F (TagComponentTest, TheVocabularyIsTheActiveLibrariesTagsInCodePointOrder)
{
    TagTestLibrary loops, presets;
    loops.add ("drum|b10|Bass");
    loops.add (" drum |bass");
    auto preset = presets.add ("b2|Pads");

    TagManager manager (juce::Array<TaggedLibrary*> { &loops, &presets });
    manager.addUserTag ("  typed ");
    EXPECT_EQ (manager.addUserTag ("   "), juce::String());
    EXPECT_EQ (manager.getAllTags(), juce::StringArray ({ "Bass", "Pads", "b10", "b2", "bass", "drum", "typed" }));

    manager.selectTags ({ "Pads", "bass", "unknown" });
    EXPECT_EQ (manager.getSelectedTags(), juce::StringArray ({ "Pads", "bass" }));

    manager.setActiveLibraries ({ &loops });
    EXPECT_EQ (manager.getAllTags(), juce::StringArray ({ "Bass", "b10", "bass", "drum", "typed" }));
    EXPECT_EQ (manager.getSelectedTags(), juce::StringArray ({ "bass" }));

    // A library's change makes it stale: the preset's new tag shows once it is active again.
    setTags (preset, { "Keys" });
    manager.setActiveLibraries ({ &loops, &presets });
    EXPECT_TRUE (manager.getAllTags().contains ("Keys"));
    EXPECT_FALSE (manager.getAllTags().contains ("Pads"));
}

// Rows break before a button that would overflow; a button wider than the cloud sits alone on
// a row of its own (with no empty row above it); rows are 18 pixels apart.
TEST_F (TagComponentTest, ButtonsFlowIntoRows)
{
    struct Case { const char* what; juce::Array<int> widths; int width; std::vector<juce::Point<int>> places; int height; };
    const Case cases[] = {
        { "none",              {},               100, {},                                  2 },
        { "one row",           { 30, 30 },       100, { { 2, 2 }, { 34, 2 } },             18 },
        { "exactly full",      { 48, 48 },       100, { { 2, 2 }, { 52, 2 } },             18 },
        { "one pixel over",    { 48, 49 },       100, { { 2, 2 }, { 2, 20 } },             36 },
        { "wide one first",    { 150, 20 },      100, { { 2, 2 }, { 2, 20 } },             36 },
        { "wide one between",  { 20, 150, 20 },  100, { { 2, 2 }, { 2, 20 }, { 2, 38 } },  54 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto rects = Content::layOut (c.widths, c.width);
        ASSERT_EQ ((size_t) rects.size(), c.places.size());

        for (int i = 0; i < rects.size(); ++i)
        {
            EXPECT_EQ (rects[i].getPosition(), c.places[(size_t) i]) << i;
            EXPECT_EQ (rects[i].getHeight(), 16);
        }

        EXPECT_EQ (rects.isEmpty() ? 2 : rects.getLast().getBottom(), c.height);
    }
}

// A click toggles a tag, a Ctrl click leaves it alone selected; a right click with removal
// allowed offers "Remove tag" and asks before taking it off every library item.
TEST_F (TagComponentTest, ClicksSelectAndRightClicksRemove)
{
    TagTestLibrary loops;
    auto a = loops.add ("red|green");
    auto b = loops.add ("blue|red");
    TagManager manager (juce::Array<TaggedLibrary*> { &loops });
    TagComponent<TagManager> cloud (manager);
    cloud.setBounds (0, 0, 300, 60);
    cloud.updateTags();
    EXPECT_EQ (describe (cloud), "blue green red");
    EXPECT_EQ (cloud.getContent().findButton ("blue")->getWidth(),
               (int) std::ceil (TagSelectorButton::getTagFont().getStringWidthFloat ("blue")) + 16);

    click (cloud, "red");
    click (cloud, "blue");
    EXPECT_EQ (describe (cloud), "[blue] green [red]");
    click (cloud, "red");
    EXPECT_EQ (describe (cloud), "[blue] green red");
    click (cloud, "green", juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (describe (cloud), "blue [green] red");
    EXPECT_EQ (manager.getSelectedTags(), juce::StringArray ({ "green" }));

    // Removal: dismissed menu, cancelled question, then confirmed.
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    services.addAnswer (0);
    click (cloud, "red", right);
    services.addAnswer (1);
    services.addAnswer (0);
    click (cloud, "red", right);
    EXPECT_EQ (getTags (a), juce::StringArray ({ "red", "green" }));

    services.addAnswer (1);
    services.addAnswer (1);
    click (cloud, "red", right);
    EXPECT_EQ (getTags (a), juce::StringArray ({ "green" }));
    EXPECT_EQ (getTags (b), juce::StringArray ({ "blue" }));
    ASSERT_TRUE (pumpUntil ([&] { return describe (cloud) == "blue [green]"; })) << describe (cloud);

    // Without removal a right click does nothing at all (no menu is asked).
    cloud.allowRemoval = false;
    services.clearShownItems();
    click (cloud, "blue", right);
    EXPECT_EQ (services.getShownItems().size(), 0);
    EXPECT_EQ (describe (cloud), "blue [green]");
}

// Selected tags are filled brighter than the rest; a partial tag is drawn at half opacity.
TEST_F (TagComponentTest, SelectedAndPartialTagsAreDrawnApart)
{
    TagTestLibrary loops;
    loops.add ("aaaa|bbbb|cccc");
    TagManager manager (juce::Array<TaggedLibrary*> { &loops });
    manager.selectTags ({ "aaaa", "cccc" });
    manager.extraTagsCallback = [] { return juce::StringArray ({ "cccc" }); };

    TagComponent<TagManager> cloud (manager);
    cloud.setBounds (0, 0, 300, 40);
    cloud.updateTags();
    ASSERT_EQ (describe (cloud), "[aaaa] bbbb ~[cccc]");

    auto probe = PixelProbe::ofComponent (cloud, containerBackground);

    // Inside the pill, left of its text.
    auto fillOf = [&] (const juce::String& tag, juce::Colour expected, int tolerance)
    {
        auto r = cloud.getContent().findButton (tag)->getBounds();
        return probe.hasColourAt (r.getX() + 3, r.getCentreY(), expected, tolerance);
    };

    const auto on = TagSelectorButton::getFillColour (true, false), off = TagSelectorButton::getFillColour (false, false);
    EXPECT_GT (std::abs (getPerceivedBrightness (on) - getPerceivedBrightness (off)), 0.1f);
    EXPECT_TRUE (fillOf ("aaaa", on, 8));
    EXPECT_TRUE (fillOf ("bbbb", off, 8));
    EXPECT_FALSE (fillOf ("bbbb", on, 8));
    EXPECT_TRUE (fillOf ("cccc", containerBackground.interpolatedWith (on, 0.5f), 10));
    EXPECT_FALSE (fillOf ("cccc", on, 10));
}

// The same cloud over an Edit's track tags: "_" shows as a blank, a Ctrl click enables only that
// tag, and a right click removes a tag from every track after the tracks' own question.
TEST_F (TagComponentTest, TheTrackCloudWorksOnTheEditsTrackTags)
{
    openEditFromXml ("<EDIT><TRACK name=\"A\" tags=\"big_lead|drums\"/><TRACK name=\"B\" tags=\"drums\"/></EDIT>");
    auto& tracks = edit->getViewState().getTrackManager();
    TagComponent<fervaline_engine::TrackManager> cloud (tracks);
    cloud.setBounds (0, 0, 300, 60);
    cloud.updateTags();

    auto& content = cloud.getContent();
    ASSERT_EQ (content.getNumButtons(), 2);
    EXPECT_EQ (content.getButton (0)->getShownText(), "big lead");

    auto clickTag = [&] (int index, juce::ModifierKeys mods)
    {
        MouseDriver mouse (*content.getButton (index), &services);
        mouse.click ({ 4.0f, 4.0f }, mods);
    };

    clickTag (0, {});
    clickTag (1, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (tracks.getEnabledTags(), juce::StringArray ({ "drums" }));
    EXPECT_TRUE (content.getButton (1)->getToggleState());
    EXPECT_FALSE (content.getButton (0)->getToggleState());

    services.addAnswer (1);
    services.addAnswer (1);
    clickTag (1, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (tracks.getAllTags(), juce::StringArray ({ "big_lead" }));

    bool askedAboutTracks = false;

    for (auto& item : services.getShownItems())
        askedAboutTracks = askedAboutTracks || item.text.contains ("This will remove the tag from all tracks");

    EXPECT_TRUE (askedAboutTracks);
}

} // namespace fervaline_test
