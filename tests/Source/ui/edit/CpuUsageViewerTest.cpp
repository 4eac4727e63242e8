/*
 * Checks the CPU usage viewer from its table model up to the window that holds it. Each test
 * writes a small Edit as XML through the track and filter helpers, opens a viewer on it, sets CPU
 * figures by hand and calls update() so that the rows take them in. Rows are then found by item
 * number, because sorting and grouping move them. Button clicks are posted, so the message loop
 * runs briefly after each one before the outcome is read. The last two tests open real windows and
 * are skipped without a display.
 */
#include "../support/WindowTest.h"
#include "../support/ComponentTestHelpers.h"
#include "../PixelProbe.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/OwnedDialogWindow.h"
#include "ui/edit/CpuUsageViewer.h"
#include "ui/mainwindow/CPUMeterComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_EditPlaySettings.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>

using namespace fervaline_engine;
using fervaline_test::WindowTest;

namespace
{
    using CpuRow = CpuUsageViewer::CpuRow;

    // Builds a single click at position 0, 0, with the same component as target and as origin; the
    // modifiers decide which button it stands for.
    juce::MouseEvent makeClick (juce::Component& c, juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, juce::Time(), {}, juce::Time(), 1, false);
    }

    /** A viewer over an Edit of plug-ins whose CPU figures the test sets. */
    class CpuUsageViewerTest  : public WindowTest
    {
    protected:
        // A default scheme is applied for each test, so the colours that the drawing test compares
        // don't depend on what ran earlier.
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
        }

        // The override is static and would outlive the test, while the function put there captures
        // a local variable by reference, so it has to be cleared here. The viewer goes before the
        // base class, which holds the Edit it was built on.
        void TearDown() override
        {
            CpuUsageViewer::taskTestOverride = nullptr;
            viewer = nullptr;
            WindowTest::TearDown();
        }

        // Both arguments are XML fragments, set into the Edit as they are. The old viewer is
        // dropped first, since opening the new Edit replaces the one it was built on.
        CpuUsageViewer& open (const juce::String& tracks, const juce::String& racks = {})
        {
            viewer = nullptr;
            openEditFromXml ("<EDIT><RACKFILTERS>" + racks + "</RACKFILTERS>" + tracks + "</EDIT>");
            viewer = std::make_unique<CpuUsageViewer> (*edit);
            viewer->setBounds (0, 0, 800, 600);
            return *viewer;
        }

        // Takes the item number alone and pairs it with the fixture's project number, as rowOf
        // does.
        AudioFilter& plugin (int item)
        {
            auto p = edit->getPluginCache().getFilterForID (ProjectItemID (item, projectNumber));
            EXPECT_NE (p, nullptr) << item;
            return *p;
        }

        // With a scale of 1 the average in milliseconds is itself the CPU figure, so tests can
        // reason in plain numbers. The rows show it only after the viewer's next update().
        void setCpu (int item, double figure)
        {
            plugin (item).cpuScalePerMs = 1.0;
            plugin (item).averageProcessMs = figure;
        }

        /** The row of a plug-in or track among the current rows, -1 when it has none. */
        int rowOf (int item) const
        {
            auto& rows = viewer->getModel().getCurrentRows();

            // The index is good until the next refresh, sort or regrouping. Grouped, the rows
            // carry track IDs, so the same search then finds tracks.
            for (int i = 0; i < rows.size(); ++i)
                if (rows[i]->itemID == ProjectItemID (item, projectNumber))
                    return i;

            return -1;
        }

        // Looks the row up again on each call, so it stays right after a re-sort. The tests read
        // the ID from column 1, the name from 2, the track from 3 and the CPU share from 5.
        juce::String cell (int item, int column) const    { return viewer->getModel().getCellText (rowOf (item), column); }

        // The item number is written in hexadecimal, so 0x10 gives id="1234/10" and plugin (0x10)
        // finds the same plug-in. Extra attributes go in unescaped and bring their own quotes.
        static juce::String filter (const juce::String& type, int item, const juce::String& attributes = {})
        {
            return "<FILTER type=\"" + type + "\" id=\"1234/" + juce::String::toHexString (item) + "\" " + attributes + "/>";
        }

        // The track's item number is hexadecimal too and shares one number space with the
        // plug-ins, so the two must not collide within an Edit.
        static juce::String track (int item, const juce::String& name, const juce::String& inside)
        {
            return "<TRACK name=\"" + name + "\" mediaId=\"1234/" + juce::String::toHexString (item) + "\">" + inside + "</TRACK>";
        }

        std::unique_ptr<CpuUsageViewer> viewer;
    };
}

//==============================================================================
TEST_F (CpuUsageViewerTest, AnEditWithoutListedPluginsShowsOnlyTheReadingRow)
{
    // The mixer's stages are never listed.
    auto& v = open (track (1, "A", filter ("volume", 0x10) + filter ("level", 0x11) + filter ("text", 0x12)
                                     + filter ("freezePoint", 0x13)));
    auto& rows = v.getModel().getCurrentRows();
    // All four filters are left out, so just the reading row remains. It belongs to no track,
    // which leaves its track cell blank.
    ASSERT_EQ (rows.size(), 1);
    EXPECT_EQ (rows[0]->name, "Audio File Reading");
    EXPECT_EQ (v.getModel().getCellText (0, 5), "0.00%");
    EXPECT_EQ (v.getModel().getCellText (0, 3), "");
    EXPECT_EQ (v.getModel().getCellText (0, 6), "");
    EXPECT_EQ (v.getTable().getNumRows(), 1);
}

TEST_F (CpuUsageViewerTest, PercentagesAreSharesOfThePluginRowsAndTheReadingFigureGuardsTheBuffer)
{
    auto& v = open (track (1, "A", filter ("reverb", 0x10)) + track (2, "B", filter ("delay", 0x11)));

    struct Case { double a, b; const char* percentA; const char* percentB; };
    // A share is the plug-in's figure over the sum of the plug-in rows: 0.1 / (0.1 + 0.3) = 25%.
    // When all figures are 0 the sum is 0 too, and the cells must read 0.00% instead of the result
    // of a division by zero.
    const Case cases[] = { { 0.1, 0.3, "25.00%", "75.00%" }, { 0.0, 0.0, "0.00%", "0.00%" }, { 0.5, 0.0, "100.00%", "0.00%" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " " + juce::String (c.b));
        setCpu (0x10, c.a);
        setCpu (0x11, c.b);
        v.update();
        EXPECT_EQ (cell (0x10, 5), c.percentA);
        EXPECT_EQ (cell (0x11, 5), c.percentB);
    }

    // The default sort is by share, highest first.
    setCpu (0x10, 0.1);
    setCpu (0x11, 0.3);
    v.update();
    // Highest first means the larger figure has the smaller row index: 0.3 comes above 0.1.
    EXPECT_LT (rowOf (0x11), rowOf (0x10));

    // An inaudible track's plug-ins cost nothing.
    dynamic_cast<AudioTrack*> (edit->findTrackFor (&plugin (0x11)))->setMute (true);
    edit->updateMuteSoloStatuses();
    v.update();
    // The muted plug-in leaves the sum as well as its own cell: the other one goes from 0.1 / 0.4
    // = 25% to 0.1 / 0.1 = 100%, although its figure hasn't changed.
    EXPECT_EQ (cell (0x11, 5), "0.00%");
    EXPECT_EQ (cell (0x10, 5), "100.00%");

    using M = CpuUsageViewer::CpuTableModel;
    // The figure is the first argument divided by the buffer size, with -1 counted as 16 samples:
    // 8 / 16 = 0.5. A size of 0 and a figure that is not a number both give 0, so neither infinity
    // nor NaN reaches the table.
    EXPECT_DOUBLE_EQ (M::getReadingFigure (8.0, -1), 0.5) << "no device: 16 samples";
    EXPECT_DOUBLE_EQ (M::getReadingFigure (8.0, 0), 0.0) << "a device reporting a buffer of 0";
    EXPECT_DOUBLE_EQ (M::getReadingFigure (8.0, 256), 8.0 / 256.0);
    EXPECT_DOUBLE_EQ (M::getReadingFigure (std::nan (""), 256), 0.0);
}

TEST_F (CpuUsageViewerTest, TrackCellsAndRackNames)
{
    // The rack filter on track 3 names its rack by rackType="a1", the id of the RACKFILTER below.
    // One rack thus gives two kinds of row: the rack filter itself, on its track, and the delay
    // inside, which has no track of its own.
    open (track (1, "Drums", filter ("reverb", 0x10))
            + track (2, "", filter ("compressor", 0x11))
            + track (3, "Bass", filter ("chorus", 0x12) + filter ("rack", 0x13, "rackType=\"a1\"")),
          "<RACKFILTER id=\"a1\" name=\"Verbs\"><FILTERINSTANCE x=\"0.5\" y=\"0.5\">" + filter ("delay", 0x20)
            + "</FILTERINSTANCE></RACKFILTER>");

    // An audio track without a name of its own answers "Track <n>", so the bare number never shows.
    tracksOf<AudioTrack> (*edit)[1]->state.setProperty ("name", "", nullptr);
    viewer->update();

    struct Case { int item; const char* name; const char* trackCell; };
    // The track number is padded with spaces to four characters, so track 3 reads as three spaces
    // and a 3, followed by the track's name in brackets.
    const Case cases[] =
    {
        { 0x12, "Chorus",           "   3 (Bass)" },
        { 0x11, "Compressor",       "   2 (Track 2)" },
        { 0x13, "Verbs (Rack)",     "   3 (Bass)" },
        { 0x20, "Delay (Verbs)",    "(Inside Rack)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Stops the test when the row isn't there, before -1 is used as a row by the cell lookups.
        ASSERT_GE (rowOf (c.item), 0);
        // The name is compared in two pieces, split at the first space: "Verbs (Rack)" gives
        // "Verbs" and "(Rack)". For a name without a space, such as "Chorus", the first piece is
        // the whole name and the second is empty.
        EXPECT_EQ (cell (c.item, 2).upToFirstOccurrenceOf (" ", false, false),
                   juce::String (c.name).upToFirstOccurrenceOf (" ", false, false));
        EXPECT_EQ (cell (c.item, 2).fromFirstOccurrenceOf (" ", false, false),
                   juce::String (c.name).fromFirstOccurrenceOf (" ", false, false));
        EXPECT_EQ (cell (c.item, 3), c.trackCell);
    }

    EXPECT_EQ (cell (0x12, 1), ProjectItemID (0x12, projectNumber).toString());
}

TEST_F (CpuUsageViewerTest, LowLatencyDisablesTheHighestLatenciesOfEachMonitoredTrackUntilTheLimitIsPassed)
{
    // The rows are built by hand and handed straight to the static function, so this needs neither
    // an Edit nor a viewer.
    juce::OwnedArray<CpuRow> rows;

    // Latencies are given in milliseconds, but a row holds seconds, hence the division by 1000.
    // The array owns the new row.
    auto add = [&] (int item, int trackNumber, double latencyMs, bool monitoring, bool instrument = false)
    {
        auto* r = rows.add (new CpuRow());
        r->itemID = ProjectItemID (item, 1);
        r->trackNumber = trackNumber;
        r->latency = latencyMs / 1000.0;
        r->monitoring = monitoring;
        r->instrument = instrument;
    };

    // Joins the item numbers in the order they were returned, so the cases check the order of
    // disabling as well as the choice.
    auto namesOf = [] (const juce::Array<ProjectItemID>& ids)
    {
        juce::StringArray s;

        for (auto& id : ids)
            s.add (juce::String (id.getItemNumber()));

        return s.joinIntoString (" ");
    };

    // Track 1: 4, 3, 2 ms (first two go); track 2: 3, 1, 1 ms (all three go); track 3 is not
    // monitored; an instrument and a plug-in without latency stay.
    add (11, 1, 3.0, true);
    add (12, 1, 2.0, true);
    add (13, 1, 4.0, true);
    add (14, 1, 9.0, true, true);
    add (15, 1, 0.0, true);
    add (21, 2, 1.0, true);
    add (22, 2, 3.0, true);
    add (23, 2, 1.0, true);
    add (31, 3, 8.0, false);

    struct Case { double limitMs; const char* expected; };
    // Each track counts on its own, from its highest latency down, and stops once the sum of what
    // was taken exceeds the limit. With 5 ms, track 1 takes 4, then 3, and stops at 7; track 2
    // takes 3, 1 and 1 and runs out at 5. With 0 or less the first one already exceeds the limit,
    // so one per track goes. A limit that is not a number gives the same answer as 5 ms. Equal
    // latencies keep their row order, 21 before 23.
    const Case cases[] =
    {
        { 5.0,                  "13 11 22 21 23" },
        { 0.0,                  "13 22" },
        { -4.0,                 "13 22" },
        { 1.0e9,                "13 11 12 22 21 23" },
        { std::nan (""),        "13 11 22 21 23" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.limitMs);
        EXPECT_EQ (namesOf (CpuUsageViewer::CpuTableModel::findPluginsToDisable (rows, c.limitMs)), c.expected);
    }
}

TEST_F (CpuUsageViewerTest, TheButtonsAsTheWindowShowsThem)
{
    auto& v = open (track (1, "A", filter ("reverb", 0x10)));

    struct Case { StandardButton& button; const char* text; bool toggles; bool hasTooltip; };
    const Case cases[] =
    {
        { v.getLowLatencyButton(),      "Low Latency Monitoring",       true,  true },
        { v.getFreezeEditButton(),      "Freeze Edit to lower CPU",     false, true },
        { v.getFreezeSelectedButton(),  "Freeze Selected Tracks",       false, false },
        { v.getShowSelectionButton(),   "Show Selection In Edit",       false, false },
        { v.getGroupByTrackButton(),    "Group by Track",               true,  false },
        { v.getDisableSelectedButton(), "Disable Selected Plugins",     false, false },
        { v.getEnableSelectedButton(),  "Enable Selected Plugins",      false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.button.getButtonText(), c.text);
        EXPECT_EQ (c.button.getClickingTogglesState(), c.toggles);
        EXPECT_EQ (c.button.getTooltip().isNotEmpty(), c.hasTooltip);
        // Only the button for freezing selected tracks may have empty bounds here: it is shown
        // just while the rows are grouped by track, and this viewer isn't grouped.
        EXPECT_FALSE (c.button.getBounds().isEmpty() && &c.button != &v.getFreezeSelectedButton());
    }

    // Pins the place of the tooltip's first line break: its first line is 57 characters long, so
    // rewording that line means changing this number.
    EXPECT_EQ (v.getLowLatencyButton().getTooltip().indexOf ("\r\n"), 57);

    // Low latency follows the Edit's flag, both ways.
    v.getLowLatencyButton().triggerClick();
    // The click is posted, not carried out at once; without this run of the message loop the
    // checks would see the old state.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (edit->getPlaySettings().isLowLatencyMonitoring());
    EXPECT_TRUE (v.getLowLatencyButton().getToggleState());
    v.getLowLatencyButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (edit->getPlaySettings().isLowLatencyMonitoring());
    EXPECT_FALSE (v.getLowLatencyButton().getToggleState());
}

TEST_F (CpuUsageViewerTest, TheSelectionFollowsItsRowsThroughRefreshSortAndGrouping)
{
    auto& v = open (track (1, "A", filter ("reverb", 0x10) + filter ("delay", 0x11))
                      + track (2, "B", filter ("chorus", 0x12)));
    auto& table = v.getTable();

    // These figures put the reverb below the other two plug-ins, so raising it later really moves
    // its row.
    setCpu (0x10, 0.1);
    setCpu (0x11, 0.2);
    setCpu (0x12, 0.3);
    v.update();
    table.selectRow (rowOf (0x10));

    // The reverb moves to the top; its row stays the selected one.
    setCpu (0x10, 0.9);
    v.update();
    // The reverb's 0.9 now leads 0.3 and 0.2. A selection kept by row index would have been left
    // on another plug-in, so the checks below show that it follows the item.
    ASSERT_EQ (rowOf (0x10), 0);
    EXPECT_EQ (table.getNumSelectedRows(), 1);
    EXPECT_TRUE (table.isRowSelected (0));

    table.getHeader().setSortColumnId (2, true);
    EXPECT_TRUE (table.isRowSelected (rowOf (0x10)));
    EXPECT_EQ (table.getNumSelectedRows(), 1);

    // Grouped: the tracks' rows, whose selection survives the track order changing.
    v.getGroupByTrackButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (v.getModel().isGroupingByTrack());
    EXPECT_TRUE (v.getFreezeSelectedButton().isVisible());
    // Two tracks give two rows: grouped, the reading row isn't listed.
    ASSERT_EQ (v.getModel().getCurrentRows().size(), 2);
    table.getHeader().setSortColumnId (5, false);
    table.selectRow (rowOf (2));
    // With the chorus at 0, track 1 holds 0.9 + 0.2 of a total of 1.1. Track 2 therefore sits in
    // row 1, still selected, and track 1 shows 100%.
    setCpu (0x12, 0.0);
    v.update();
    EXPECT_EQ (rowOf (2), 1);
    EXPECT_TRUE (table.isRowSelected (1));
    EXPECT_EQ (table.getNumSelectedRows(), 1);
    // The first argument is an item number, not a row: this reads the cell of track 1.
    EXPECT_EQ (cell (1, 5), "100.00%") << "a track row sums its plug-ins";

    v.getGroupByTrackButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (v.getFreezeSelectedButton().isVisible());
}

TEST_F (CpuUsageViewerTest, TheSelectedPluginsAreDisabledAndEnabledWithUndo)
{
    auto& v = open (track (1, "A", filter ("reverb", 0x10) + filter ("delay", 0x11) + filter ("volume", 0x12))
                      + track (2, "B", filter ("chorus", 0x13)));
    auto& table = v.getTable();

    table.selectRow (rowOf (0x10));
    v.getDisableSelectedButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (plugin (0x10).isEnabled());
    // The plug-ins that weren't selected must stay as they were, both on the same track and on the
    // other one.
    EXPECT_TRUE (plugin (0x11).isEnabled());
    EXPECT_TRUE (plugin (0x13).isEnabled());

    // A single undo has to bring the plug-in back.
    edit->getUndoManager().undo();
    EXPECT_TRUE (plugin (0x10).isEnabled());

    // Grouped, a track row stands for its listed plug-ins; the mixer's stages are left alone.
    v.getGroupByTrackButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Item 1 is track A, whose listed plug-ins are the reverb and the delay. The volume filter has
    // no row, so disabling through the track must pass it by.
    table.selectRow (rowOf (1));
    v.getDisableSelectedButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (plugin (0x10).isEnabled());
    EXPECT_FALSE (plugin (0x11).isEnabled());
    EXPECT_TRUE (plugin (0x12).isEnabled());
    EXPECT_TRUE (plugin (0x13).isEnabled());
    // On a track row this flag doesn't follow the plug-ins: both listed ones are disabled here and
    // it stays true.
    EXPECT_TRUE (v.getModel().getCurrentRows()[rowOf (1)]->enabled) << "the track itself is not frozen";

    // Nothing is selected anew: the track row must still be selected after the disabling for this
    // click to reach the same two plug-ins.
    v.getEnableSelectedButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (plugin (0x10).isEnabled());
    EXPECT_TRUE (plugin (0x11).isEnabled());
}

TEST_F (CpuUsageViewerTest, FreezingIsRefusedWhileATaskRuns)
{
    auto& v = open (track (1, "A", filter ("reverb", 0x10)) + track (2, "B", filter ("chorus", 0x12)));
    auto tracks = tracksOf<AudioTrack> (*edit);

    bool taskRunning = true;
    // Captures the variable by reference, so that the test can end the task halfway through
    // without setting a new override.
    CpuUsageViewer::taskTestOverride = [&] { return taskRunning; };

    v.getFreezeEditButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // The refusal shows in three places: the track stays unfrozen, a message is shown, and the row
    // menu offers only a notice. The list is checked for being empty before its last entry is
    // read.
    EXPECT_FALSE (tracks[0]->isFrozen (0));
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().title, "Currently Performing Task");
    EXPECT_EQ (v.getModel().getRowMenuTexts (rowOf (0x10))[0], "Task in progress");

    // The control: without a task the same click freezes the Edit and the button offers the way back.
    services.clearShownItems();
    taskRunning = false;
    v.getFreezeEditButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (tracks[0]->isFrozen (0));
    EXPECT_TRUE (tracks[1]->isFrozen (0));
    EXPECT_EQ (v.getFreezeEditButton().getButtonText(), "Unfreeze Edit");

    // The same button now works the other way, since what it does depends on whether the Edit is
    // frozen.
    v.getFreezeEditButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (tracks[0]->isFrozen (0));
}

TEST_F (CpuUsageViewerTest, TheRowMenuNamesWhatItCanDoAndAGonePluginOpensNone)
{
    auto& v = open (track (1, "A", filter ("reverb", 0x10) + filter ("delay", 0x11, "frozen=\"1\"") + filter ("rack", 0x13, "rackType=\"a1\"")),
                    "<RACKFILTER id=\"a1\" name=\"Verbs\"><FILTERINSTANCE x=\"0.5\" y=\"0.5\">" + filter ("chorus", 0x20)
                      + "</FILTERINSTANCE></RACKFILTER>");

    struct Case { int item; const char* first; };
    // The delay is written with frozen="1", and its text adds the warning about later plug-ins.
    // The chorus sits inside the rack, where freezing up to a plug-in isn't offered.
    const Case cases[] =
    {
        { 0x10, "Freeze track up to this plugin" },
        { 0x11, "Freeze track up to this plugin (Will unfreeze subsequent plugins)" },
        { 0x20, "Can't freeze plugins inside racks" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.first);
        auto texts = v.getModel().getRowMenuTexts (rowOf (c.item));
        // Guards the access to the first text; an empty menu would otherwise be read out of range.
        ASSERT_EQ (texts.size(), 1);
        EXPECT_EQ (texts[0], c.first);
    }

    // No track or plug-in in the XML has item -1, so this asks about a row that is no plug-in's
    // and expects an empty menu.
    EXPECT_TRUE (v.getModel().getRowMenuTexts (rowOf (-1)).isEmpty());

    // A right-click shows the menu; inside a rack its item is disabled.
    auto row = rowOf (0x20);
    // The handler is called directly with a right-button event, and the menu it shows is then read
    // back from the test's services.
    v.getModel().cellClicked (row, 2, makeClick (v, juce::ModifierKeys::rightButtonModifier));
    auto menu = services.getLastMenu();
    ASSERT_EQ (menu.getNumItems(), 1);
    EXPECT_FALSE (menu.getItems()[0].isEnabled);

    // The plug-in goes between two refreshes: the row it left opens nothing, the next refresh drops it.
    auto stale = rowOf (0x10);
    plugin (0x10).removeFilter();
    EXPECT_TRUE (v.getModel().getRowMenuTexts (stale).isEmpty());
    v.update();
    EXPECT_EQ (rowOf (0x10), -1);
}

TEST_F (CpuUsageViewerTest, DisabledRowsAreDrawnAtHalfAlphaAndOddColumnsAreTinted)
{
    auto& v = open (track (1, "A", filter ("reverb", 0x10) + filter ("delay", 0x11, "enabled=\"0\"")));
    auto& model = v.getModel();
    auto enabledRow = rowOf (0x10), disabledRow = rowOf (0x11);
    auto text = contrastingTextColour (containerBackground, 1.0f);

    // Paints one cell on black and returns the highest brightness among its 200 x 18 pixels. On a
    // black ground a stroke's brightness falls in step with its alpha, which lets two cells be
    // compared.
    auto darkest = [&] (int row, int column)
    {
        fervaline_test::PixelProbe probe (200, 18, juce::Colours::black);
        probe.paint ([&] (juce::Graphics& g) { model.paintCell (g, row, column, 200, 18, false); });
        float most = 0.0f;

        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 200; ++x)
                most = juce::jmax (most, probe.getPixel (x, y).getBrightness());

        return most;
    };

    // The text's brightest stroke pixel on black: the text colour's alpha shows in it.
    auto enabled = darkest (enabledRow, 2), disabled = darkest (disabledRow, 2);
    // Comparing the two as a ratio makes the text colour itself drop out. The tolerance leaves
    // room for different letters, whose strokes don't cover their brightest pixel equally.
    EXPECT_NEAR (disabled / enabled, 0.5f, 0.08f);

    // Column 3 ("Track") is the second visible column: tinted; the Name column is not.
    fervaline_test::PixelProbe odd (100, 18, juce::Colours::black), even (100, 18, juce::Colours::black);
    odd.paint ([&] (juce::Graphics& g) { model.paintCell (g, enabledRow, 3, 100, 18, false); });
    even.paint ([&] (juce::Graphics& g) { model.paintCell (g, enabledRow, 2, 100, 18, false); });
    // The probed pixel lies near the right edge, clear of the short text, so it shows the
    // background alone: the text colour at 6% alpha over black for a tinted column, and nothing
    // painted for the other.
    EXPECT_TRUE (odd.hasColourAt (98, 9, juce::Colours::black.overlaidWith (text.withAlpha (0.06f)), 2));
    EXPECT_TRUE (even.isUntouchedAt (98, 9));
}

TEST_F (CpuUsageViewerTest, TheCpuMeterOpensOneWindowPerEditThatGoesWithItsEdit)
{
    if (! fervaline_test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    openEditFromXml ("<EDIT>" + track (1, "A", filter ("reverb", 0x10)) + "</EDIT>");
    auto* e = edit.get();

    CPUMeterComponent meter;
    // The lambda holds a plain pointer and doesn't keep the Edit alive, so the meter must not be
    // clicked once the Edit is reset below.
    meter.setEditSource ([e] { return e; });
    meter.setLoadSource ([] { return 0.0; });
    meter.setBounds (0, 0, 40, 40);

    EXPECT_EQ (CpuUsageViewer::findForEdit (*edit), nullptr);
    meter.mouseDown (makeClick (meter, juce::ModifierKeys::leftButtonModifier));
    auto* first = CpuUsageViewer::findForEdit (*edit);
    ASSERT_NE (first, nullptr);

    auto* window = dynamic_cast<OwnedDialogWindow*> (first->getTopLevelComponent());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "CPU Usage - " + edit->getName());
    EXPECT_EQ (first->getWidth(), 800);
    EXPECT_EQ (first->getHeight(), 600);
    EXPECT_TRUE (window->isAlwaysOnTop());

    // Showing the viewer a second time must find the open one: the same viewer is returned and the
    // number of desktop windows doesn't grow.
    auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    CpuUsageViewer::showForEdit (*edit);
    EXPECT_EQ (CpuUsageViewer::findForEdit (*edit), first);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);

    // Escape closes the window; the next click opens a new one.
    juce::Component::SafePointer<juce::Component> closed (window);
    EXPECT_TRUE (fervaline_test::pressKey (*first, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closed, nullptr);
    EXPECT_EQ (CpuUsageViewer::findForEdit (*edit), nullptr);

    CpuUsageViewer::showForEdit (*edit);
    ASSERT_NE (CpuUsageViewer::findForEdit (*edit), nullptr);
    juce::Component::SafePointer<juce::Component> watch (CpuUsageViewer::findForEdit (*edit)->getTopLevelComponent());
    // The window must be deleted while the Edit goes, not later: the next line checks it without
    // running the message loop.
    edit.reset();
    EXPECT_EQ (watch, nullptr) << "the window goes with its Edit";
    // Closing stores the position as text with a space between its two numbers, the form that the
    // next test writes, such as "40 50".
    EXPECT_TRUE (services.getUserSetting ("cpuWindowPos", {}).toString().containsChar (' '));
}

TEST_F (CpuUsageViewerTest, TheWindowComesBackWhereItWasUnlessThatIsOffTheScreens)
{
    if (! fervaline_test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    openEditFromXml ("<EDIT>" + track (1, "A", filter ("reverb", 0x10)) + "</EDIT>");
    auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    struct Case { const char* setting; bool kept; };
    // One position on the screen, one far outside it, and one that can't be read as a position.
    // The last two must still give a window that overlaps the primary display.
    const Case cases[] = { { "40 50", true }, { "-90000 -90000", false }, { "rubbish", false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        // The setting has to be in place before the window opens.
        services.setUserSetting ("cpuWindowPos", c.setting);
        CpuUsageViewer::showForEdit (*edit);
        auto* window = CpuUsageViewer::findForEdit (*edit)->getTopLevelComponent();

        if (c.kept)
            EXPECT_EQ (window->getPosition(), juce::Point<int> (40, 50));
        else
            EXPECT_TRUE (screen.intersects (window->getBounds()));

        // The window has to go before the next case, or showForEdit would find it open and never
        // use the new setting.
        delete window;
    }
}
