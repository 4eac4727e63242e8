/*
 * Tests the panel class of marker clips: renumbering when a number is taken, the change between
 * absolute and bars-and-beats, and the rows for one or several markers. No pane is built; the
 * tests call the class that the registrations give for a selection. Markers are created from pairs
 * of number and start and found again by their start, so the starts in a test must differ and stay
 * put while its properties change.
 */
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/propertypanels/MarkerClipSelectableClass.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_MarkerManager.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** An Edit with markers on the bars-and-beats marker track, and the panel classes as the
    program registers them. */
class MarkerClipPanelTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        registerPropertyPanelClasses (registrations);
    }

    struct M { int number; double start; };

    // May be called again in the same test: the new Edit takes the place of the old one, so
    // markers found before the call must not be used after it.
    void openWith (std::initializer_list<M> markers)
    {
        juce::String clips;
        int n = 0;

        // The counter gives the clips the ids 1234/1, 1234/2 and so on, so no two of them share
        // one.
        for (auto& m : markers)
            clips << "<CLIP type=\"marker\" start=\"" << m.start << "\" length=\"1\" markerId=\"" << m.number
                  << "\" sync=\"0\" mediaId=\"1234/" << ++n << "\"/>";

        openEditFromXml ("<EDIT><MARKERTRACK trackType=\"0\" mediaId=\"1234/e0\">" + clips + "</MARKERTRACK>"
                         "<TRACK name=\"A\" mediaId=\"1234/a\"/></EDIT>");
        // Runs what opening the Edit has posted before a test asks the marker manager for its
        // markers.
        EXPECT_TRUE (deliverPendingMessages());
    }

    // Comparing doubles exactly works here because the starts are whole seconds, which survive the
    // trip through the XML text. Null if no marker starts there.
    MarkerClip* at (double start) const
    {
        for (auto* m : edit->getMarkerManager().getMarkers())
            if (m->getStart() == start)
                return m;

        return nullptr;
    }

    /** "start=number" of every marker, by start. */
    juce::String numbers() const
    {
        // Sorts a copy, so the manager's own list keeps its order and the text doesn't depend on
        // it.
        juce::Array<MarkerClip*> all;

        for (auto* m : edit->getMarkerManager().getMarkers())
            all.add (m);

        std::sort (all.begin(), all.end(), [] (MarkerClip* a, MarkerClip* b) { return a->getStart() < b->getStart(); });
        juce::StringArray s;

        for (auto* m : all)
            s.add (juce::String (m->getStart()) + "=" + juce::String (m->getMarkerID()));

        return s.joinIntoString (" ");
    }

    // Keeps the order given, which matters where a test selects a later marker before an earlier
    // one.
    SelectableList selectionOf (std::initializer_list<double> starts) const
    {
        SelectableList list;

        for (auto s : starts)
            list.add (at (s));

        return list;
    }

    // The first object decides the class, so the selection must not be empty. The reference cast
    // throws if the class found has no property panel, which fails the test.
    SelectableClassWithPropertyPanel& panelClass (const SelectableList& selection) const
    {
        return dynamic_cast<SelectableClassWithPropertyPanel&> (*SelectableClass::findClassFor (selection.getFirst()));
    }

    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        panelClass (selection).setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    juce::var get (const SelectableList& selection, const PropertyId& id)
    {
        return panelClass (selection).getProperty ({ selection, id, { edit.get(), &edit->getViewState() } });
    }

    SelectableClass::Registrations registrations;
};

//==============================================================================
TEST_F (MarkerClipPanelTest, ATakenNumberMovesTheOtherMarkerAndTheEarliestKeepsIt)
{
    struct Case
    {
        const char* what;
        std::initializer_list<double> selected;     // in selection order
        const char* typed;
        const char* numbers;
    };

    // The markers at 0, 4, 8 and 12 s start as 1, 2, 3 and 5. In the third case 12 s takes 2, and
    // 4 s skips the 3 held by 8 s and gets 4. In the fourth, 4 s keeps 5 though 8 s was selected
    // first; 8 s gets 6, and 12 s, which had 5, moves on to 7.
    const Case cases[] =
    {
        { "a free number",                { 0.0 },      "7",   "0=7 4=2 8=3 12=5" },
        { "a taken one: the other moves", { 0.0 },      "3",   "0=3 4=2 8=4 12=5" },     // 4 is free, 5 is not
        { "past a run of taken numbers",  { 12.0 },     "2",   "0=1 4=4 8=3 12=2" },
        { "several: the earliest keeps",  { 8.0, 4.0 }, "5",   "0=1 4=5 8=6 12=7" },
        { "not a number",                 { 0.0 },      "abc", "0=1 4=2 8=3 12=5" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new Edit for each case, so that no renumbering carries over to the next.
        openWith ({ { 1, 0.0 }, { 2, 4.0 }, { 3, 8.0 }, { 5, 12.0 } });
        set (selectionOf (c.selected), "Number", c.typed);
        EXPECT_EQ (numbers(), c.numbers);
        // Compared with the marker's own number and not the typed one, as the first selected
        // marker may have been moved on: in the fourth case it reads 6.
        EXPECT_EQ ((int) get (selectionOf ({ c.selected.begin()[0] }), "Number"), at (c.selected.begin()[0])->getMarkerID());
    }
}

TEST_F (MarkerClipPanelTest, TheTypeMovesTheMarkerBetweenAbsoluteAndBarsAndBeats)
{
    openWith ({ { 1, 0.0 } });
    // Used again after each change, so the new type must show on the selected marker itself.
    const auto one = selectionOf ({ 0.0 });
    EXPECT_EQ (get (one, "Type").toString(), "Bars & Beats");

    set (one, "Type", "Absolute");
    EXPECT_EQ (at (0.0)->getSyncType(), Clip::syncAbsolute);
    EXPECT_EQ (get (one, "Type").toString(), "Absolute");

    // Control: without a view state nothing changes; an unknown text changes nothing either.
    panelClass (one).setProperty ({ one, "Type", "Bars & Beats", { edit.get(), nullptr } });
    set (one, "Type", "Sideways");
    EXPECT_EQ (at (0.0)->getSyncType(), Clip::syncAbsolute);

    set (one, "Type", "Bars & Beats");
    EXPECT_EQ (at (0.0)->getSyncType(), Clip::syncBarsBeats);
}

TEST_F (MarkerClipPanelTest, OneMarkerHasItsNameAndTimesSeveralShareTheRest)
{
    openWith ({ { 1, 0.0 }, { 2, 4.0 } });

    // Writes each row as its name with grid column and row, in the set's order. One string thus
    // checks the presence, order and place of the rows together.
    auto layout = [this] (const SelectableList& selection)
    {
        auto set = panelClass (selection).createPropertySet (selection);
        juce::StringArray rows;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            rows.add (row->getName() + " " + juce::String (row->gridX) + "," + juce::String (row->gridY));
        }

        return rows.joinIntoString (" | ");
    };

    // Properties stand in column 0 and buttons in column 24. Rows close up when one is left out,
    // so without Name the Number row moves from 1 to 0, but Delete stays at row 7.
    EXPECT_EQ (layout (selectionOf ({ 0.0 })),
               "Name 0,0 | Number 0,1 | Type 0,2 | Start 0,3 | Length 0,4 | End 0,5 | Colour 0,6 | Select Clips 24,0"
               " | Set Edit Tempo 24,1 | Split Clips 24,2 | Move Clip 24,3 | Delete 24,7");
    EXPECT_EQ (layout (selectionOf ({ 0.0, 4.0 })),
               "Number 0,0 | Type 0,1 | Colour 0,2 | Select Clips 24,0 | Split Clips 24,1 | Move Clip 24,2 | Delete 24,7");

    // Nothing is pasted onto a marker.
    EXPECT_FALSE (panelClass (selectionOf ({ 0.0 })).pasteClipboard (selectionOf ({ 0.0 }), &edit->getViewState()));
}

} // namespace fervaline_test
