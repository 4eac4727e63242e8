/*
 * Drives the marker page and the clipboard page of the edit window's sidebar, then checks the
 * edit, the shared selection, the clipboard and the painted pixels. Marker tests load a small edit
 * from XML, build a page on that edit's transport and the window's selection, and deliver queued
 * messages before they read what a button click or an outside selection change has done. Clipboard
 * tests work on one shared clipboard object, which is emptied after each of them. Drops are tested
 * twice over: by calling the list's drag handlers directly, and by pasting a clip set at a screen
 * position in an open window.
 */
#include "../EditWindowTestFixture.h"
#include "../../support/ComponentTestHelpers.h"
#include "../../support/MouseDriver.h"
#include "ui/edit/sidebar/ClipboardContentsComponent.h"
#include "ui/edit/sidebar/ClipboardPanel.h"
#include "ui/edit/sidebar/MarkerPanel.h"
#include "ui/workspace/DragSources.h"

#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/edit/fervaline_ClipSetEntries.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_MarkerManager.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace fervaline_test
{
namespace
{
    // A test has to call openMarkerEdit before makePage, which dereferences the loaded edit and
    // the selection. The page is a local of the test body, so it is gone before the fixture takes
    // the edit down.
    class MarkerPageTest  : public EditWindowTest
    {
    protected:
        // One number feeds the name, the marker ID and the media ID, so marker (2.0, 2, 0) gives a
        // clip named M2 with markerId 2 and mediaId 1234/k2. A sync of 0 makes a bars-and-beats
        // marker and 1 an absolute one.
        static juce::String marker (double start, int number, int sync)
        {
            return "<CLIP type=\"marker\" name=\"M" + juce::String (number) + "\" start=\"" + juce::String (start)
                     + "\" length=\"1\" markerId=\"" + juce::String (number) + "\" sync=\"" + juce::String (sync)
                     + "\" mediaId=\"1234/k" + juce::String (number) + "\"/>";
        }

        /** Three bars-and-beats markers and one absolute one. */
        void openMarkerEdit()
        {
            // The absolute marker has the latest start, so finding it at the top of the list can't
            // be the result of sorting by time alone. The plain track gives the selection test an
            // object that isn't a marker.
            open ("<EDIT><MARKERTRACK trackType=\"1\" mediaId=\"1234/m1\">" + marker (1.0, 1, 0) + marker (2.0, 2, 0) + marker (3.0, 3, 0)
                    + "</MARKERTRACK><MARKERTRACK trackType=\"2\" mediaId=\"1234/m2\">" + marker (4.0, 4, 1) + "</MARKERTRACK>"
                    + track ("a") + "</EDIT>");
        }

        // The default width of 200 is well above the limit for symbols, so tests that don't care
        // about it get the full layout.
        std::unique_ptr<MarkerPanel> makePage (int width = 200)
        {
            auto page = std::make_unique<MarkerPanel> (view(), edit->getTransport(), *selection);
            page->setBounds (0, 0, width, 300);
            return page;
        }

        // Keeps the page's own order, so one string comparison covers both which markers are
        // listed and how they are sorted.
        juce::String rowNames (MarkerPanel& page)
        {
            juce::StringArray names;

            for (auto* m : page.getMarkers())
                names.add (m->getName());

            return names.joinIntoString (",");
        }

        // Asks the list box, not the selection manager, so a test can compare the two sides. Rows
        // 1 and 3 give "1,3"; no selected row gives an empty string.
        juce::String selectedRows (MarkerPanel& page)
        {
            juce::StringArray rows;

            for (int i = 0; i < page.getNumRows(); ++i)
                if (page.getMarkerList().isRowSelected (i))
                    rows.add (juce::String (i));

            return rows.joinIntoString (",");
        }

        /** Pixels drawn in the rightmost 19 pixels of a row 150 wide (far from the name), while
            the page has its own width. */
        int symbolPixels (MarkerPanel& page, int row)
        {
            const int w = 150, h = page.getMarkerList().getRowHeight();
            // The image starts out transparent, so any alpha found later was put there by the
            // row's painting.
            juce::Image image (juce::Image::ARGB, juce::jmax (1, w), h, true);
            {
                // The graphics context gets a scope of its own because some image types finish
                // drawing only when it is destroyed, and the pixels are read straight after.
                juce::Graphics g (image);
                page.paintListBoxItem (row, g, w, h, false);
            }

            int n = 0;

            // Covers columns 131 to 149. The alpha limit of 40 out of 255 leaves out very faint
            // pixels.
            for (int x = juce::jmax (0, w - 19); x < w; ++x)
                for (int y = 0; y < h; ++y)
                    n += image.getPixelAt (x, y).getAlpha() > 40 ? 1 : 0;

            return n;
        }
    };

    class ClipboardPageTest  : public EditWindowTest
    {
    protected:
        // Without this, entries left by one test would be counted as items in the next. Asking for
        // an existing instance avoids creating the clipboard just to empty it.
        void TearDown() override
        {
            if (auto* c = Clipboard::getInstanceWithoutCreating())
                c->clear();

            EditWindowTest::TearDown();
        }
    };

    /** A media list stand-in: a row component whose parent copies to the clipboard. */
    struct FakeMediaList  : public juce::Component, public ClipboardDragSource
    {
        // Makes the row a child, so code that is handed the row as a drag's source can reach this
        // object as its parent.
        FakeMediaList()         { addAndMakeVisible (row); }
        // Counts instead of copying, which lets a test tell one copy from none or two.
        void copySelectionToClipboard() override    { ++copies; }

        juce::Component row;
        int copies = 0;
    };
}

//==============================================================================
// The list shows every marker; the 91-pixel rule holds for the symbols and the "Type" heading.
TEST_F (MarkerPageTest, TheSyncSymbolsAndTypeHeadingShowFrom91PixelsOn)
{
    openMarkerEdit();
    auto page = makePage (200);
    EXPECT_EQ (page->getNumRows(), 4);
    EXPECT_EQ (rowNames (*page), "M4,M1,M2,M3") << "timecode markers first";

    // 90 and 91 lie on either side of the limit, so an error of one pixel in the comparison shows
    // up.
    for (auto width : { 90, 91, 150 })
    {
        SCOPED_TRACE (width);
        page->setSize (width, 300);
        const bool shown = width >= MarkerPanel::minWidthForType;
        // Row 0 is M4, the absolute marker, and row 1 is M1, a bars-and-beats one.
        EXPECT_EQ (symbolPixels (*page, 0) > 0, shown) << "absolute";
        EXPECT_EQ (symbolPixels (*page, 1) > 0, shown) << "bars and beats";

        // "Type" at the right of the header strip, left of its 9-pixel margin.
        auto shot = paintToImage (*page);
        // The scanned strip moves with the page: at a width of 91 it covers columns 61 to 81.
        int headingPixels = 0;

        for (int x = width - 30; x < width - 9; ++x)
            for (int y = 4; y < 22; ++y)
                headingPixels += shot.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

        EXPECT_EQ (headingPixels > 0, shown) << "the Type heading";
    }

    // The two kinds have symbols of their own.
    page->setSize (200, 300);
    // Compares pixel counts, so the two symbols have to differ in how much they paint and not just
    // in shape.
    EXPECT_NE (symbolPixels (*page, 0), symbolPixels (*page, 1));
    EXPECT_EQ (symbolPixels (*page, 9), 0) << "a row past the markers paints nothing";
}

// Selection both ways: rows clicked select their markers (and only markers); the edit window's
// selection of markers selects their rows, anything else deselects them.
TEST_F (MarkerPageTest, TheListAndTheWindowShareTheSelectionOfMarkers)
{
    openMarkerEdit();
    auto page = makePage();
    auto& list = page->getMarkerList();
    auto* track = edit->getClipTracks().getLast();
    // Begins with a track selected, so that choosing marker rows can be seen to drop it.
    selection->selectOnly (track);

    list.selectRow (1);
    // The last argument tells the list box not to deselect the others first, so rows 1 and 3 end
    // up selected together.
    list.selectRow (3, false, false);
    // No messages are delivered between this call and the checks, so the page has to update the
    // window's selection before the call returns.
    page->listBoxItemClicked (3, MouseDriver (list).makeEvent ({}));
    EXPECT_FALSE (selection->isSelected (track)) << "not a marker";
    EXPECT_TRUE (selection->isSelected (page->getMarkers()[1].get()));
    EXPECT_TRUE (selection->isSelected (page->getMarkers()[3].get()));
    EXPECT_EQ (selection->getNumObjectsSelected(), 2);
    EXPECT_TRUE (page->getDeleteButton().isVisible());
    // Both buttons and a gap of 4 fill the page less 12 pixels: on a page 200 wide that is 188, so
    // the widths add up to 184. Once Delete is hidden, Add takes the whole 188.
    EXPECT_EQ (page->getAddButton().getWidth() + page->getDeleteButton().getWidth() + 4, page->getWidth() - 12) << page->getAddButton().getBounds().toString() << " / " << page->getDeleteButton().getBounds().toString();

    // From here the selection changes outside the page. The messages are delivered before the rows
    // are read, to give the list the chance to follow.
    selection->selectOnly (page->getMarkers()[2].get());
    deliverPendingMessages();
    EXPECT_EQ (selectedRows (*page), "2");

    selection->selectOnly (track);
    deliverPendingMessages();
    EXPECT_EQ (selectedRows (*page), "");

    // Gives the list a selected row to lose; otherwise the empty result below would prove nothing.
    list.selectRow (0);
    selection->deselectAll();
    deliverPendingMessages();
    EXPECT_EQ (selectedRows (*page), "");
    EXPECT_FALSE (page->getDeleteButton().isVisible());
    EXPECT_EQ (page->getAddButton().getWidth(), page->getWidth() - 12);
}

// Double-click moves the playhead to the marker; Delete removes the lowest selected row's
// marker only (undoable); "Add" makes the chosen kind at the cursor with the next number.
TEST_F (MarkerPageTest, DoubleClickSeeksAndDeleteAndAddChangeTheMarkers)
{
    openMarkerEdit();
    auto page = makePage();
    auto& list = page->getMarkerList();

    // Row 2 is M2, because M4 takes row 0, and M2 starts at 2.0.
    page->listBoxItemDoubleClicked (2, MouseDriver (list).makeEvent ({}));
    EXPECT_NEAR (edit->getTransport().getPosition(), 2.0, 1.0e-6);
    page->listBoxItemDoubleClicked (12, MouseDriver (list).makeEvent ({}));
    EXPECT_NEAR (edit->getTransport().getPosition(), 2.0, 1.0e-6) << "a row past the markers";

    // Selected in the order 3, 1, 2, so the lowest row is neither the first nor the last one
    // chosen. Row 1 holds M1, the marker that has to go.
    list.selectRow (3);
    list.selectRow (1, false, false);
    list.selectRow (2, false, false);
    // Starts a fresh transaction so that the single undo below takes back the deletion and nothing
    // before it.
    edit->getUndoManager().beginNewTransaction();
    // triggerClick posts the click as a message, so the button acts when the messages are
    // delivered.
    page->getDeleteButton().triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (rowNames (*page), "M4,M2,M3") << "the lowest selected row's marker";

    edit->getUndoManager().undo();
    deliverPendingMessages();
    EXPECT_EQ (rowNames (*page), "M4,M1,M2,M3");

    view().cursorPosition = 6.0;
    // The answer is queued before the click, ready for when the menu opens. Answer 2 picks the
    // absolute kind, as the sync type checked below confirms.
    services.addAnswer (2);
    page->getAddButton().triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (services.getLastMenu().describe().contains ("Add absolute TC marker"), true);
    ASSERT_EQ (page->getNumRows(), 5);

    MarkerClip* added = nullptr;

    // Searches by ID and not by row, since a new absolute marker is sorted in among the others.
    // IDs 1 to 4 are in use, which makes 5 the next.
    for (auto* m : page->getMarkers())
        if (m->getMarkerID() == 5)
            added = m;

    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->getSyncType(), Clip::syncAbsolute);
    EXPECT_NEAR (added->getStart(), 6.0, 1.0e-6);
    EXPECT_TRUE (selection->isSelected (added));

    // JUCE menus give 0 when closed without a choice, and that must not create a marker.
    EXPECT_EQ (page->addMarkerForMenuItem (0), nullptr) << "the menu dismissed";
}

//==============================================================================
// Rows count items, a clip set of two or more one per clip; each row maps to the entry it shows.
TEST_F (ClipboardPageTest, EachRowStandsForTheEntryItShows)
{
    auto* clipboard = Clipboard::getInstance();
    clipboard->clear();

    // Three entries make four items: two for the first set, one for the notes and one for the set
    // with a single clip.
    juce::XmlElement two ("CLIPSET"), notes ("MIDINOTES"), one ("CLIPSET");
    two.createNewChildElement ("CLIP")->setAttribute ("name", "x");
    two.createNewChildElement ("CLIP");
    // The name already has quotes, and the expected text shows that no second pair is added.
    notes.setAttribute ("name", "'quoted'");
    one.createNewChildElement ("CLIP")->setAttribute ("name", "y");

    for (auto* e : { &two, &notes, &one })
        clipboard->addEntry (*e);

    struct Case { int row, entry; const char* text; };
    // Rows 0 and 1 both belong to entry 0, which shifts the rest by one: row 2 is entry 1 and row
    // 3 is entry 2. Rows 4 and -1 lie outside the items and give entry -1 with the placeholder
    // name.
    const Case cases[] = { { 0, 0, "'x'" }, { 1, 0, "Unnamed Item" }, { 2, 1, "'quoted'" }, { 3, 2, "'y'" },
                           { 4, -1, "Unnamed Item" }, { -1, -1, "Unnamed Item" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        // The call needs this second argument, but the test checks just the returned entry.
        int first = 0;
        EXPECT_EQ (clipboard->findEntryForItem (c.row, first), c.entry);
        EXPECT_EQ (clipboard->getItemName (c.row), c.text);
    }

    EXPECT_EQ (clipboard->getNumItems(), 4);
    EXPECT_EQ (ClipboardContentsComponent::getHeading (1), "Clipboard (1 Item)");
    // Zero takes the plural, so the singular can't be chosen by testing for "less than two".
    EXPECT_EQ (ClipboardContentsComponent::getHeading (0), "Clipboard (0 Items)");
}

// Only project media drags are taken: they light the red frame and copy through the media list;
// anything else neither lights it nor copies.
TEST_F (ClipboardPageTest, OnlyMediaDragsLightTheFrameAndCopy)
{
    ClipboardPanel page;
    page.setBounds (0, 0, 200, 300);
    auto& list = page.getContents();
    FakeMediaList media;

    // Both drags name the same media row as their source, so the description is the one thing that
    // tells them apart.
    auto details = [&] (const juce::var& description)
    {
        return juce::DragAndDropTarget::SourceDetails (description, &media.row, {});
    };

    // Paints the list afresh on each call and reads the leftmost column halfway down, where the
    // frame's left side runs.
    auto frame = [&]
    {
        auto shot = paintToImage (list);
        return shot.getPixelAt (0, list.getHeight() / 2);
    };

    const auto unlit = frame();
    const auto fileDrag = details ("someFile.wav");
    EXPECT_FALSE (list.isInterestedInDragSource (fileDrag));
    // JUCE asks isInterestedInDragSource before it calls the drag handlers. Calling them after a
    // refusal checks that they turn the drag away themselves.
    list.itemDragEnter (fileDrag);
    EXPECT_FALSE (list.isDropHighlighted());
    list.itemDropped (fileDrag);
    EXPECT_EQ (media.copies, 0);

    const auto mediaDrag = details (ClipboardContentsComponent::mediaDragDescription);
    ASSERT_TRUE (list.isInterestedInDragSource (mediaDrag));
    list.itemDragEnter (mediaDrag);
    EXPECT_TRUE (list.isDropHighlighted());
    const auto lit = frame();
    EXPECT_GT (lit.getRed(), unlit.getRed() + 60) << "the red frame";

    list.itemDragExit (mediaDrag);
    EXPECT_FALSE (list.isDropHighlighted());
    EXPECT_EQ (frame(), unlit);

    // No exit is sent before this release, so the drop itself has to put the frame out.
    list.itemDragEnter (mediaDrag);
    list.itemDropped (mediaDrag);
    EXPECT_FALSE (list.isDropHighlighted());
    EXPECT_EQ (media.copies, 1) << "the row's parent is the media list";
}

// A dragged clip set pastes only while the clipboard still holds it: one removed during the
// drag pastes nothing (the control: the same release with the set still there pastes it).
TEST_F (ClipboardPageTest, ASetRemovedDuringTheDragIsNotPasted)
{
    auto& w = open (threeTracks());
    // An offset from the screen's corner makes local and global coordinates differ, so mixing them
    // up would move the drop.
    w.setTopLeftPosition (60, 40);
    w.addToDesktop (0);
    w.setVisible (true);

    ClipTrack* a1 = nullptr;
    ClipTrack* a2 = nullptr;

    for (auto* t : edit->getClipTracks())
    {
        if (t->getName() == "a1") a1 = t;
        if (t->getName() == "a2") a2 = t;
    }

    ASSERT_TRUE (a1 != nullptr && a2 != nullptr);

    juce::OwnedArray<juce::XmlElement> entries;
    addClipSetEntries ({ a1->getClips().getFirst() }, entries, 0.0, wholeTimelineEnd);
    ASSERT_FALSE (entries.isEmpty());
    const juce::XmlElement dragged (*entries.getFirst());

    auto& holder = stack();
    // Aims at the middle of track a2, away from its neighbours' edges.
    const auto y = (int) (view().getTrackY (*a2) + a2->getHeight() / 2.0);
    // The paste takes a screen position, so the point for time 5.0 is converted from the holder's
    // own coordinates.
    const auto at = holder.localPointToGlobal (juce::Point<int> (holder.timeToX (5.0), y));

    auto* clipboard = Clipboard::getInstance();
    clipboard->clear();
    // Adding the set and clearing it again plays the part of a removal during the drag. The
    // position is the one that succeeds below, so the missing set is what makes the paste fail.
    clipboard->addEntry (dragged);
    clipboard->clear();
    EXPECT_FALSE (ClipboardContentsComponent::pasteClipSetAt (dragged, at, false));
    EXPECT_EQ (a2->getClips().size(), 0);

    // A set of two clips first: its rows are 0 and 1, so row 2 is the second entry's (where the
    // entry numbered as the row would be none).
    juce::XmlElement twoClips ("CLIPSET");
    twoClips.createNewChildElement ("CLIP")->setAttribute ("name", "not this");
    twoClips.createNewChildElement ("CLIP")->setAttribute ("name", "nor this");
    clipboard->addEntry (twoClips);
    clipboard->addEntry (dragged);
    ASSERT_TRUE (ClipboardContentsComponent::pasteClipSetOfRowAt (2, at, false));
    ASSERT_EQ (a2->getClips().size(), 1);
    EXPECT_EQ (a2->getClips().getFirst()->getName(), a1->getClips().getFirst()->getName());
    // The time went through a whole pixel on its way to the paste, hence the tolerance of 0.05.
    EXPECT_NEAR (a2->getClips().getFirst()->getStart(), 5.0, 0.05);
}

} // namespace fervaline_test
