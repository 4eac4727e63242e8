/*
 * Exercises the plug-in selector in-process: which types a search keeps, how tiles are sized and
 * laid out in rows, what picture a tile shows, and when the selector holds an image of what lies
 * beneath it. Helpers build a known set of types as a FilterSubset, whose ownership passes to the
 * selector. The tests then drive the selector through its model, slider, search text or viewport
 * and read back rows, tiles and pixels. The backdrop tests count the paints of a component placed
 * underneath and compare snapshots, so their state changes and snapshots depend on the order in
 * which they run.
 */
#include "ui/LookAndFeelInstances.h"
#include "ui/PredefinedGraphics.h"
#include "ui/edit/filtercomponents/PluginSelector.h"
#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include "support/fervaline_TestSupport.h"

using namespace fervaline_test;
using namespace fervaline_engine;
using PluginTree = juce::KnownPluginList::PluginTree;
using Model = PluginSelector::PluginListModel;

namespace
{
    // The name alone decides the path and the id, so two calls with the same name describe the
    // same plug-in. The maker is passed separately because the search looks at it too.
    juce::PluginDescription selectorPlugin (const juce::String& name, const juce::String& maker)
    {
        juce::PluginDescription d;
        d.name = name;
        d.manufacturerName = maker;
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = "/plugins/" + name + ".vst3";
        d.uniqueId = name.hashCode();
        return d;
    }

    /** Built-ins, racks ("My Rack"), and three external plug-ins, one in a folder. */
    std::unique_ptr<FilterSubset> makeSelectorRoot()
    {
        PluginTree tree;
        // The tree's subFolders array owns what is added to it, so the bare new needs no matching
        // delete here.
        auto* fx = tree.subFolders.add (new PluginTree());
        fx->folder = "FX";
        fx->plugins.add (selectorPlugin ("Warm Chorus", "Acme Audio"));
        tree.plugins.add (selectorPlugin ("Tape Delay", "Birch"));
        // The two Acme makers differ in case, and one of their plug-ins sits in a folder while the
        // other is at the top level. One search for the maker therefore tests both case and
        // nesting.
        tree.plugins.add (selectorPlugin ("Grit", "acme labs"));

        FilterSubset::Sources sources;
        sources.rackTypeNames.add ("My Rack");
        return std::make_unique<FilterSubset> (sources, tree, 0);
    }

    // Keeps the model's order, and StringArray compares element by element, so a test using this
    // checks the order of the types as well as which ones are there.
    juce::StringArray namesOf (const Model& model)
    {
        juce::StringArray names;

        for (auto* t : model.getTypes())
            names.add (t->description.name);

        return names;
    }

    class PluginSelectorTest  : public ScratchAppDataTest {};
}

TEST_F (PluginSelectorTest, TheSearchKeepsTypesWhoseNameOrMakerHoldsTheTextIgnoringCase)
{
    PluginSelector selector (makeSelectorRoot());
    auto& model = selector.getModel();
    // Counted before any search, as the reference for the cleared search below. More than three
    // means that the list holds something besides the three external plug-ins.
    const int all = model.getTypes().size();
    ASSERT_GT (all, 3);

    struct Case { const char* text; juce::StringArray names; };
    const Case cases[] = { { "ACME", { "Warm Chorus", "Grit" } },        // by maker, either case
                           { "tape", { "Tape Delay" } },                  // by name
                           { "zzz", {} },                                 // nothing: no rows
                           { "", {} } };                                  // every type again

    // One selector goes through the cases in this order, so the empty text comes right after a
    // search that matched nothing and has to bring the full list back.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        selector.setSearchText (c.text);

        // For the empty text the names in the table are not used. The count is compared instead,
        // since the table does not list the built-ins.
        if (juce::String (c.text).isEmpty())
            EXPECT_EQ (model.getTypes().size(), all);
        else
            EXPECT_EQ (namesOf (model), c.names);

        // No match must leave no row at all, not one row without tiles.
        EXPECT_EQ (model.getRows().isEmpty(), model.getTypes().isEmpty());
    }
}

// The number per row is the width divided by the zoom, rounded down, and the tiles then share the
// full width: 1000 / 300 gives 3 tiles of 1000 / 3 = 333 pixels. At 499 / 500 not one tile fits,
// and the layout has to give no rows.
TEST_F (PluginSelectorTest, RowsHoldRowWidthOverZoomTiles)
{
    // A second root supplies the types for the row components built by hand. The array holds bare
    // pointers, so the root stays alive until the end of the test.
    auto root = makeSelectorRoot();
    juce::Array<FilterType*> types;
    root->collectTypes (types);
    ASSERT_GE (types.size(), 4);

    struct Case { int zoom, width, perRow, tileWidth; };
    const Case cases[] = { { 40, 1000, 25, 40 }, { 300, 1000, 3, 333 }, { 500, 499, 0, 0 }, { 200, 200, 1, 200 } };

    PluginSelector selector (makeSelectorRoot());
    auto& model = selector.getModel();

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.zoom) + " on " + juce::String (c.width));
        // These are plain fields, so the new sizes count only once layoutRows has run.
        model.thumbWidth = c.zoom;
        model.rowWidth = c.width;
        model.layoutRows();

        if (c.perRow == 0)
        {
            EXPECT_EQ (model.getNumRows(), 0);
            // Leaving here also keeps the division by perRow below from dividing by zero.
            continue;
        }

        // Rounds up, so a last row that is partly filled still counts: 7 types at 3 per row give
        // (7 + 2) / 3 = 3 rows.
        const int expectedRows = (model.getTypes().size() + c.perRow - 1) / c.perRow;
        ASSERT_EQ (model.getNumRows(), expectedRows);
        // The range spans a full row even when there are fewer types. With 25 per row and 10 types
        // it is still 25 long, and the row component makes 10 tiles from it, which is why the
        // check below takes the smaller number.
        EXPECT_EQ (model.getRows()[0].getLength(), c.perRow);

        Model::RowComponent row (types, model.getRows()[0]);
        row.setSize (c.width, 100);
        ASSERT_EQ (row.getNumThumbnails(), juce::jmin (c.perRow, types.size()));
        EXPECT_EQ (row.getThumbnail (0)->getWidth(), c.tileWidth);
    }
}

TEST_F (PluginSelectorTest, TileNamesAreLargerWithTheBuiltInTypeface)
{
    auto root = makeSelectorRoot();
    juce::Array<FilterType*> types;
    root->collectTypes (types);
    auto* looks = LookAndFeelInstances::getInstance();

    // A 100-pixel tile: font 10 (x 1.2 with the built-in face), the picture above the name row
    // (font + 2) and inside a margin of 5 / 2 on each side.
    struct Case { const char* userFont; int pictureHeight; };
    // The pictures come to 82 and 84 pixels high. The halved margin is a whole-number division, 5
    // / 2 = 2, so both sides together take 4.
    const Case cases[] = { { "", 100 - (12 + 2) - 4 }, { "DejaVu Sans", 100 - (10 + 2) - 4 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.userFont);
        looks->setUserFont (c.userFont);
        looks->updateTypeface();
        // Makes sure that the typeface really switched, so that a wrong height below can be put
        // down to the layout.
        ASSERT_EQ (looks->isUsingBuiltInTypeface(), juce::String (c.userFont).isEmpty());

        // A range of one tile gives that tile the full 100-pixel width of the row.
        Model::RowComponent row (types, { 0, 1 });
        row.setSize (100, 100);
        EXPECT_EQ (row.getThumbnail (0)->getThumbComponent().getHeight(), c.pictureHeight);
    }

    // The look-and-feel instance is shared and outlives this test, and the loop ends on DejaVu
    // Sans, so the built-in face is put back for whatever runs next.
    looks->setUserFont ({});
    looks->updateTypeface();
}

TEST_F (PluginSelectorTest, TheSizeSliderIsKeptAcrossSelectors)
{
    {
        // The inner scope destroys this selector before the second one is made, so the second can
        // get 321 only from the stored setting.
        PluginSelector selector (makeSelectorRoot());
        EXPECT_EQ (selector.getModel().thumbWidth, 200);   // the default
        // The synchronous notification runs the slider's listeners before setValue returns, so the
        // model and the row height can be checked at once.
        selector.getZoomSlider().setValue (321.0, juce::sendNotificationSync);
        EXPECT_EQ (selector.getModel().thumbWidth, 321);
        EXPECT_EQ (selector.getList().getRowHeight(), 321);
    }

    PluginSelector again (makeSelectorRoot());
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (PluginSelector::zoomSetting), 321);
    EXPECT_EQ (again.getModel().thumbWidth, 321);
}

TEST_F (PluginSelectorTest, ATypedLetterStartsASearchForThatLetter)
{
    PluginSelector selector (makeSelectorRoot());
    selector.setSize (800, 600);

    // Calls the handler directly, so the test needs neither keyboard focus nor a native window.
    // The result true means that the selector used the key.
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress ('g', 0, 'g')));
    EXPECT_EQ (selector.getSearchBox().getText(), "g");
    // The search follows the typed text with a delay, hence the wait. The bound works as a signal
    // only while the unsearched list has at least 6 types; with fewer, the wait would end before
    // the search had run.
    ASSERT_TRUE (pumpUntil ([&] { return selector.getModel().getTypes().size() < 6; }));

    for (auto* t : selector.getModel().getTypes())
        EXPECT_TRUE (t->description.name.containsIgnoreCase ("g") || t->description.manufacturerName.containsIgnoreCase ("g"))
            << t->description.name;
}

TEST_F (PluginSelectorTest, RacksAndBuiltInsShowTypePicturesAndAskForNoThumbnail)
{
    auto root = makeSelectorRoot();
    juce::Array<FilterType*> types;
    root->collectTypes (types);
    auto& graphics = PredefinedGraphics::getInstance();
    bool sawRack = false, sawExternal = false, sawBuiltIn = false;

    for (auto* t : types)
    {
        SCOPED_TRACE (t->description.name + " [" + t->type + "]");
        Model::Thumbnail tile (t);
        tile.setSize (100, 100);

        // Racks are told by their type text and external plug-ins by fromPluginList; what remains
        // counts as built-in.
        if (t->type == "rack")
        {
            sawRack = true;
            EXPECT_EQ (tile.getShownTypePicture(), graphics.rackIcon.get());
        }
        else if (t->fromPluginList)
        {
            sawExternal = true;
            EXPECT_EQ (tile.getShownTypePicture(), nullptr);
            EXPECT_NE (tile.getThumbComponent().getThumb(), nullptr);
            EXPECT_EQ (tile.getThumbComponent().pluginId, PluginLibrary::getPluginLibraryKey (t->description));
            // The checks after the branches are for tiles without a thumbnail, and an external
            // plug-in has one.
            continue;
        }
        else
        {
            sawBuiltIn = true;
            EXPECT_EQ (tile.getShownTypePicture(), graphics.pluginFormatIcon.get());
        }

        EXPECT_FALSE (tile.getThumbComponent().isVisible());
        EXPECT_EQ (tile.getThumbComponent().getThumb(), nullptr);
    }

    // Without this the test would pass even if the list lacked one of the three kinds.
    EXPECT_TRUE (sawRack && sawExternal && sawBuiltIn);
}

TEST_F (PluginSelectorTest, ASearchReassignsTheTilesOfRowsAlreadyShown)
{
    PluginSelector selector (makeSelectorRoot());
    selector.getZoomSlider().setValue (100.0, juce::sendNotificationSync);
    selector.setSize (1010, 600);

    // The list gives a component only for a row on show, so a non-null result proves that row 0
    // had its tiles before the search, which is the situation under test.
    auto* row = dynamic_cast<Model::RowComponent*> (selector.getList().getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);

    selector.setSearchText ("grit");
    // Fetched again because the list may have replaced the row's component while updating.
    row = dynamic_cast<Model::RowComponent*> (selector.getList().getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getNumThumbnails(), 1);
    EXPECT_EQ (row->getThumbnail (0)->getFilterType()->description.name, "Grit");
    EXPECT_EQ (selector.getList().getComponentForRowNumber (1), nullptr);
}

namespace
{
    /** A busy opaque picture under the selector (gradients, anti-aliased lines and text), which
        counts its paints. */
    struct Beneath  : public juce::Component
    {
        // Opaque is a promise to cover every pixel, which the gradient fill in paint keeps.
        Beneath()                           { setOpaque (true); }

        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.setGradientFill (juce::ColourGradient (base, 0.0f, 0.0f, juce::Colours::orange, (float) getWidth(), (float) getHeight(), false));
            g.fillAll();
            g.setColour (juce::Colours::white);

            // The two ends step by 13.3 and 17.1 pixels, so the lines slope and fall between whole
            // pixels. A copy that was shifted or resampled would show up in an exact comparison.
            for (int i = 0; i < 40; ++i)
                g.drawLine (0.0f, (float) i * 13.3f, (float) getWidth(), (float) i * 17.1f, 1.3f);

            g.drawText ("Beneath", getLocalBounds(), juce::Justification::centred);
            g.setColour (juce::Colours::yellow);
            g.fillRect (cursor);
            lastClip = g.getClipBounds();
        }

        // Plain fields: changing the colour or the cursor asks for no repaint, and the tests use
        // that to make a held picture go out of date on purpose.
        juce::Colour base { juce::Colours::darkcyan };
        juce::Rectangle<int> cursor, lastClip;
        int paints = 0;
    };

    /** Enough tiles to scroll; racks show their type picture, so no thumbnail turns ready
        between two pictures. */
    std::unique_ptr<FilterSubset> makeManyTypes()
    {
        FilterSubset::Sources sources;

        // At zoom 100 a list 640 wide takes at most 6 tiles per row, so 60 racks fill at least 10
        // rows of 100 pixels, well beyond the 500-pixel view.
        for (int i = 0; i < 60; ++i)
            sources.rackTypeNames.add ("Rack " + juce::String (i));

        return std::make_unique<FilterSubset> (sources, PluginTree(), 0);
    }

    // Counts exact differences with no tolerance. The size comes from the first image, so both
    // must show the same area.
    int countDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return n;
    }
}

TEST_F (PluginSelectorTest, WhileItsListScrollsTheSelectorShowsExactlyWhatItShowedOverTheWindowBeneath)
{
    juce::Component window;
    window.setOpaque (true);
    window.setSize (700, 500);
    Beneath beneath;
    beneath.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (beneath);
    PluginSelector selector (makeManyTypes());
    selector.getZoomSlider().setValue (100.0, juce::sendNotificationSync);
    selector.setBounds (60, 0, 640, 500);
    window.addAndMakeVisible (selector);
    auto* viewport = selector.getList().getViewport();

    auto shot = [&] { return window.createComponentSnapshot (selector.getBounds(), true, 1.0f); };

    viewport->setViewPosition (0, 150);
    // Scrolling may already have taken a picture, so it is dropped here to make the next shot a
    // true live drawing.
    selector.getBackdrop().release();
    ASSERT_FALSE (selector.isOpaque());
    const auto live = shot();

    // The same view reached by a scroll step: the picture is held and the window beneath is not
    // painted again.
    viewport->setViewPosition (0, 250);
    ASSERT_TRUE (selector.getBackdrop().isHeld());
    EXPECT_TRUE (selector.isOpaque());
    viewport->setViewPosition (0, 150);
    // Read after the scroll steps, so that only painting done for the next shot can raise the
    // count.
    const auto paintsBefore = beneath.paints;
    const auto held = shot();
    EXPECT_EQ (beneath.paints, paintsBefore);
    EXPECT_EQ (countDifferentPixels (live, held), 0);

    // Control: a window beneath in another colour shows through the fill, so the comparison sees it.
    beneath.base = juce::Colours::darkred;
    selector.getBackdrop().release();
    // The threshold is half of 640 x 500, that is 160000 pixels.
    EXPECT_GT (countDifferentPixels (shot(), held), selector.getWidth() * selector.getHeight() / 2);

    // Let go, the selector is translucent again.
    EXPECT_FALSE (selector.isOpaque());
}

TEST_F (PluginSelectorTest, TheSelectorsPictureFollowsWhatIsRepaintedBeneathIt)
{
    // Visible, as a window is: the toolkit passes no repaint on through an invisible one.
    juce::Component window;
    window.setOpaque (true);
    window.setSize (700, 500);
    window.setVisible (true);
    Beneath beneath;
    beneath.setBounds (window.getLocalBounds());
    beneath.cursor = { 200, 0, 3, 500 };
    window.addAndMakeVisible (beneath);
    PluginSelector selector (makeManyTypes());
    selector.getZoomSlider().setValue (100.0, juce::sendNotificationSync);
    selector.setBounds (60, 0, 640, 500);
    window.addAndMakeVisible (selector);
    auto* viewport = selector.getList().getViewport();

    auto shot = [&] { return window.createComponentSnapshot (selector.getBounds(), true, 1.0f); };
    // Takes a reference shot without the held picture and then has the picture taken again. It
    // makes the component beneath paint, so paint counts have to be compared before this is
    // called.
    auto live = [&]
    {
        selector.getBackdrop().release();
        auto image = shot();
        selector.getBackdrop().retake();
        return image;
    };

    // Taken at the first paint once shown, so even the first step of a scroll paints nothing beneath.
    shot();
    ASSERT_TRUE (selector.getBackdrop().isHeld());
    auto paints = beneath.paints;
    viewport->setViewPosition (0, 150);
    selector.repaint();
    shot();
    EXPECT_EQ (beneath.paints, paints);

    // A cursor moving beneath, repainted where it was and where it is: only there is it painted
    // again, and the selector shows what the live drawing shows.
    shot();
    // The shot just before brings the held picture up to date, so what changes from here on comes
    // from the cursor alone.
    const auto was = beneath.cursor;
    beneath.cursor.setX (400);
    beneath.repaint (was);
    beneath.repaint (beneath.cursor);
    paints = beneath.paints;
    const auto followed = shot();
    EXPECT_EQ (beneath.paints, paints + 1);
    // The strips at x 200 and x 400, each 3 wide, have the union 200 to 403. Clipping to that area
    // shows that the rest of the window was left alone.
    EXPECT_TRUE (was.getUnion (beneath.cursor).contains (beneath.lastClip)) << beneath.lastClip.toString();
    EXPECT_EQ (countDifferentPixels (live(), followed), 0);

    // Control: moved without a repaint, the held picture still shows it where it was.
    shot();
    beneath.cursor.setX (500);
    const auto stale = shot();
    // The stale shot is stored before live() runs, since live() renews the picture. The strip is 3
    // x 500 and is wrong in two places, so more than 500 differing pixels is a modest demand.
    EXPECT_GT (countDifferentPixels (live(), stale), beneath.cursor.getHeight());
}

TEST_F (PluginSelectorTest, NoPictureIsHeldWhereItCouldNotShowTheSameAsTheLiveWindow)
{
    struct Case { const char* name; bool siblingAbove, transformed, transparentBeneath, windowCachesItsImage; };
    const Case cases[] = {
        { "nothing in the way (control)", false, false, false, false },
        { "a sibling painted over it",    true,  false, false, false },
        { "a scaled parent",              false, true,  false, false },
        { "a window beneath with holes",  false, false, true,  false },
        { "a window caching its image",   false, false, false, true  },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component top, window;
        top.setSize (800, 500);
        top.setBufferedToImage (c.windowCachesItsImage);
        // Remembered so that the end of the loop can tell whether the selector replaced a cached
        // image belonging to a component above it.
        auto* topsOwnImage = top.getCachedComponentImage();
        window.setBounds (0, 0, 700, 500);
        top.addAndMakeVisible (window);
        Beneath beneath;
        // The selector spans x 60 to 700, so a width of 300 leaves its right part with nothing
        // opaque behind it. Neither parent is set opaque in this test.
        beneath.setBounds (c.transparentBeneath ? juce::Rectangle<int> (0, 0, 300, 500) : window.getLocalBounds());
        window.addAndMakeVisible (beneath);
        PluginSelector selector (makeManyTypes());
        selector.getZoomSlider().setValue (100.0, juce::sendNotificationSync);
        selector.setBounds (60, 0, 640, 500);
        window.addAndMakeVisible (selector);
        juce::Component above;
        above.setBounds (100, 100, 50, 50);

        // Added after the selector, so it lies in front of it and overlaps its area.
        if (c.siblingAbove)
            window.addAndMakeVisible (above);

        if (c.transformed)
            window.setTransform (juce::AffineTransform::scale (2.0f));

        // The scroll is what prompts the selector to take a picture, so every obstacle has to be
        // in place before it.
        selector.getList().getViewport()->setViewPosition (0, 200);
        const bool expectHeld = ! (c.siblingAbove || c.transformed || c.transparentBeneath || c.windowCachesItsImage);
        EXPECT_EQ (selector.getBackdrop().isHeld(), expectHeld);
        EXPECT_EQ (selector.isOpaque(), expectHeld);

        if (c.windowCachesItsImage)
        {
            EXPECT_EQ (top.getCachedComponentImage(), topsOwnImage);
        }
    }
}
