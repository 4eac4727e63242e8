/*
 * Works the property rows as a user would, with typed keys, clicks, drags and menu answers, and
 * checks which values reach the panel class. The fixture registers PatchClass for Patch and builds
 * a set whose selection is one patch. A row added to that set reads its value from the patch and
 * sends its changes to PatchClass, which logs them but does not write them back, so the stored
 * value stays what the test put there. Given an Edit, PatchClass also makes an undoable change for
 * a value it is sent, which lets the first test count undo steps. The later tests cover editor
 * limits, dead objects, transport holds, label layout and focus.
 */
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/propertypanels/ButtonComp.h"
#include "ui/propertypanels/ButtonPropertyComp.h"
#include "ui/propertypanels/ChoicePropertyComp.h"
#include "ui/propertypanels/FilePropComp.h"
#include "ui/propertypanels/FilePropertyComp.h"
#include "ui/propertypanels/NumberPropertyComp.h"
#include "ui/propertypanels/OptionComp.h"
#include "ui/propertypanels/SelectableClassWithPropertyPanel.h"
#include "ui/propertypanels/StringPropComp.h"
#include "ui/propertypanels/StringPropertyComp.h"
#include "ui/propertypanels/UIPropertyPanel.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

namespace fervaline_test
{

namespace
{
    /** An object with named values, as a panel class sees a model object. */
    struct Patch  : public fervaline_engine::Selectable
    {
        // Lets the rows drop the patch from their selection before it is gone; the test of a dead
        // object relies on this.
        ~Patch() override                       { notifyListenersOfDeletion(); }
        juce::String getDescription() override  { return "Patch"; }

        juce::NamedValueSet values;
    };

    /** Answers from the patch's values and logs every change it is sent ("key=value"); each
        change is an undoable edit of the Edit, as a real panel class's would be. */
    struct PatchClass  : public SelectableClassWithPropertyPanel
    {
        void setProperty (const SetPropertyRequest& r) override
        {
            sent.add (r.id.getText() + "=" + r.value.toString());

            // The counter makes the new value differ from the old one. ValueTree records no undo
            // action for an equal value, so a constant here would leave the second change without
            // a step.
            if (edit != nullptr)
                edit->state.setProperty ("changes", ++changes, &edit->getUndoManager());
        }

        juce::var getProperty (const GetPropertyRequest& r) override
        {
            // An Identifier cannot hold these characters, so they are stripped: "Delete Plugin" is
            // looked up as "DeletePlugin", and "Mode:" as "Mode".
            if (auto* p = dynamic_cast<Patch*> (r.selection.getFirst()))
                return p->values[juce::Identifier (r.id.getText().removeCharacters ("<>: "))];

            return {};
        }

        // Keeps the order of sending, which the drag test needs to tell the first value from the
        // last.
        juce::StringArray sent;
        // Stays null unless a test sets it; changes are then logged without an undoable edit.
        fervaline_engine::Edit* edit = nullptr;
        int changes = 0;
    };

    juce::Point<float> centreOf (juce::Component& c)      { return c.getLocalBounds().getCentre().toFloat(); }
}

//==============================================================================
class PropertyRowsTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        // The registration comes before any row is made, so that a row can find its panel class
        // from the patch. The pointer does not own the instance.
        panelClass = &registrations.add<PatchClass, Patch>();
        patch = std::make_unique<Patch>();
        set = std::make_unique<PropertyCompSet> (fervaline_engine::SelectableList { patch.get() });
    }

    void TearDown() override
    {
        // The rows go while the patch they select is still alive, and both go before the base
        // class takes down what it set up.
        set = nullptr;
        patch = nullptr;
        WindowTest::TearDown();
    }

    /** Every row gets a 200 x 24 cell. */
    template <typename RowType>
    RowType& sized (PropertyComp* row)
    {
        // The row gets its size first, then its value, so the editor is laid out and filled before
        // a test clicks or types. RowType must be the row's actual type, since the result of the
        // cast is used directly.
        row->setBounds (0, 0, 200, 24);
        row->refresh();
        return *dynamic_cast<RowType*> (row);
    }

    // Being declared before the patch and the set, it is destroyed after them.
    fervaline_engine::SelectableClass::Registrations registrations;
    PatchClass* panelClass = nullptr;
    std::unique_ptr<Patch> patch;
    std::unique_ptr<PropertyCompSet> set;
};

//==============================================================================
TEST_F (PropertyRowsTest, EachRowKindSendsWhatTheUserDidAndMakesItAnUndoStep)
{
    // All the cases share this one Edit, and so one undo history that grows from case to case.
    auto& e = openEditFromXml ("<EDIT/>");
    panelClass->edit = &e;
    services.setActiveEdit (&e);

    patch->values.set ("Name", "Bass");
    patch->values.set ("Mode", "Slow");
    patch->values.set ("Mute", true);
    // Set to true so that a click on the toggle has to send false, which a var turns into the text
    // "0".
    patch->values.set ("Solo", true);
    patch->values.set ("Folder", "/tmp");

    struct Case
    {
        const char* what;
        // Adds its own row, since the set is cleared before a case runs, and performs one user
        // action on it.
        std::function<void()> act;
        const char* expected;       // empty: nothing is sent
    };

    const Case cases[] =
    {
        { "typed text and Return", [this]
          {
              auto& box = sized<StringPropertyComp> (set->addStringProperty ("Name", {}, 0, 0, 8, 1, false, false, 2.0f)).getTextBox();
              box.selectAll();      // typing replaces it, as a user's would
              typeText (box, "Lead");
              EXPECT_EQ (box.getText(), "Lead");
              pressKey (box, juce::KeyPress (juce::KeyPress::returnKey));
          }, "Name=Lead" },
        { "Return on unchanged text", [this]
          {
              auto& box = sized<StringPropertyComp> (set->addStringProperty ("Name", {}, 0, 0, 8, 1, false, false, 2.0f)).getTextBox();
              // The box still shows "Bass", the value it was filled with, so Return has nothing
              // new to send.
              pressKey (box, juce::KeyPress (juce::KeyPress::returnKey));
          }, "" },
        { "typed text and Escape", [this]
          {
              auto& box = sized<StringPropertyComp> (set->addStringProperty ("Name", {}, 0, 0, 8, 1, false, false, 2.0f)).getTextBox();
              typeText (box, "xyz");
              // Escape has to bring the old text back, not just close the box; otherwise the
              // commit that follows would send the typed letters.
              pressKey (box, juce::KeyPress (juce::KeyPress::escapeKey));
              EXPECT_TRUE (deliverPendingMessages());
              EXPECT_EQ (box.getText(), "Bass");
              box.commit();     // what the focus leaving would do
          }, "" },
        { "the file row's \"...\"", [this]
          {
              auto& row = sized<FilePropertyComp> (set->addFileProperty ("Folder", {}, 0, 0, 8, 1, false, 2.0f));
              EXPECT_EQ (row.getPathBox().getText(), "/tmp");
              // The button sends the marker "$browse" in place of a path, which leaves the
              // choosing of a file to the panel class.
              MouseDriver (row.getBrowseButton(), &services).click (centreOf (row.getBrowseButton()));
          }, "Folder=$browse" },
        { "a picked choice", [this]
          {
              auto& row = sized<ChoicePropertyComp> (set->addChoiceProperty ("Mode", { "Slow", "Fast" }, {}, 0, 0, 8, 1, nullptr));
              // The answer is queued before the click because the menu takes it as it opens.
              // Answers count from 1, so 2 picks "Fast".
              services.addAnswer (2);
              MouseDriver (row.getOptionButton(), &services).click (centreOf (row.getOptionButton()));
          }, "Mode=Fast" },
        { "a dismissed choice menu", [this]
          {
              auto& row = sized<ChoicePropertyComp> (set->addChoiceProperty ("Mode", { "Slow", "Fast" }, {}, 0, 0, 8, 1, nullptr));
              // An answer of 0 means that the menu was closed without a choice.
              services.addAnswer (0);
              MouseDriver (row.getOptionButton(), &services).click (centreOf (row.getOptionButton()));
          }, "" },
        { "a push button", [this]
          {
              auto& row = sized<ButtonPropertyComp> (set->addButton ("Delete Plugin", {}, 2, 0, 0, 4, 1));
              // A push button has no state to send, so its own key serves as the value.
              MouseDriver (row.getButton(), &services).click (centreOf (row.getButton()));
          }, "Delete Plugin=Delete Plugin" },
        { "the push button's shortcut", [this]
          {
              auto& row = sized<ButtonPropertyComp> (set->addButton ("Apply", {}, 3, 0, 0, 4, 1, juce::KeyPress::returnKey));
              EXPECT_TRUE (row.getButton().isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
              // In JUCE triggerClick posts a message instead of clicking at once, so the messages
              // must be delivered before the result is checked.
              row.getButton().triggerClick();
              EXPECT_TRUE (deliverPendingMessages());
          }, "Apply=Apply" },
        { "an asking toggle whose value is true, shown stale as off", [this]
          {
              auto& row = sized<ButtonPropertyComp> (set->addButtonProperty ("Solo", {}, 0, 0, 4, 1, nullptr, 0.5f));
              EXPECT_TRUE (row.getButton().isHighlighted());
              // Makes the display disagree with the value. If the click flipped what is shown, it
              // would send 1; it has to flip the stored true and send 0.
              row.getButton().setHighlighted (false);
              MouseDriver (row.getButton(), &services).click (centreOf (row.getButton()));
              EXPECT_FALSE (row.getButton().isHighlighted());
          }, "Solo=0" },
        { "a toggle whose value is true", [this]
          {
              // Built by hand rather than through an adder of the set, to pass constructor
              // arguments directly; the next line then hands the row to the set.
              auto& row = sized<ButtonPropertyComp> (new ButtonPropertyComp ("Mute", {}, { patch.get() }, 3, 0, {}, true, nullptr, 0.4f, nullptr));
              set->addComponent (&row);
              EXPECT_TRUE (row.getButton().getToggleState());
              MouseDriver (row.getButton(), &services).click (centreOf (row.getButton()));
          }, "Mute=0" },
    };

    auto& undo = e.getUndoManager();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Drops the row of the case before, so that only one row is there to react.
        set->clear();
        panelClass->sent.clear();
        // Counted afresh each time, because the earlier cases have left their steps in the same
        // history.
        const auto stepsBefore = undo.getUndoDescriptions().size();
        c.act();
        // Changes may be sent from posted messages, so the log is complete only after this.
        EXPECT_TRUE (deliverPendingMessages());

        if (juce::String (c.expected).isEmpty())
        {
            EXPECT_TRUE (panelClass->sent.isEmpty()) << panelClass->sent.joinIntoString (", ");
            continue;
        }

        // Compares the whole log, so a change sent twice fails as well as a wrong one.
        EXPECT_EQ (panelClass->sent, juce::StringArray (c.expected)) << panelClass->sent.joinIntoString (", ");

        // The row restarted the Edit's undo timer, which closes the change into a step of its
        // own (it may have done so already on a busy machine).
        EXPECT_TRUE (pumpUntil ([&] { return undo.getNumActionsInCurrentTransaction() == 0; }));
        EXPECT_EQ (undo.getUndoDescriptions().size(), stepsBefore + 1);
    }

    // Control: a value sent with no gesture restarts nothing, so the change stays open.
    PropertyComp::Ptr row (set->addStringProperty ("Name", {}, 0, 0, 8, 1, false, false, 2.0f));
    // Reaches the panel class just as an edited value does, but without a click or key that would
    // restart the undo timer.
    row->setValue ("Quiet");
    // Makes sure there is an open change to begin with; without one the last check would say
    // nothing about the timer.
    ASSERT_GT (undo.getNumActionsInCurrentTransaction(), 0);
    pumpFor (200);     // nothing may close it: a fixed time is the test
    EXPECT_GT (undo.getNumActionsInCurrentTransaction(), 0);
}

TEST_F (PropertyRowsTest, EditorsShowTheirRowsValueAndKeepTheirLimits)
{
    // A choice button shows "<name>: <value>" with one colon, as a menu button.
    patch->values.set ("Mode", "Fast");

    // A key with a colon of its own must not end up as "Mode:: Fast".
    for (auto* key : { "Mode", "Mode:" })
    {
        SCOPED_TRACE (key);
        auto& row = sized<ChoicePropertyComp> (set->addChoiceProperty (key, { "Slow", "Fast" }, {}, 0, 0, 8, 1, nullptr));
        EXPECT_EQ (row.getOptionButton().getName(), "Mode: Fast<p>");
    }

    // A push button's caption comes from the panel class when it gives one.
    patch->values.set ("DeletePlugin", "Delete Plugins");
    // The caption is looked up under "DeletePlugin", the key without its space, and replaces the
    // key's own text.
    auto& push = sized<ButtonPropertyComp> (set->addButton ("Delete Plugin", {}, 2, 0, 0, 4, 1));
    EXPECT_EQ (push.getButton().getName(), "Delete Plugins");

    // Values of other types are shown as text; a box takes at most 2048 characters.
    patch->values.set ("Name", 12);
    auto& text = sized<StringPropertyComp> (set->addStringProperty ("Name", {}, 0, 0, 8, 1, false, false, 2.0f));
    EXPECT_EQ (text.getTextBox().getText(), "12");
    // One character short of the limit: of the typed "bc" only the "b" fits, so the text ends in
    // "ab" at 2048.
    text.getTextBox().setText (juce::String::repeatedString ("a", 2047));
    typeText (text.getTextBox(), "bc");
    EXPECT_EQ (text.getTextBox().getText().length(), 2048);
    EXPECT_TRUE (text.getTextBox().getText().endsWith ("ab"));

    // A read-only file row never sends what is in its box.
    patch->values.set ("Folder", "/tmp");
    auto& file = sized<FilePropertyComp> (set->addFileProperty ("Folder", {}, 0, 0, 8, 1, true, 2.0f));
    EXPECT_TRUE (file.getPathBox().isReadOnly());
    file.getPathBox().setText ("/elsewhere");
    // Committing a changed text would send it from a row that can be edited, so the empty log
    // shows that the read-only flag holds it back.
    file.getPathBox().commit();
    EXPECT_TRUE (panelClass->sent.isEmpty());

    // The "..." button is the row's height square at its right, 2 px in.
    EXPECT_EQ (file.getBrowseButton().getBounds(), juce::Rectangle<int> (178, 2, 20, 20));
    // The box stops one pixel before the button's square, at 175.
    EXPECT_EQ (file.getPathBox().getRight(), 200 - 24 - 1);
}

TEST_F (PropertyRowsTest, RowsWhoseOnlyObjectDiedSendNothingAndLeaveNoListener)
{
    patch->values.set ("Mute", true);
    auto& button = sized<ButtonPropertyComp> (set->addButton ("Mute", {}, 3, 0, 0, 4, 1));
    auto& choice = sized<ChoicePropertyComp> (set->addChoiceProperty ("Mode", { "Slow", "Fast" }, {}, 0, 0, 8, 1, nullptr));
    auto& text = sized<StringPropertyComp> (set->addStringProperty ("Name", {}, 0, 0, 8, 1, false, false, 2.0f));

    // From here on the rows have an empty selection, though they still belong to the set and can
    // be clicked.
    patch = nullptr;

    for (auto* row : { (PropertyComp*) &button, (PropertyComp*) &choice, (PropertyComp*) &text })
    {
        EXPECT_TRUE (row->getSelection().isEmpty());
        EXPECT_TRUE (row->getValue().isVoid());
        // Refreshing with no object left must cope with a void value.
        row->refresh();
    }

    MouseDriver (button.getButton(), &services).click (centreOf (button.getButton()));
    // With an answer waiting, a menu that still opened would pick "Slow", and the log would show
    // it.
    services.addAnswer (1);
    MouseDriver (choice.getOptionButton(), &services).click (centreOf (choice.getOptionButton()));
    typeText (text.getTextBox(), "x");
    text.getTextBox().commit();
    EXPECT_TRUE (deliverPendingMessages());
    EXPECT_TRUE (panelClass->sent.isEmpty());
}

TEST_F (PropertyRowsTest, ANumberBoxSendsOnlyChangesOfAnIntervalAndHoldsTheGraphWhileDown)
{
    auto& e = openEditFromXml ("<EDIT/>");
    auto& transport = e.getTransport();
    // The value is in the form of a number followed by its quoted text, so the box takes 3 as its
    // value and shows "Three".
    patch->values.set ("Level", "3\"Three\"");

    // The last four numbers begin with the range, 0 to 100, and the interval of 0.01. The Edit is
    // passed so that the row can reach its transport.
    auto& row = sized<NumberPropertyComp> (set->addNumberProperty ("Level", "Level", 0, 0, 8, 1, true, false, 0.0f, true, nullptr,
                                                                   false, nullptr, 0, &e, 0.0, 100.0, 0.01, 1.0));
    auto& box = row.getNumberBox();
    EXPECT_EQ (box.getValue(), 3.0);
    EXPECT_EQ (box.getTextFromValue (box.getValue()), "Level: Three");
    // The box fills the 200 x 24 cell except for one pixel on each side.
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (1, 1, 198, 22));

    // Changes smaller than the interval are not sent; typed text keeps its number only.
    struct Case { std::function<void()> change; const char* expected; };
    // Starting from 3, a step to 3.004 is under the interval of 0.01 and is dropped, while 3.01 is
    // a full interval away and is sent. "12abc" is read as 12, and a text without a number sends
    // nothing.
    const Case cases[] = {
        { [&] { box.setValue (3.004, juce::sendNotificationSync); },                        "" },
        { [&] { box.setValue (3.01, juce::sendNotificationSync); },                         "Level=3.01" },
        { [&] { box.setValue (box.getValueFromText ("12abc"), juce::sendNotificationSync); }, "Level=12" },
        { [&] { box.setValue (box.getValueFromText ("abc"), juce::sendNotificationSync); },   "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        panelClass->sent.clear();
        // Puts the box back to 3 before each case; otherwise the value left by the one before
        // would decide whether a change is large enough.
        patch->values.set ("Level", "3");
        row.refresh();
        c.change();
        EXPECT_EQ (panelClass->sent, juce::String (c.expected).isEmpty() ? juce::StringArray() : juce::StringArray (c.expected));
    }

    // A drag ends with the release form; the transport is held while a button is down.
    panelClass->sent.clear();
    {
        MouseDriver mouse (box, &services);
        mouse.down ({ 20.0f, 12.0f });
        // Pressing the button takes exactly one hold, which the release must give back, or the
        // count would stay above 0.
        EXPECT_EQ (transport.getNumRebuildHolds(), 1);
        mouse.drag ({ 60.0f, 12.0f });
        mouse.drag ({ 120.0f, 12.0f });
        mouse.up ({ 120.0f, 12.0f });
        EXPECT_EQ (transport.getNumRebuildHolds(), 0);
    }

    // At least one plain value during the drag and one release form at its end are needed for the
    // next two checks to look at different entries.
    ASSERT_GE (panelClass->sent.size(), 2);
    EXPECT_TRUE (panelClass->sent[panelClass->sent.size() - 1].endsWith ("\"release\"")) << panelClass->sent.joinIntoString (", ");
    EXPECT_FALSE (panelClass->sent[0].contains ("release"));

    // Leaving the box or deleting it lets the hold go too.
    MouseDriver (box, &services).down ({ 20.0f, 12.0f });
    EXPECT_EQ (transport.getNumRebuildHolds(), 1);
    // The point lies outside the box, which is 198 pixels wide.
    box.mouseExit (MouseDriver (box).makeEvent ({ 250.0f, 12.0f }));
    EXPECT_EQ (transport.getNumRebuildHolds(), 0);

    MouseDriver (box, &services).down ({ 20.0f, 12.0f });
    EXPECT_EQ (transport.getNumRebuildHolds(), 1);
    // Deletes the row and its box with the button still down. The references row and box must not
    // be used after this.
    set->clear();
    EXPECT_EQ (transport.getNumRebuildHolds(), 0);
}

//==============================================================================
TEST_F (PropertyRowsTest, TheLabelTakesItsColumnsAndOneColon)
{
    struct Case { float columns; int rowWidth; int pixels; };
    // Outside a panel a row counts as 8 columns wide. At 100 pixels a column is 12.5, so 3 columns
    // give 37.5 and 2.5 give 31.25, cut to 31.
    const Case outsideAPanel[] = {
        { 3.0f,  100, 38 },     // 37.5 rounds to even
        { 1.0f,  36,  4 },      // 4.5 too
        { 2.5f,  100, 31 },
        { 0.0f,  100, 0 },
    };

    for (auto& c : outsideAPanel)
    {
        SCOPED_TRACE (c.columns);
        StringPropertyComp row ("Name:", {}, {}, false, false, c.columns);
        row.setSize (c.rowWidth, 24);
        EXPECT_EQ (row.getLabelWidthInPixels(), c.pixels);
        EXPECT_EQ (row.getLabelText(), "Name:");
        // The editor begins where the label ends, so a label of no columns leaves it the whole
        // row.
        EXPECT_EQ (row.getTextBox().getX(), c.pixels);
    }

    // Inside a panel the columns are the panel's: 4 of 32 over 330 pixels.
    patch->values.set ("Name", "Bass");
    auto* row = dynamic_cast<StringPropertyComp*> (set->addStringProperty ("Name", {}, 0, 0, 16, 1, false, false, 4.0f));
    UIPropertyPanel panel (*set, 32, 1);
    panel.setBounds (0, 0, 330, 24);
    // A column is 330 / 32 = 10.3125 pixels, so 4 of them give 41.25, cut to 41. Taking the row
    // itself as 8 columns would give about twice that.
    EXPECT_EQ (row->getLabelWidthInPixels(), 41);
    EXPECT_EQ (row->getTextBox().getBounds().getX(), 41);
    EXPECT_EQ (row->getTextBox().getText(), "Bass");
}

TEST_F (PropertyRowsTest, ATallRowWithItsEditorAtTheTopLabelsItsFirstGridRowOnly)
{
    auto labelInkByThird = [] (int gridHeight)
    {
        StringPropertyComp row ("Notes", {}, {}, true, false, 4.0f);
        // Set by hand because the row is in no panel here; it tells the row how many grid rows its
        // height stands for.
        row.gridHeight = gridHeight;
        // The height is 72 for any grid height, so a difference in the image comes from gridHeight
        // alone.
        row.setSize (200, 72);
        auto image = paintToImage (row);

        // Counts the painted pixels in the top, middle and bottom 24 lines of the label's area.
        std::array<int, 3> ink {};

        // Stops at the label's width, so that the editor's own painting is not counted.
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < row.getLabelWidthInPixels(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ++ink[(size_t) (y / 24)];

        return ink;
    };

    const auto tall = labelInkByThird (3);
    EXPECT_GT (tall[0], 0);
    EXPECT_EQ (tall[1], 0);
    EXPECT_EQ (tall[2], 0);

    // Control: one grid row of the same height centres its label.
    const auto single = labelInkByThird (1);
    // Centred in 72 pixels, the label falls in the middle third, which shows that the empty thirds
    // above come from the grid height.
    EXPECT_EQ (single[0], 0);
    EXPECT_GT (single[1], 0);
}

TEST_F (PropertyRowsTest, ARowDestroyedWhileItsBoxHasTheFocusCommitsTheTyping)
{
    // Keyboard focus needs a real window on a display, so the test cannot run without one.
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    patch->values.set ("Name", "Bass");
    juce::Component window;
    window.setBounds (0, 0, 220, 40);
    window.addToDesktop (0);
    window.setVisible (true);

    {
        // This pointer keeps the row alive when the set is cleared on the next line. It is then
        // the last owner, and the end of the block destroys the row.
        PropertyComp::Ptr row (set->addStringProperty ("Name", {}, 0, 0, 8, 1, false, false, 2.0f));
        set->clear();
        window.addAndMakeVisible (*row);
        row->setBounds (0, 0, 200, 24);
        row->refresh();

        auto& box = dynamic_cast<StringPropertyComp&> (*row).getTextBox();
        row->grabKeyboardFocus();     // the row hands the focus to its box

        // A window manager or another program may refuse the focus; the test then has nothing to
        // check and is skipped rather than failed.
        if (! box.hasKeyboardFocus (true))
            GTEST_SKIP() << "another window holds the display's focus";

        // False suppresses the change notice, so the text is still uncommitted when the block
        // ends.
        box.setText ("Lead", false);
    }   // the row goes while it is still on the window, its box focused

    // Exactly one entry: the typing is neither lost nor sent a second time as the box loses its
    // focus and is deleted.
    EXPECT_EQ (panelClass->sent, juce::StringArray ("Name=Lead"));
}

} // namespace fervaline_test
