/*
 * Checks the shared parts of the program's dialogs: the pane that stacks rows, a help line and
 * buttons, the button row's layout, and the dialog windows that pass values and clicks on. A row
 * finds its value through a selection that holds the dialog's internal selectable, so reads and
 * writes end in the dialog's getProperty and setProperty. A click travels from a button through
 * its holder to the dialog, which maps it to close or OK. The pane and button tests run without a
 * display; those that open a dialog window skip when there is none.
 */
#include "PixelProbe.h"
#include "support/ComponentTestHelpers.h"
#include "support/fervaline_TestSupport.h"
#include "support/MouseDriver.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/DialogueContentPane.h"
#include "ui/OkCancelDialogBox.h"
#include "ui/SimpleDialogBox.h"
#include "ui/StandardDialogueBoxSelectableClass.h"

namespace fervaline_test
{

namespace
{
    /** A row that shows its value as text, as the row kinds do. */
    struct TextRow  : public PropertyComp
    {
        using PropertyComp::PropertyComp;
        // Keeps the text of the value last read, so a test can tell what the row would display and
        // whether it was asked again.
        void refresh() override     { shown = getValue().toString(); ++refreshes; }

        juce::String shown;
        int refreshes = 0;
    };

    /** An OK/cancel dialog that records what reaches it. */
    struct RecordingDialog  : public OkCancelDialogBox
    {
        RecordingDialog()  : OkCancelDialogBox ("Export", "Cancel", "OK", 8, 2, 40) {}

        // Values are filed under the name exactly as the row passes it, and a name not yet set
        // reads back as a void var.
        void setProperty (const juce::String& name, const juce::var& value) override   { values.set (name, value); }
        juce::var getProperty (const juce::String& name) override                        { return values[name]; }
        void okButtonPressed() override                                                  { ++oks; }
        void closeButtonPressed() override                                               { ++closes; }

        juce::NamedValueSet values;
        int oks = 0, closes = 0;
    };

    /** The pane's help line for a component under the mouse. */
    juce::String helpLineFor (DialogueContentPane& pane, juce::Component* underMouse)
    {
        // The pane stores the text until the next update, so the update has to come before the
        // read. The returned text is the full tooltip, including a part after "$" that is not
        // drawn.
        pane.updateHelpText (underMouse);
        return pane.getHelpText();
    }
}

//==============================================================================
TEST (DialogBasesTest, TheBodyIsTheRowsWithAHelpLineAndAButtonRowBelow)
{
    struct Case { int rows, columns, columnWidth; int width, height; };
    // The width is columns x column width + 12, so 4 x 50 gives 212 and 8 x 40 gives 332. The
    // height is rows x 24 + 58, so no rows give 58 and three give 130.
    const Case cases[] = { { 0, 4, 50, 212, 58 }, { 3, 8, 40, 332, 130 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rows) + " rows");
        PropertyCompSet set ({});
        DialogueContentPane pane (c.rows, c.columns, c.columnWidth, 24, set, { "Close" });

        EXPECT_EQ (pane.getWidth(), c.width);
        EXPECT_EQ (pane.getHeight(), c.height);
        // From the bottom up: 30 pixels of buttons, 20 of help line, a gap of 4, the rows, and 4
        // above them. These make up the fixed 58; with no rows the panel's height is 0.
        EXPECT_EQ (pane.getButtonHolder().getBounds(), juce::Rectangle<int> (0, c.height - 30, c.width, 30));
        EXPECT_EQ (pane.getHelpArea(), juce::Rectangle<int> (0, c.height - 50, c.width, 20));
        EXPECT_EQ (pane.getPropertyPanel().getBounds(), juce::Rectangle<int> (6, 4, c.width - 12, c.height - 58));
    }
}

TEST (DialogBasesTest, ButtonsShareTheWidthWithOnePixelBetween)
{
    struct Case { juce::StringArray names; std::vector<juce::Range<int>> spans; };
    // Spans exclude their end. Two buttons share 99 pixels as 50 and 49, and three share 98 as 33,
    // 33 and 32; the skipped columns, 50 or 33 and 67, are the separators.
    const Case cases[] = {
        { { "OK" },                      { { 0, 100 } } },
        { { "Cancel", "OK" },            { { 0, 50 }, { 51, 100 } } },
        { { "No", "Maybe", "Yes" },      { { 0, 33 }, { 34, 67 }, { 68, 100 } } },
    };

    // The separator colour is derived from containerBackground, so a known scheme has to be in
    // force before the holder is painted.
    applyColourScheme (ColourScheme());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.names.joinIntoString (","));
        DialogButtonHolderComponent holder (c.names);
        holder.setBounds (0, 0, 100, 30);
        ASSERT_EQ (holder.getNumButtons(), (int) c.spans.size());

        for (int i = 0; i < holder.getNumButtons(); ++i)
        {
            auto* b = holder.getButton (i);
            EXPECT_EQ (juce::Range<int> (b->getX(), b->getRight()), c.spans[(size_t) i]) << i;
            // Row 0 belongs to the line across the top, which leaves 29 of the 30 pixels for the
            // buttons.
            EXPECT_EQ (b->getY(), 1);
            EXPECT_EQ (b->getHeight(), 29);
        }

        // The separators: the top row, and the free column left of every button but the first.
        auto pixels = PixelProbe::ofComponent (holder);
        const auto line = containerBackground.contrasting (0.5f);
        EXPECT_TRUE (pixels.hasColourAt (50, 0, line));

        for (size_t i = 1; i < c.spans.size(); ++i)
            EXPECT_TRUE (pixels.hasColourAt (c.spans[i].getStart() - 1, 15, line));

        // The counter-check: the first button starts at the holder's edge with no separator before
        // it.
        EXPECT_FALSE (pixels.hasColourAt (c.spans[0].getStart(), 15, line));
    }
}

TEST (DialogBasesTest, TheHelpLineShowsTheTooltipOfTheControlOrOfAParentUpToFourLevelsUp)
{
    fervaline_engine::SelectableList none;
    PropertyCompSet set (none);
    auto* row = new TextRow ("Level", "Output level$mastervolume", none);
    set.addComponent (row, 0, 0, 8, 1);

    DialogueContentPane pane (1, 8, 40, 24, set, { "Close" });

    // A chain of plain components inside the row, five deep.
    juce::OwnedArray<juce::Component> chain;
    // chain[0] is the row's direct child, so chain[3] lies four levels below the row and chain[4]
    // five. Being declared after the set and the pane, the chain is destroyed first, and its
    // components leave their parents as they go.
    juce::Component* parent = row;

    for (int i = 0; i < 5; ++i)
    {
        parent->addAndMakeVisible (chain.add (new juce::Component()));
        parent = chain.getLast();
    }

    juce::Component outside;

    EXPECT_EQ (helpLineFor (pane, row), "Output level$mastervolume");
    EXPECT_EQ (helpLineFor (pane, chain[3]), "Output level$mastervolume");     // four levels down
    EXPECT_EQ (helpLineFor (pane, chain[4]), "");                              // five is too far
    EXPECT_EQ (helpLineFor (pane, chain[0]), "Output level$mastervolume");
    EXPECT_EQ (helpLineFor (pane, &outside), "");                              // outside the pane it clears
    EXPECT_EQ (helpLineFor (pane, nullptr), "");

    // The line shows the part before the "$".
    applyColourScheme (ColourScheme());
    // Called for its effect on the pane: the text must be in place before the picture is taken,
    // and it is cleared again before the second one.
    helpLineFor (pane, row);
    auto shown = PixelProbe::ofComponent (pane);
    helpLineFor (pane, &outside);
    auto cleared = PixelProbe::ofComponent (pane);
    EXPECT_GT (shown.countChangedPixels (pane.getHelpArea()), 0);
    EXPECT_EQ (cleared.countChangedPixels (pane.getHelpArea()), 0);
}

//==============================================================================
class DialogWindowTest  : public ::testing::Test
{
protected:
    // Both steps must come before a dialog is built: the colours are shared by the whole program,
    // and the registration ties the panel class to the dialogs' selectables.
    void SetUp() override
    {
        applyColourScheme (ColourScheme());
        StandardDialogueBoxSelectableClass::registerWith (registrations);
    }

    // Held by the fixture so that the registration lasts as long as the test and ends with it.
    fervaline_engine::SelectableClass::Registrations registrations;
};

TEST_F (DialogWindowTest, RowsReadAndWriteTheDialogByTheirDisplayText)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    RecordingDialog dialog;
    auto& set = dialog.getPropertySet();
    // The set already selects the dialog's own selectable. Rows built with this selection
    // therefore talk to this dialog and no other.
    fervaline_engine::SelectableList selection { &dialog.getInternalSelectable() };
    ASSERT_EQ (set.getSelection(), selection);

    auto* level = new TextRow ("Level", "The level", set.getSelection());
    auto* menu = new TextRow ("Set Program<p>", "", set.getSelection());
    set.addComponent (level, 0, 0, 8, 1);
    set.addComponent (menu, 0, 1, 8, 1);

    // The row knows nothing of the dialog: the value goes through the selection and arrives in
    // setProperty under the row's full display text, with the "<p>" still in it.
    level->setValue (-6);
    menu->setValue ("Piano");
    EXPECT_EQ ((int) dialog.values["Level"], -6);
    EXPECT_EQ (dialog.values["Set Program<p>"].toString(), "Piano");

    // The body asks every row for its value as it is built, and again on refreshContent.
    dialog.createContent();
    EXPECT_EQ (level->shown, "-6");
    EXPECT_EQ (menu->shown, "Piano");
    // Written straight into the dialog's store, past the row, so the row can only learn of it when
    // refreshContent asks again.
    dialog.values.set ("Level", 3);
    dialog.refreshContent();
    EXPECT_EQ (level->shown, "3");

    // The panel class hands out the dialog's own rows.
    StandardDialogueBoxSelectableClass panelClass;
    // The same row object comes back, not a copy. An empty selection gives an empty set, and the
    // panel class holds no values itself, hence the void property.
    EXPECT_EQ (panelClass.createPropertySet (selection).findComponent ("Level"), level);
    EXPECT_EQ (panelClass.createPropertySet ({}).getNumComponents(), 0);
    EXPECT_TRUE (panelClass.getProperty ({ {}, PropertyId ("Level"), {} }).isVoid());
}

TEST_F (DialogWindowTest, CancelClosesOkActsAndAnUnknownButtonDoesNothing)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    RecordingDialog dialog;
    // Builds the body without launching, so the buttons can be clicked while the dialog is not
    // modal.
    dialog.createContent();
    auto* pane = dynamic_cast<DialogueContentPane*> (dialog.getContentComponent());
    ASSERT_NE (pane, nullptr);

    auto& holder = pane->getButtonHolder();
    ASSERT_EQ (holder.getNumButtons(), 2);
    EXPECT_EQ (holder.getButton (0)->getButtonText(), "Cancel");
    EXPECT_EQ (holder.getButton (1)->getButtonText(), "OK");

    MouseDriver cancel (*holder.getButton (0)), ok (*holder.getButton (1));
    // The button's position decides the action: 0 reaches closeButtonPressed and 1 reaches
    // okButtonPressed. Checking both counters after the click shows that one action does not set
    // off the other.
    cancel.click ({ 5, 5 });
    EXPECT_EQ (dialog.closes, 1);
    EXPECT_EQ (dialog.oks, 0);
    ok.click ({ 5, 5 });
    EXPECT_EQ (dialog.oks, 1);

    // An index that belongs to neither button must change neither counter.
    dialog.buttonPressed (-1);
    EXPECT_EQ (dialog.closes, 1);
    EXPECT_EQ (dialog.oks, 1);

    // A button outside any dialog has nowhere to go.
    DialogButtonHolderComponent loose ({ "OK" });
    loose.setBounds (0, 0, 60, 30);
    MouseDriver looseClick (*loose.getButton (0));
    looseClick.click ({ 5, 5 });
    EXPECT_EQ (dialog.oks, 1);
}

TEST_F (DialogWindowTest, ADialogIsModalUntilItGoesEvenWhenDeletedWhileModal)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    auto& modal = *juce::ModalComponentManager::getInstance();
    // Counted relative to the start, so modal components left by something else do not disturb the
    // result.
    const auto modalBefore = modal.getNumModalComponents();

    {
        struct Closing  : public SimpleDialogBox
        {
            Closing() : SimpleDialogBox ("Notice", "Close", 4, 0) {}
            void setProperty (const juce::String&, const juce::var&) override {}
            juce::var getProperty (const juce::String&) override { return {}; }
        };

        Closing dialog;
        dialog.launch();
        EXPECT_TRUE (dialog.isCurrentlyModal());
        EXPECT_TRUE (dialog.isVisible());
        // The height of a body with no rows: gaps, help line and buttons only.
        EXPECT_EQ (dialog.getContentComponent()->getHeight(), 58);

        // A second launch neither stacks a second modal state nor builds a second body.
        auto* body = dialog.getContentComponent();
        dialog.launch();
        EXPECT_EQ (modal.getNumModalComponents(), modalBefore + 1);
        EXPECT_EQ (dialog.getContentComponent(), body);
    }

    // The block ended with the dialog still modal, so its destruction alone had to take it off the
    // modal stack.
    EXPECT_EQ (modal.getNumModalComponents(), modalBefore);
    // Runs what was posted while the dialog existed; a message still aimed at it would be
    // delivered here, after it has gone.
    EXPECT_TRUE (deliverPendingMessages());
}

} // namespace fervaline_test
