/*
 * Runs the groove template window against a manager with known contents and compares three places
 * after each action: the manager's templates, the editor's working copy and the user setting the
 * list is saved to. Button rows, list selection, combo boxes and bar drags are the inputs. Text
 * boxes, questions and file choosers take their replies from a queue in `services`, so a reply has
 * to be queued before the press that asks for it. The manager is a singleton, so the fixture
 * resets it in both SetUp and TearDown. A derived fixture adds a fake audio card and a running
 * recording, to show which actions disturb the transport.
 */
#include "../PixelProbe.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "fervaline_engine/playback/fervaline_TransportTestSupport.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/StandardDialogueBoxSelectableClass.h"
#include "ui/edit/GrooveTemplateEditor.h"
#include "ui/mainwindow/EditTabMainMenu.h"
#include "ui/propertypanels/QuantisationChooserHolder.h"
#include "ui/propertypanels/SelectedNoteTools.h"
#include "ui/propertypanels/StepClipPatternSelectableClass.h"
#include "ui/propertypanels/ButtonPropertyComp.h"
#include "ui/propertypanels/ButtonComp.h"

#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateFile.h>
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
/** The window over a manager holding "Straight" (16 notes) and "Swing" (2 notes, slot 1 at
    0.5), and a settings node that only a save of the list replaces. */
class GrooveTemplateEditorTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());

        if (! hasDisplay())
            FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

        StandardDialogueBoxSelectableClass::registerWith (registrations);
        fe::GrooveTemplateManager::resetForTests();

        // "Straight" gets nothing but a name, so the 16 notes and 2 notes per beat that the tests
        // expect of it are the class's defaults.
        fe::GrooveTemplate straight, swing;
        straight.setName ("Straight");
        swing.setName ("Swing");
        swing.setNumberOfNotes (2);
        swing.setLatenessProportion (1, 0.5f);

        // addChildElement takes ownership of the raw pointer, hence the release() calls. The order
        // of the children gives the indexes used throughout: 0 is "Straight", 1 is "Swing".
        juce::XmlElement list ("GROOVETEMPLATES");
        list.addChildElement (straight.createXml().release());
        list.addChildElement (swing.createXml().release());
        manager().useTemplates (&list);
        // Written after the list is loaded, so that whatever the setting held before, each test
        // starts with the marker in place.
        markSettingUnsaved();

        // createTempFile only picks an unused name, so the folder has to be created separately.
        scratch = juce::File::createTempFile ("grooves");
        ASSERT_TRUE (scratch.createDirectory());
    }

    void TearDown() override
    {
        // The window goes first, while the manager it shows and the base fixture's services still
        // exist.
        dialog = nullptr;
        scratch.deleteRecursively();
        fe::GrooveTemplateManager::resetForTests();
        WindowTest::TearDown();
    }

    static fe::GrooveTemplateManager& manager()     { return *fe::GrooveTemplateManager::getInstance(); }

    /** Puts a marker in the list's setting: a save of the list replaces it. */
    static void markSettingUnsaved()
    {
        // The marker's tag differs from the list's root tag, which is how listWasSaved() tells the
        // two apart. A test that has already caused a save must call this again before it checks
        // that a later step saves nothing.
        fe::GlobalFunctions::setUserSettingNode (fe::SettingKeys::grooveTemplates, juce::XmlElement ("NOT_SAVED"));
    }

    // True once the setting holds a list again instead of the marker. It shows that a save
    // happened since the last marker, not how many there were.
    static bool listWasSaved()
    {
        auto node = fe::GlobalFunctions::getUserSettingNode (fe::SettingKeys::grooveTemplates);
        return node != nullptr && node->hasTagName ("GROOVETEMPLATES");
    }

    // The new window is built before the assignment destroys the old one, so a test that reopens
    // it sets `dialog` to null first if the two must not overlap.
    GrooveTemplateEditor& open()
    {
        dialog = std::make_unique<GrooveTemplateEditor>();
        return *dialog;
    }

    // Goes through setProperty with the translated row name and an empty value, not through a
    // mouse click. The window must be open, and the name is looked up in whichever translation is
    // active at that moment.
    void press (const char* button)     { dialog->setProperty (TRANS (button), {}); }

    void select (int row)               { dialog->getList().getListBox().selectRow (row); }
    // Gives -1 when no row is selected, the same value the editor reports when it has no template.
    int selectedRow()                   { return dialog->getList().getListBox().getSelectedRow (0); }
    GrooveEditorComp& editor()          { return dialog->getHolder().getEditor(); }

    juce::StringArray names() const     { return manager().getTemplateNames(); }

    // Texts of the warning boxes shown since the last clearShownItems(), in order. Questions and
    // other kinds are left out.
    juce::StringArray warnings() const
    {
        juce::StringArray texts;

        for (auto& item : services.getShownItems())
            if (item.kind == "warning")
                texts.add (item.text);

        return texts;
    }

    // A failed write is recorded as a test failure, but the file is still returned and the test
    // goes on.
    juce::File writeFile (const juce::String& name, const juce::String& text)
    {
        auto f = scratch.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    }

    fe::SelectableClass::Registrations registrations;
    std::unique_ptr<GrooveTemplateEditor> dialog;
    juce::File scratch;
};

//==============================================================================
// The window's rows at their cells; row 0 shown at opening without a store; an empty manager
// shows the note and an empty editor.
TEST_F (GrooveTemplateEditorTest, RowsSitAtTheirCellsAndOpeningShowsTheFirstTemplateWithoutSaving)
{
    auto& d = open();
    EXPECT_EQ (d.getName(), "Groove Templates");
    EXPECT_EQ (d.getButtonNames(), juce::StringArray ("Done"));

    // Positions are in grid cells, not pixels. The list takes columns 0 to 5 and the two button
    // columns start at 6 and 9, so 6 + 3 + 3 fills the 12 columns that the editor spans from row 5
    // down.
    struct Cell { const char* row; int x, y, w, h; };
    const Cell cells[] = {
        { "Import Template...", 9, 0, 3, 1 },       { "Export Template...", 9, 1, 3, 1 },
        { "Create a New Template...", 6, 0, 3, 1 }, { "Rename Template...", 6, 1, 3, 1 },
        { "Reset Template...", 6, 2, 3, 1 },        { "Delete Template", 6, 3, 3, 1 },
        { "Grooves", 0, 0, 6, 5 },                  { "Groove editor", 0, 5, 12, 9 },
    };

    for (auto& c : cells)
    {
        SCOPED_TRACE (c.row);
        auto* row = d.getPropertySet().findComponent (c.row);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (juce::Rectangle<int> (row->gridX, row->gridY, row->gridWidth, row->gridHeight),
                   juce::Rectangle<int> (c.x, c.y, c.w, c.h));
        EXPECT_EQ (d.getProperty (c.row).toString(), c.row);
    }

    EXPECT_EQ (selectedRow(), 0);
    EXPECT_EQ (editor().getTemplateIndex(), 0);
    EXPECT_EQ (editor().getNumBars(), 16);
    EXPECT_EQ (d.getHolder().getPatternLengthBox().getSelectedId(), 16);
    // The note length box uses the notes per beat as its item id, so 2 is the default of
    // "Straight".
    EXPECT_EQ (d.getHolder().getNoteLengthBox().getSelectedId(), 2);
    EXPECT_TRUE (d.getHolder().getPatternLengthBox().isVisible());

    // Showing another template (the list's down key), and the boxes following it, store nothing.
    pressKey (d.getList().getListBox(), juce::KeyPress (juce::KeyPress::downKey));
    deliverPendingMessages();
    EXPECT_EQ (selectedRow(), 1);
    EXPECT_EQ (editor().getNumBars(), 2);
    EXPECT_EQ (d.getHolder().getPatternLengthBox().getSelectedId(), 2);
    EXPECT_FALSE (listWasSaved());

    // Closed before the manager is emptied, so that the second window is opened on an empty list
    // instead of having its templates taken away while it is showing.
    dialog = nullptr;
    manager().useTemplates (nullptr);
    auto& empty = open();
    EXPECT_EQ (editor().getTemplateIndex(), -1);
    EXPECT_EQ (editor().getNumBars(), 0);
    EXPECT_FALSE (empty.getHolder().getPatternLengthBox().isVisible());

    auto& list = empty.getList();
    list.setBounds (0, 0, 300, 120);
    // A translated note shows that the text is looked up when painting. setCurrentMappings takes
    // ownership of the object, and the mappings are cleared right after the paint so that later
    // row names are not looked up in them.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n\"No groove templates defined\" = \"Keine\"\n", false));
    auto probe = PixelProbe (300, 120).paint ([&] (juce::Graphics& g) { list.paint (g); });
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    // The probed area surrounds the centre of the 300 by 120 list, at (150, 60). The next check
    // covers the top 40 pixels, where a row would show if the list had one.
    EXPECT_GT (probe.countChangedPixels ({ 100, 50, 100, 20 }), 0) << "the note is drawn in the middle";
    EXPECT_EQ (probe.countChangedPixels ({ 0, 0, 300, 40 }), 0);
}

// Create and rename go through the manager's naming rule; a cancelled box changes nothing.
TEST_F (GrooveTemplateEditorTest, CreateAndRenameNameTemplatesByTheManagersRule)
{
    open();

    // The cases build on each other. "  Swing  " is trimmed and meets the existing "Swing", so it
    // gets "(2)". A blank name becomes "Unnamed", and the empty one after it finds that name taken
    // and becomes "Unnamed (2)".
    struct Case { const char* typed; const char* stored; };
    const Case created[] = {
        { "  Swing  ", "Swing (2)" },
        { "   ", "Unnamed" },
        { "", "Unnamed (2)" },
    };

    for (auto& c : created)
    {
        SCOPED_TRACE (juce::String ("\"") + c.typed + "\"");
        services.addTextAnswer (c.typed);
        press ("Create a New Template...");
        EXPECT_EQ (names()[names().size() - 1], c.stored);
        EXPECT_EQ (selectedRow(), manager().getNumTemplates() - 1) << "the new one is selected";
        EXPECT_EQ (editor().getTemplateIndex(), selectedRow());
        EXPECT_EQ (editor().getTemplateCopy().getNumberOfNotes(), 16);
        EXPECT_EQ (editor().getTemplateCopy().getNotesPerBeat(), 2);
    }

    auto longName = juce::String::repeatedString ("x", 1000);
    services.addTextAnswer (longName);
    press ("Create a New Template...");
    // Names are cut to 32 characters, so 1000 typed ones keep the first 32. No other template has
    // this name, so no number is added.
    EXPECT_EQ (names()[names().size() - 1], longName.substring (0, 32));

    // Cancel (no answer queued) creates nothing.
    const auto count = manager().getNumTemplates();
    press ("Create a New Template...");
    EXPECT_EQ (manager().getNumTemplates(), count);

    // Rename "Straight" to "Swing" gives "Swing (3)" ("Swing (2)" exists); select "Swing (2)"
    // and name it "Swing (2)" again: it keeps its name and nothing is stored.
    select (0);
    services.addTextAnswer ("Swing");
    press ("Rename Template...");
    EXPECT_EQ (names()[0], "Swing (3)");
    EXPECT_EQ (editor().getTemplateCopy().getName(), "Swing (3)");

    select (2);
    ASSERT_EQ (names()[2], "Swing (2)");
    // The creations and the first rename have already saved the list, so the marker must be put
    // back before the check that this rename stores nothing.
    markSettingUnsaved();
    services.addTextAnswer ("Swing (2)");
    press ("Rename Template...");
    EXPECT_EQ (names()[2], "Swing (2)");
    EXPECT_FALSE (listWasSaved());

    // "Swing" is still held by row 1 and "Swing (3)" by row 0. With this template's own name out
    // of the way, "Swing (2)" is the first free one, so it gets its old name back. If its own
    // entry counted, it would move on to another number.
    services.addTextAnswer ("Swing");
    press ("Rename Template...");
    EXPECT_EQ (names()[2], "Swing (2)") << "its own old entry is removed before the check";

    // Without a selection rename asks nothing.
    dialog->getList().getListBox().deselectAllRows();
    // Clears the earlier text boxes, so an empty list of shown items proves that no box was
    // opened. The queued "Other" is there to be picked up if one were.
    services.clearShownItems();
    services.addTextAnswer ("Other");
    press ("Rename Template...");
    EXPECT_TRUE (services.getShownItems().empty());
    EXPECT_FALSE (names().contains ("Other"));
}

// Reset straightens the shifts and keeps the lengths; delete removes and shows the next one;
// deleting the last leaves the editor empty. Cancel changes nothing.
TEST_F (GrooveTemplateEditorTest, ResetAndDeleteAskFirst)
{
    open();
    select (1);

    // 0 answers Cancel and 1 answers OK, here and in the other questions of these tests.
    services.addAnswer (0);
    press ("Reset Template...");
    EXPECT_EQ (manager().getTemplate (1)->getLatenessProportion (1), 0.5f);

    services.addAnswer (1);
    press ("Reset Template...");
    EXPECT_EQ (manager().getTemplate (1)->getLatenessProportion (1), 0.0f);
    EXPECT_EQ (manager().getTemplate (1)->getNumberOfNotes(), 2);
    EXPECT_EQ (manager().getTemplateName (1), "Swing");
    // The editor's copy must follow the manager. If it kept the old shift, a later store from the
    // editor could bring it back.
    EXPECT_EQ (editor().getTemplateCopy().getLatenessProportion (1), 0.0f);

    // The row's own button asks the question; Cancel keeps the template.
    select (0);
    auto* deleteRow = dynamic_cast<ButtonPropertyComp*> (dialog->getPropertySet().findComponent ("Delete Template"));
    ASSERT_NE (deleteRow, nullptr);
    services.clearShownItems();
    services.addAnswer (0);
    // triggerClick works through a posted message, so the question appears only once the pending
    // messages are delivered.
    deleteRow->getButton().triggerClick();
    deliverPendingMessages();
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().title, "Delete groove template");
    EXPECT_EQ (manager().getNumTemplates(), 2);

    services.addAnswer (1);
    press ("Delete Template");
    // With row 0 gone, "Swing" moves from index 1 to 0. The editor index therefore still reads 0,
    // and it is the 2 bars that show it has switched to another template.
    EXPECT_EQ (names(), juce::StringArray ("Swing"));
    EXPECT_EQ (editor().getTemplateIndex(), 0) << "the one that followed";
    EXPECT_EQ (editor().getNumBars(), 2);

    select (0);
    services.addAnswer (1);
    press ("Delete Template");
    EXPECT_EQ (manager().getNumTemplates(), 0);
    EXPECT_EQ (editor().getTemplateIndex(), -1);
    EXPECT_EQ (editor().getNumBars(), 0);
    EXPECT_FALSE (dialog->getHolder().getPatternLengthBox().isVisible());
}

// Import appends every template of a file and selects the last; a missing file or another
// extension says nothing; garbage and other roots warn and add nothing.
TEST_F (GrooveTemplateEditorTest, ImportAppendsTheFilesTemplatesOrWarns)
{
    open();

    // Out-of-range values are meant to be limited, not refused: 1000000000 notes become 1024, a
    // shift of 7 becomes 1, -5 notes become 2 and 0 notes per beat becomes 1. "Swing" also clashes
    // with an existing name and is numbered.
    auto three = writeFile ("three.fvlngroove",
                            R"(<GROOVETEMPLATES><GROOVETEMPLATE name="A" numberOfNotes="4"/>)"
                            R"(<GROOVETEMPLATE name="Swing" numberOfNotes="1000000000"><SHIFT delta="7"/></GROOVETEMPLATE>)"
                            R"(<GROOVETEMPLATE name="C" numberOfNotes="-5" notesPerBeat="0"/></GROOVETEMPLATES>)");
    services.addFileAnswer (three);
    press ("Import Template...");
    EXPECT_EQ (names(), juce::StringArray ({ "Straight", "Swing", "A", "Swing (2)", "C" }));
    // Two templates were there and three were added, so the last one imported has index 4.
    EXPECT_EQ (selectedRow(), 4);
    EXPECT_EQ (editor().getTemplateIndex(), 4);
    EXPECT_EQ (manager().getTemplate (3)->getNumberOfNotes(), 1024);
    EXPECT_EQ (manager().getTemplate (3)->getLatenessProportion (0), 1.0f);
    EXPECT_EQ (manager().getTemplate (4)->getNumberOfNotes(), 2);
    EXPECT_EQ (manager().getTemplate (4)->getNotesPerBeat(), 1);
    EXPECT_TRUE (warnings().isEmpty());

    // `warns` separates files that are passed over silently from those that were read but not
    // understood. A proper root with no templates in it counts as understood, so it adds nothing
    // and gives no warning.
    struct Case { const char* what; juce::File file; bool warns; };
    const Case cases[] = {
        { "missing", scratch.getChildFile ("gone.fvlngroove"), false },
        { "other extension", writeFile ("list.xml", "<GROOVETEMPLATES><GROOVETEMPLATE/></GROOVETEMPLATES>"), false },
        { "a folder", scratch.getChildFile ("dir.fvlngroove"), false },
        { "garbage", writeFile ("bad.fvlngroove", "\x01\x02 not xml <<<"), true },
        { "another root", writeFile ("root.fvlngroove", "<GROOVETEMPLATE name=\"X\"/>"), true },
        { "no templates", writeFile ("none.fvlngroove", "<GROOVETEMPLATES/>"), false },
    };

    // The case above holds just a path, so the folder can be made after the table, as long as it
    // exists before the loop runs.
    scratch.getChildFile ("dir.fvlngroove").createDirectory();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        services.clearShownItems();
        services.addFileAnswer (c.file);
        press ("Import Template...");
        EXPECT_EQ (manager().getNumTemplates(), 5);
        EXPECT_EQ (warnings(), c.warns ? juce::StringArray ("Couldn't read this file format correctly") : juce::StringArray());
    }

    // The scratch folder was used for every import above, so finding it here would mean that
    // import had stored it. Export does store its folder, as the next test checks.
    EXPECT_NE (fe::GlobalFunctions::getLastPath (GrooveTemplateEditor::lastPathKind), scratch) << "import remembers no folder";
}

// Export writes the selected template under the groove extension, remembers the folder, asks
// before replacing a file and warns when the write fails; the file imports back as it was.
TEST_F (GrooveTemplateEditorTest, ExportWritesTheSelectedTemplateAndImportsBack)
{
    open();
    select (1);

    // The typed ".txt" is replaced by the groove extension, not kept in front of it. No answer is
    // queued because the target does not exist yet and nothing needs to be asked.
    services.addFileAnswer (scratch.getChildFile ("My swing.txt"));
    press ("Export Template...");
    auto written = scratch.getChildFile ("My swing.fvlngroove");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_FALSE (scratch.getChildFile ("My swing.txt").exists());
    EXPECT_EQ (fe::GlobalFunctions::getLastPath (GrooveTemplateEditor::lastPathKind), scratch);
    EXPECT_TRUE (written.loadFileAsString().contains ("<SHIFT delta=\"0.5\"/>"));

    // Replacing asks: Cancel keeps the old text, OK writes.
    select (0);
    // A known text makes it visible whether the file was written: it must survive Cancel and be
    // gone after OK.
    written.replaceWithText ("old");
    services.clearShownItems();
    services.addFileAnswer (written);
    services.addAnswer (0);
    press ("Export Template...");
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().kind, "okCancel");
    EXPECT_EQ (written.loadFileAsString(), "old");

    // Back to "Swing", because the import below expects its two notes and 0.5 shift in the file.
    select (1);
    services.addFileAnswer (written);
    services.addAnswer (1);
    press ("Export Template...");
    EXPECT_NE (written.loadFileAsString(), "old");

    services.addFileAnswer (written);
    press ("Import Template...");
    ASSERT_EQ (manager().getNumTemplates(), 3);
    auto* back = manager().getTemplate (2);
    // The original "Swing" is still in the manager, so the imported one is numbered. The notes and
    // the shift come back unchanged.
    EXPECT_EQ (back->getName(), "Swing (2)");
    EXPECT_EQ (back->getNumberOfNotes(), 2);
    EXPECT_EQ (back->getLatenessProportion (1), 0.5f);

    // A place that cannot be written: the warning.
    auto notAFolder = writeFile ("plain", "x");
    services.clearShownItems();
    services.addFileAnswer (notAFolder.getChildFile ("x.fvlngroove"));
    press ("Export Template...");
    EXPECT_EQ (warnings(), juce::StringArray ("An error occurred when writing to this file"));
}

// The bars: 32 notes make a 1094-pixel editor that scrolls; a small drag stays 0, a long one
// stops at +100 %, and the manager hears of it once, on release.
TEST_F (GrooveTemplateEditorTest, BarsFollowThePatternLengthAndStoreOnReleaseOnly)
{
    auto& d = open();
    auto& holder = d.getHolder();
    holder.setBounds (0, 0, 600, 216);

    // The synchronous notification makes the box's handler run before the next line reads the
    // manager.
    holder.getPatternLengthBox().setSelectedId (32, juce::sendNotificationSync);
    EXPECT_EQ (manager().getTemplate (0)->getNumberOfNotes(), 32);
    EXPECT_EQ (editor().getNumBars(), 32);
    // Bars are 32 pixels wide and start every 34 pixels after a margin of 4. The last one starts
    // at 4 + 34 * 31 = 1058 and ends at 1090, and 4 more pixels give 1094, wider than the
    // 600-pixel holder.
    EXPECT_EQ (editor().getWidth(), 1094);
    EXPECT_TRUE (holder.getViewport().getHorizontalScrollBar().isVisible());
    EXPECT_EQ (editor().getBar (31)->getX(), 4 + 34 * 31);
    EXPECT_EQ (editor().getBar (31)->getWidth(), 32);
    // The pattern had 16 notes, so slot 31 is new and must start without a shift.
    EXPECT_EQ (editor().getTemplateCopy().getLatenessProportion (31), 0.0f);

    holder.getNoteLengthBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (manager().getTemplate (0)->getNotesPerBeat(), 4);

    auto* bar = editor().getBar (2);
    const auto r = (float) bar->getHalfRange();
    const auto c = (float) bar->getCentreY();
    // A bar with hardly any height would make the drag distances below meaningless, so the test
    // stops here.
    ASSERT_GT (r, 10.0f);

    // `dy` is in pixels and grows downwards, so dragging up gives a positive shift. The shift is
    // the distance over twice the half range: r up gives 0.5, 10 r up would give 5 and is held at
    // 1, and 4 r down would give -2 and is held at -1.
    struct Case { const char* what; float dy; float shift; const char* text; };
    const Case cases[] = {
        { "0.03 r up stays 0", -0.03f * r, 0.0f, "" },
        { "r up is +50%", -r, 0.5f, "+50%" },
        { "to the top stops at +100%", -10.0f * r, 1.0f, "+100%" },
        { "2 r down stops at -100%", 4.0f * r, -1.0f, "-100%" },
    };

    for (auto& cs : cases)
    {
        SCOPED_TRACE (cs.what);
        // Each drag starts from a straight bar.
        editor().getTemplateCopy().setLatenessProportion (2, 0.0f);
        // Stores the straightened bar before the marker is set. In the other order this
        // preparation would itself count as the save that the test looks for.
        editor().storeIfChanged();
        markSettingUnsaved();

        MouseDriver mouse (*bar, &services);
        mouse.down ({ 16.0f, c });
        mouse.drag ({ 16.0f, c + cs.dy * 0.5f });
        mouse.drag ({ 16.0f, c + cs.dy });
        // The working copy follows the mouse during the drag, while the manager waits for the
        // release. A drag of 0.03 r would come to 0.015, inside this tolerance, so for that case
        // the real proof that it snaps to 0 is that nothing is saved on release.
        EXPECT_NEAR (editor().getTemplateCopy().getLatenessProportion (2), cs.shift, 0.02f);
        EXPECT_FALSE (listWasSaved()) << "nothing stored while dragging";
        mouse.up ({ 16.0f, c + cs.dy });

        EXPECT_NEAR (manager().getTemplate (0)->getLatenessProportion (2), cs.shift, 0.02f);
        EXPECT_EQ (listWasSaved(), cs.shift != 0.0f) << "stored on release when it changed";
        EXPECT_EQ (GrooveLevelAdjuster::getShiftText (editor().getTemplateCopy().getLatenessProportion (2)), cs.text);
    }

    // The percentage is cut towards zero, not rounded: 25.7 reads 25 with either sign.
    EXPECT_EQ (GrooveLevelAdjuster::getShiftText (0.257f), "+25%");
    EXPECT_EQ (GrooveLevelAdjuster::getShiftText (-0.257f), "-25%");
}

// Paint: a +50 % bar's level line sits at c - r/2 in glow; the selected list row is glow.
TEST_F (GrooveTemplateEditorTest, BarLinesAndTheSelectedRowAreDrawnInGlow)
{
    auto& d = open();
    d.getHolder().setBounds (0, 0, 600, 216);
    auto* bar = editor().getBar (1);
    ASSERT_NE (bar, nullptr);
    // Changes the editor's working copy alone, which is enough for the bar to paint it. It has to
    // come before the probe below takes its picture.
    editor().getTemplateCopy().setLatenessProportion (1, 0.5f);

    const auto c = bar->getCentreY(), r = bar->getHalfRange();
    const auto line = juce::roundToInt (c - r * 0.5f);
    auto probe = PixelProbe::ofComponent (*bar);
    const auto opaqueGlow = glow.withAlpha (1.0f);

    // Compares hue instead of the exact colour, because blending with the background changes the
    // brightness. The saturation and alpha limits keep grey or nearly clear pixels from passing on
    // hue alone.
    auto isGlowish = [&] (int x, int y)
    {
        auto p = probe.getPixel (x, y);
        return std::abs (p.getHue() - opaqueGlow.getHue()) < 0.05f && p.getSaturation() > 0.4f && p.getAlpha() > 100;
    };

    // x = 4 lies well to the side of the stem, which runs down the middle of the 32-pixel bar at x
    // = 16, so this pixel can only be coloured by the level line.
    EXPECT_TRUE (isGlowish (4, line)) << "the level line";
    EXPECT_TRUE (isGlowish (16, (c + line) / 2)) << "the stem from the centre";
    EXPECT_FALSE (isGlowish (4, c - r + 2)) << "the top of the range is empty (control)";
    EXPECT_FALSE (isGlowish (4, c + r / 2)) << "nor where a -50 % line would be";

    auto& list = d.getList();
    // Paints row 1 straight into a probe without selecting it. The pixel checked is near the right
    // edge, so it shows the row's background and not its name.
    auto rowProbe = [&] (bool selected)
    {
        return PixelProbe (200, 18).paint ([&] (juce::Graphics& g) { list.paintListBoxItem (1, g, 200, 18, selected); });
    };

    EXPECT_TRUE (rowProbe (true).hasColourAt (190, 9, glow.withAlpha (0.8f), 6));
    EXPECT_TRUE (rowProbe (false).isUntouchedAt (190, 9));
}

// The three "Edit groove templates" entries open the window, modal and on the desktop.
TEST_F (GrooveTemplateEditorTest, TheGrooveEntriesOfTheMenusOpenTheWindow)
{
    // Searches the desktop because these windows are opened by the program's own entries and never
    // reach the fixture's `dialog`. Returns null when none is open.
    auto findOpenWindow = []() -> GrooveTemplateEditor*
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* w = dynamic_cast<GrooveTemplateEditor*> (desktop.getComponent (i)))
                return w;

        return nullptr;
    };

    auto& viewState = openEditFromXml ("<EDIT><TRACK mediaId=\"1234/1\"/></EDIT>").getViewState();
    fe::SelectableList nothing;
    QuantisationChooserHolder::QuantisationChooserComponent chooser (nothing, QuantisationChooserHolder::Mode::groove);
    chooser.setBounds (0, 0, 100, 20);

    struct Case { const char* entry; std::function<void()> choose; };
    const Case cases[] = {
        { "the Snapping menu", [&] { EditTabMainMenu::handleSnappingMenuResult (viewState, 4); } },
        { "the selected notes' groove menu", [] { SelectedNoteTools::applyGrooveChoice (SelectedNoteTools::editGroovesId, {}); } },
        { "the step sections' groove menu", [] { StepClipPatternSelectableClass::applyGrooveChoice (StepClipPatternSelectableClass::editGroovesId, {}); } },
        { "the Quantise box's groove item", [&]
          {
              // The menu's answer is queued before the click, since the click is what opens the
              // menu and uses the answer.
              services.addAnswer (QuantisationChooserHolder::editGroovesId);
              MouseDriver (chooser, &services).click ({ 10.0f, 10.0f });
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        ASSERT_EQ (findOpenWindow(), nullptr);
        services.clearShownItems();
        c.choose();

        // Takes ownership, so the window is deleted at the end of each round. Without that, the
        // check for no open window would fail in the next one.
        std::unique_ptr<GrooveTemplateEditor> window (findOpenWindow());
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (window->isCurrentlyModal());
        EXPECT_EQ (window->getList().getListBox().getSelectedRow (0), 0);

        for (auto& item : services.getShownItems())
            EXPECT_NE (item.kind, "bubble") << item.text;
    }

    // "Done" closes it and it deletes itself.
    showGrooveTemplateEditor();
    // A plain pointer this time, because the window deletes itself after "Done" and an owner would
    // delete it a second time.
    auto* window = findOpenWindow();
    ASSERT_NE (window, nullptr);
    window->buttonPressed (0);
    // The modal state ends at once, but the deletion waits for the pending messages. `window` may
    // be used up to that delivery and not after it.
    EXPECT_FALSE (window->isCurrentlyModal());
    deliverPendingMessages();
    EXPECT_EQ (findOpenWindow(), nullptr);
}

// A choice that leaves the template as it was stores nothing, so a recording goes on; a real
// change restarts the transports and ends it (the control).
class GrooveTemplateEditorRecordingTest  : public GrooveTemplateEditorTest
{
protected:
    void TearDown() override
    {
        // Taken down from the outside in: the window, then the edit that is recording, then the
        // card it records from. The device manager is cleared last, and only if it exists, so that
        // tearing down does not create one.
        dialog = nullptr;
        edit = nullptr;
        card.reset();

        if (auto* dm = fe::DeviceManager::getInstanceWithoutCreating())
            dm->clearAllDevices();

        GrooveTemplateEditorTest::TearDown();
    }

    std::unique_ptr<ScopedFakeAudioCard> card;
};

TEST_F (GrooveTemplateEditorRecordingTest, ShowingTemplatesLeavesARecordingRunning)
{
    // The card has to be there before the edit is opened and its input armed, and the recording is
    // started before the window opens so that opening it is tested too.
    card = std::make_unique<ScopedFakeAudioCard>();
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"/></EDIT>", projectNumber, 0);
    ASSERT_NE (armTestInput (*edit), nullptr);
    auto& transport = edit->getTransport();
    transport.record (false);
    ASSERT_TRUE (transport.isRecording());

    auto& d = open();
    d.getHolder().setBounds (0, 0, 600, 216);

    // Row 0 is selected at opening, so each of these three steps is a real change of template.
    for (int row : { 1, 0, 1 })
    {
        select (row);
        deliverPendingMessages();
    }

    // A bar pressed and released without moving.
    MouseDriver (*editor().getBar (0), &services).click ({ 16.0f, 40.0f });
    EXPECT_TRUE (transport.isRecording());
    EXPECT_FALSE (listWasSaved());

    // The same bar is now really moved, 60 pixels up. The save and the stopped recording show that
    // the checks above could have failed.
    MouseDriver (*editor().getBar (0), &services).dragFromTo ({ 16.0f, 80.0f }, { 16.0f, 20.0f });
    EXPECT_TRUE (listWasSaved());
    EXPECT_FALSE (transport.isRecording());
}

} // namespace fervaline_test
