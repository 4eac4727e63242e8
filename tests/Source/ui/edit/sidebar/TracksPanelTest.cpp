#include "../EditWindowTestFixture.h"
#include "../../support/ComponentTestHelpers.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/edit/sidebar/TracksPanel.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace fervaline_test
{
namespace
{
    class TracksPanelTest  : public EditWindowTest
    {
    protected:
        DarkLookAndFeel lookAndFeel;

        /** a, the folder F holding b and c, then d. */
        void openFolderEdit()
        {
            open ("<EDIT>" + track ("a") + folder ("F", track ("b") + track ("c")) + track ("d") + "</EDIT>");
        }

        std::unique_ptr<TracksPanel> makePage()
        {
            auto page = std::make_unique<TracksPanel> (view());
            page->setLookAndFeel (&lookAndFeel);
            page->setBounds (0, 0, 300, 500);
            deliverPendingMessages();
            return page;
        }

        static juce::ValueTree node (const juce::ValueTree& parent, const juce::String& name)
        {
            for (const auto& child : parent)
                if (child["name"].toString() == name)
                    return child;

            for (const auto& child : parent)
                if (auto found = node (child, name); found.isValid())
                    return found;

            return {};
        }

        juce::ValueTree node (const juce::String& name) const   { return node (edit->state, name); }

        Track& trackNamed (const juce::String& name) const
        {
            auto* t = edit->findTrackForID (ProjectItemID (node (name)[IDs::mediaId].toString()));
            EXPECT_NE (t, nullptr) << name;
            return *t;
        }

        TracksPanel::TrackTreeViewItemComponent* rowOf (TracksPanel& page, const juce::String& name) const
        {
            deliverPendingMessages();
            const auto id = ProjectItemID (node (name)[IDs::mediaId].toString());

            for (auto* row : TracksPanel::findTrackRowComponents (page.getTreeView()))
                if (row->getTrackID() == id)
                    return row;

            return nullptr;
        }

        static juce::ValueTree newTrack (const juce::String& name, const juce::String& id)
        {
            juce::ValueTree t (IDs::TRACK);
            t.setProperty (IDs::name, name, nullptr);

            if (id.isNotEmpty())
                t.setProperty (IDs::mediaId, id, nullptr);

            return t;
        }
    };
}

// The tree follows the Edit's state in Edit order, whatever changes it and in whatever order:
// rows are counted over track nodes only, a track whose id comes late gets its row then, and
// an undone deletion brings a folder back with its rows.
TEST_F (TracksPanelTest, TheTreeFollowsTheEditsTracksInEditOrder)
{
    openFolderEdit();
    auto page = makePage();
    auto* um = &edit->getUndoManager();
    EXPECT_EQ (page->describeTree(), "a,F(b,c),d");

    struct Case { const char* what; std::function<void()> change; const char* tree; };
    const Case cases[] = {
        { "append",             [&] { edit->state.appendChild (newTrack ("e", "1234/e"), um); },           "a,F(b,c),d,e" },
        { "append in folder",   [&] { node ("F").appendChild (newTrack ("g", "1234/g"), um); },            "a,F(b,c,g),d,e" },
        { "remove",             [&] { node ("F").removeChild (node ("b"), um); },                           "a,F(c,g),d,e" },
        { "move first",         [&] { edit->state.moveChild (edit->state.indexOf (node ("d")), edit->state.indexOf (node ("a")), um); },
                                "d,a,F(c,g),e" },
        // The Edit gives a track without an id one as it arrives; the row comes with the id.
        { "without an id",      [&] { edit->state.appendChild (newTrack ("late", {}), um); },              "d,a,F(c,g),e,late" },
        { "out of the folder",  [&] { auto c = node ("c"); node ("F").removeChild (c, um); edit->state.appendChild (c, um); },
                                "d,a,F(g),e,late,c" },
        { "into the folder",    [&] { auto d = node ("d"); edit->state.removeChild (d, um); node ("F").addChild (d, 0, um); },
                                "a,F(d,g),e,late,c" },
        { "delete the folder",  [&] { um->beginNewTransaction(); edit->state.removeChild (node ("F"), um); }, "a,e,late,c" },
        { "undo it",            [&] { um->undo(); },                                                        "a,F(d,g),e,late,c" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        deliverPendingMessages();
        EXPECT_EQ (page->describeTree(), juce::String (c.tree));
        auto names = juce::StringArray::fromTokens (c.tree, ",()", {});
        names.removeEmptyStrings();
        EXPECT_EQ (page->getNumItems(), names.size()) << "one id per row";
    }

    EXPECT_TRUE (page->findItem (ProjectItemID ("1234/F"))->mightContainSubItems());
    EXPECT_FALSE (page->findItem (ProjectItemID ("1234/a"))->mightContainSubItems()) << "no open box on a track";
    EXPECT_EQ (page->findItem (ProjectItemID ("1234/b")), nullptr);
}

// Hide and Disable act on every selected row with the clicked track's new value; a click on a
// row that is not selected selects it alone. The lit buttons follow the tracks.
TEST_F (TracksPanelTest, HideAndDisableActOnTheSelectedRowsWithOneValue)
{
    openFolderEdit();
    auto page = makePage();
    auto select = [&] (juce::StringArray names)
    {
        page->getTreeView().clearSelectedItems();

        for (auto& n : names)
            page->findItem (ProjectItemID (node (n)[IDs::mediaId].toString()))->setSelected (true, false);
    };

    auto hidden = [&]
    {
        juce::StringArray names;

        for (auto n : { "a", "F", "b", "c", "d" })
            if (trackNamed (n).isHidden())
                names.add (n);

        return names.joinIntoString (",");
    };

    auto click = [&] (StandardButton& b) { b.triggerClick(); deliverPendingMessages(); };

    select ({ "a", "c" });
    click (rowOf (*page, "d")->getHideButton());
    EXPECT_EQ (hidden(), "d") << "the unselected row alone";
    EXPECT_EQ (page->getTreeView().getNumSelectedItems(), 1);

    select ({ "a", "c", "d" });
    click (rowOf (*page, "d")->getHideButton());
    EXPECT_EQ (hidden(), "") << "shown, as d was hidden";

    click (rowOf (*page, "a")->getHideButton());
    EXPECT_EQ (hidden(), "a,c,d");

    for (auto n : { "a", "c", "d" })
        EXPECT_TRUE (rowOf (*page, n)->getHideButton().isHighlighted()) << n;

    EXPECT_FALSE (rowOf (*page, "b")->getHideButton().isHighlighted());

    edit->getUndoManager().beginNewTransaction();
    click (rowOf (*page, "c")->getDisableButton());

    for (auto n : { "a", "c", "d" })
    {
        EXPECT_FALSE (trackNamed (n).isProcessing (false)) << n;
        EXPECT_TRUE (rowOf (*page, n)->getDisableButton().isHighlighted()) << n;
    }

    EXPECT_TRUE (trackNamed ("b").isProcessing (false));

    edit->getUndoManager().undo();
    deliverPendingMessages();

    for (auto n : { "a", "c", "d" })
    {
        EXPECT_TRUE (trackNamed (n).isProcessing (false)) << n;
        EXPECT_FALSE (rowOf (*page, n)->getDisableButton().isHighlighted()) << n;
    }
}

// A row draws its picture in the square at its left and the track's colour behind the name;
// without a picture the square shows the colour too.
TEST_F (TracksPanelTest, ARowShowsItsPictureAndItsTracksColour)
{
    openFolderEdit();
    auto page = makePage();

    juce::Image red (juce::Image::ARGB, 16, 16, true);
    red.clear (red.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (red, png));
    const auto reference = png.getMemoryBlock().toBase64Encoding();

    auto& a = trackNamed ("a");
    a.state.setProperty (IDs::colour, juce::Colours::blue.toString(), nullptr);
    a.state.setProperty (IDs::imageIdOrData, reference, nullptr);

    auto* row = rowOf (*page, "a");
    ASSERT_NE (row, nullptr);
    const auto h = row->getHeight();
    ASSERT_EQ (h, 20);

    // The name's text is light on every channel: the picture is red only.
    auto textPixelsAtLeft = [] (const juce::Image& shot)
    {
        int n = 0;

        for (int x = 4; x < 16; ++x)
            for (int y = 3; y < 17; ++y)
                n += shot.getPixelAt (x, y).getGreen() > 150 ? 1 : 0;

        return n;
    };

    auto shot = paintToImage (*row);
    EXPECT_EQ (row->getCachedImageKey(), reference);
    const auto inSquare = shot.getPixelAt (h / 2, 3);
    const auto behindName = shot.getPixelAt (row->getDisableButton().getX() - 3, 2);
    EXPECT_GT (inSquare.getRed(), 200);
    EXPECT_LT (inSquare.getBlue(), 60);
    EXPECT_GT (behindName.getBlue(), behindName.getRed()) << "the track's colour";
    EXPECT_EQ (textPixelsAtLeft (shot), 0) << "the name starts after the picture";

    a.state.setProperty (IDs::imageIdOrData, "", nullptr);
    shot = paintToImage (*row);
    EXPECT_FALSE (row->getCachedImage().isValid());
    EXPECT_LT (shot.getPixelAt (h / 2, 3).getRed(), 200) << "no picture any more";
    EXPECT_GT (textPixelsAtLeft (shot), 0) << "the name starts 4 pixels from the edge";

    // A painted picture is decoded once, not on every paint.
    a.state.setProperty (IDs::imageIdOrData, reference, nullptr);
    paintToImage (*row);
    const auto* pixels = row->getCachedImage().getPixelData();
    paintToImage (*row);
    EXPECT_EQ (row->getCachedImage().getPixelData(), pixels);
}

// The toggle stores the view state's setting; a page built later shows it on.
TEST_F (TracksPanelTest, ShowOnlyTaggedTracksIsStoredInTheViewState)
{
    openFolderEdit();
    auto page = makePage();
    EXPECT_EQ (page->getShowTaggedTracksButton().getButtonText(), "Show Only Tagged Tracks");
    EXPECT_FALSE (page->getShowTaggedTracksButton().getToggleState());

    page->getShowTaggedTracksButton().triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (view().showTaggedTracks.get());

    auto later = makePage();
    EXPECT_TRUE (later->getShowTaggedTracksButton().getToggleState());
    EXPECT_TRUE (later->getShowTaggedTracksButton().isHighlighted());

    // A tag given to a track anywhere shows in the page's cloud.
    EXPECT_EQ (later->getTagComponent().getContent().getNumButtons(), 0);
    trackNamed ("a").setTags ("drums, loud");
    ASSERT_TRUE (pumpUntil ([&] { return later->getTagComponent().getContent().getNumButtons() == 2; }));
    EXPECT_NE (later->getTagComponent().getContent().findButton ("loud"), nullptr);

    // The layout: the button at the bottom, the tags above it, the tree over the rest.
    EXPECT_EQ (later->getShowTaggedTracksButton().getBounds(), juce::Rectangle<int> (6, 474, 288, 20));
    EXPECT_EQ (later->getTagComponent().getBounds(), juce::Rectangle<int> (6, 414, 288, 56));
    EXPECT_EQ (later->getTreeView().getBounds(), juce::Rectangle<int> (10, 10, 280, 396));
}

// The window's opener reaches the page, which lists the window's Edit.
TEST_F (TracksPanelTest, TheOpenerShowsTheTracksPage)
{
    auto& w = open ("<EDIT>" + track ("only") + "</EDIT>");
    auto* page = w.showTracksPanel();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (view().currentSidePanel.get(), "Tracks");
    EXPECT_EQ (page->describeTree(), "only");
}

} // namespace fervaline_test
