/*
 * Builds small editors, title bars and program selectors around a three-parameter test effect,
 * then checks exact layout rectangles, painted pixels, menu contents and the state written back to
 * the effect. Controls are driven through menuItemChosen and triggerClick, without a mouse.
 * Changes that travel by message or timer are waited for with deliverPendingMessages or pumpUntil
 * before they are checked. Effects are declared before the editors, bars and selectors that refer
 * to them, so that C++'s reverse destruction order removes the user interface first.
 */
#include "../../Source/ui/PixelProbe.h"

#include "effects/support/fervaline_FakeSuiteServices.h"
#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

#include <effects/editor/fervaline_DarkPluginLookAndFeel.h>
#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>
#include <effects/editor/fervaline_LightPluginLookAndFeel.h>
#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>
#include <effects/editor/fervaline_ResizableAudioProcessorEditor.h>
#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/framework/fervaline_SuiteIdentifiers.h>

#include <thread>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    /** An effect of its own name (its presets folder is its own): "gain" (-60..12 dB), "mix"
        (0..1) and "on" (0/1); programs "Default" and "Second". */
    class EditorTestEffect  : public FervalineAudioProcessor
    {
    public:
        // The order of the addParameter calls fixes the indices used everywhere else: 0 is gain, 1
        // is mix and 2 is on. Both getParameterIDText and the value lists of the programs must
        // keep to that order.
        EditorTestEffect()  : FervalineAudioProcessor (ProcessorInfo::forSuiteEffect ("Editor Test", 2, 2, "EdTs"))
        {
            addParameter ("Gain", "dB", -60.0f, 12.0f, 0.1f, 1.0f, 0.0f);
            addParameter ("Mix", "", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f);
            addParameter ("On", "", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
            getParameterState().state = createProgramTree();
            addProgram ("Default", 1, getDefaultParameterValues());
            // Differs from the defaults in all three values: gain -6 dB instead of 0, mix 0.25
            // instead of 0.5, on 0 instead of 1.
            addProgram ("Second", 1, { -6.0f, 0.25f, 0.0f });
            setCurrentProgram (0);
        }

        // Must stay in step with the addParameter calls in the constructor. Any other index gives
        // an empty ID.
        juce::StringRef getParameterIDText (int index) const override
        {
            switch (index)
            {
                case 0:  return "gain";
                case 1:  return "mix";
                case 2:  return "on";
                default: return {};
            }
        }

        // The effect offers no editor itself; the tests construct the editor they need around it.
        bool hasEditor() const override                         { return false; }
        juce::AudioProcessorEditor* createEditor() override     { return nullptr; }

        // Takes the value in the parameter's own units, such as -3 for -3 dB, not normalised to
        // 0..1. The binding is a temporary that lives just for this call.
        void setPlain (const char* id, float v)     { ParameterBinding (getParameterState(), id).setValue (v); }
    };

    /** The base with its bar and the three knobs in a row. */
    struct TestEditor  : public FervalineAudioProcessorEditor
    {
        // setSize comes last because it triggers resized(), which looks up the controls added in
        // the loop. The default 600 x 200 leaves 164 pixels of height below the 36 pixel bar.
        explicit TestEditor (EditorTestEffect& e, int w = 600, int h = 200)  : FervalineAudioProcessorEditor (e)
        {
            createTitlebar();

            for (int i = 0; i < 3; ++i)
                addRotarySlider (i);

            setSize (w, h);
        }

        void resized() override
        {
            FervalineAudioProcessorEditor::resized();
            auto area = getContentArea();

            // Each call cuts a 100 pixel column off the left of area, so the same rectangle passed
            // again places the next knob beside the last one.
            for (int i = 0; i < 3; ++i)
                setBoundsForParameterControl (getParameterComponent (i), 100, area);
        }
    };

    // Flattens a menu to strings so that a test can compare the whole menu at once: ID, text, then
    // " (off)" and " (ticked)" where they apply, as in "1004 u3 (ticked)". A separator becomes
    // "-".
    juce::StringArray itemsOf (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        // The iterator does not descend into submenus by default, so a submenu has to be passed in
        // by itself.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.isSeparator)
                items.add ("-");
            else
                items.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));
        }

        return items;
    }
}

//==============================================================================
// Each test reads and writes the test effect's settings and presets in a scratch application-data
// folder of its own, so that tests run side by side (ctest -j) never see each other's files.
struct EditorLayout  : public ScratchAppDataTest {};

// The expected numbers are the layout contract: a change to the proportions in the base editor has
// to be matched here by hand.
TEST_F (EditorLayout, TheProportionRulesGiveTheirExactRectangles)
{
    EditorTestEffect effect;
    TestEditor editor (effect);
    auto* knob = editor.getParameterComponent (0);
    ASSERT_NE (knob, nullptr);
    auto* label = editor.getLabelForControl (knob);
    auto* readout = editor.getReadoutForControl (knob);
    ASSERT_NE (label, nullptr);
    ASSERT_NE (dynamic_cast<ParamReadout*> (readout), nullptr);

    juce::Rectangle<int> area (0, 0, 400, 110);
    // The height of 110 less two 20 pixel text rows leaves 70, and 80 % of the 100 pixel column
    // would be 80, so the side is 70. It is centred in the column at (100 - 70) / 2 = 15.
    EXPECT_EQ (editor.layoutParameterControl (knob, 100, area), juce::Rectangle<int> (15, 20, 70, 70));
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 0, 100, 20));
    EXPECT_EQ (readout->getBounds(), juce::Rectangle<int> (0, 90, 100, 20));
    // The call takes the area by reference and removes the used column from its left.
    EXPECT_EQ (area, juce::Rectangle<int> (100, 0, 300, 110));

    struct Case { int height, columnWidth, labelHeight, side; };
    // The side is the smallest of 70, 80 % of the column width and the height left between the
    // texts. In the first row the label is 55 * 20 / 110 = 10, so 55 - 2 * 10 = 35 wins over 0.8 *
    // 50 = 40.
    const Case cases[] =
    {
        { 55, 50, 10, 35 },         // the label scales with the height, the side is what is left
        { 400, 87, 20, 69 },        // trunc (69.6)
        { 400, 88, 20, 70 },        // 70.4, capped
        { 400, 300, 20, 70 },
    };

    for (auto& c : cases)
    {
        juce::Rectangle<int> a (0, 0, 500, c.height);
        const auto square = editor.layoutParameterControl (knob, c.columnWidth, a);
        EXPECT_EQ (square.getWidth(), c.side) << c.height << "/" << c.columnWidth;
        EXPECT_EQ (label->getHeight(), c.labelHeight) << c.height << "/" << c.columnWidth;
        // The texts sit half a side above and below the centre, with the half truncated, so an odd
        // side loses a pixel: 35 gives a gap of 34, and 69 gives 68.
        EXPECT_EQ (readout->getY() - label->getBottom(), c.side - c.side % 2) << "around the square";
    }

    // The compact form stacks rows downward.
    juce::Rectangle<int> column (10, 50, 100, 400);
    // The row is 110 high and as wide as the column, so the knob lands at x = 10 + 15 and y = 50 +
    // 20. The remaining column starts at 50 + 110 = 160 with 400 - 110 = 290 left.
    EXPECT_EQ (editor.layoutParameterControlCompact (knob, 110, column), juce::Rectangle<int> (25, 70, 70, 70));
    EXPECT_EQ (column, juce::Rectangle<int> (10, 160, 100, 290));

    // A label is no control: the area stays for the next one.
    juce::Label plain;
    juce::Rectangle<int> uncut (0, 0, 300, 100);
    editor.layoutComponent (&plain, 60, uncut);
    EXPECT_EQ (uncut, juce::Rectangle<int> (0, 0, 300, 100));

    juce::TextButton button;
    editor.layoutComponent (&button, 60, uncut);
    // The button keeps a width of 70 centred on the 60 pixel column, hence the overhang of 5
    // pixels on the left. Its centre is (30, 50), the middle of the cell.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (-5, 27, 70, 46));
    EXPECT_EQ (uncut, juce::Rectangle<int> (60, 0, 240, 100));

    // A null control is laid out without harm.
    juce::Rectangle<int> other (0, 0, 300, 100);
    editor.setBoundsForParameterControl (nullptr, 100, other);
    FervalineAudioProcessorEditor::layoutButton (nullptr, 100, other);
    // Both calls still use up their 100 pixel column, so a missing control leaves a gap and the
    // later ones keep their places.
    EXPECT_EQ (other.getX(), 200);

    editor.setSize (400, 300);
    // The content area is what lies below the 36 pixel title bar: 300 - 36 = 264.
    EXPECT_EQ (editor.getContentArea(), juce::Rectangle<int> (0, 36, 400, 264));
}

TEST_F (EditorLayout, ControlsWithLabelsAboveAndTheComboBox)
{
    EditorTestEffect effect;
    TestEditor editor (effect);
    auto* knob = editor.getParameterComponent (1);

    juce::Rectangle<int> area (0, 0, 300, 100);
    editor.layoutControlWithLabelsAbove (knob, 100, area);
    // The knob fills the lower half of the 100 x 100 cell with a 3 pixel margin: y = 50 + 3 and
    // height 50 - 6 = 44. Label and read-out share the row above it, meeting at the middle, x =
    // 50.
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (3, 53, 94, 44));
    EXPECT_EQ (editor.getLabelForControl (knob)->getBounds(), juce::Rectangle<int> (8, 28, 42, 20));
    EXPECT_EQ (editor.getReadoutForControl (knob)->getBounds(), juce::Rectangle<int> (50, 28, 42, 20));

    // Parameter 2 already has a knob from the TestEditor constructor; a parameter may have more
    // than one control.
    auto* box = editor.addParameterComboBox (2, { "Off", "On" });
    ASSERT_NE (box, nullptr);
    juce::Rectangle<int> row (0, 0, 300, 110);
    editor.layoutComboBox (box, 100, row);
    // The box has a fixed height of 20 centred in the row, (110 - 20) / 2 = 45, and 4 pixels free
    // on either side.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (4, 45, 92, 20));

    // An index that is no parameter records a null control with an empty label.
    EXPECT_EQ (editor.addRotarySlider (42), nullptr);
    EXPECT_EQ (editor.getParameterComponent (42), nullptr);
    // The entry exists although its control is null, so a null from getParameterComponent does not
    // tell a failed add (42) from an index never added (99).
    EXPECT_EQ (editor.getParameterComponents (42).size(), 1);
    EXPECT_EQ (editor.getParameterComponent (99), nullptr);
}

struct EditorBase  : public ScratchAppDataTest {};

TEST_F (EditorBase, PaintsTheGradientAndTheDividersInTheirColours)
{
    EditorTestEffect effect;
    // The base class is used directly and without a title bar, so pixel (0, 0) shows the
    // background itself.
    FervalineAudioProcessorEditor editor (effect);
    editor.setSize (100, 100);
    editor.addDivider ({ 10, 50, 80, 1 });
    editor.addFaintDivider ({ 10, 70, 80, 1 });

    auto& dark = PluginLookAndFeelInstances::getInstance()->getLookAndFeel (true);
    auto probe = PixelProbe::ofComponent (editor);
    // Allows a difference of 3 per channel for gradient steps and blending, and compares red and
    // blue.
    auto close = [] (juce::Colour a, juce::Colour b) { return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getBlue() - b.getBlue()) <= 3; };

    EXPECT_TRUE (close (probe.getPixel (0, 0), dark.findColour (PluginLookAndFeel::backgroundTopColourId)));
    EXPECT_TRUE (close (probe.getPixel (0, 99), dark.findColour (PluginLookAndFeel::backgroundBottomColourId)));

    const auto line = dark.findColour (PluginLookAndFeel::lineColourId);
    const auto faint = dark.findColour (PluginLookAndFeel::faintLineColourId);
    // Column 5 lies left of the dividers, which start at x = 10. The gradient runs vertically, so
    // this pixel has the colour that lies beneath the divider in the same row.
    const auto under = probe.getPixel (5, 50);
    EXPECT_TRUE (close (probe.getPixel (50, 50), under.overlaidWith (line)));
    EXPECT_TRUE (close (probe.getPixel (50, 70), probe.getPixel (5, 70).overlaidWith (faint)));
    EXPECT_FALSE (close (probe.getPixel (50, 50), under)) << "the divider shows";

    editor.clearDividers();
    // A fresh probe is needed, since the earlier one holds the picture taken before the dividers
    // were cleared.
    EXPECT_TRUE (close (PixelProbe::ofComponent (editor).getPixel (50, 50), under));
}

//==============================================================================
TEST_F (EditorBase, TheSchemeSettingPicksTheLookAndIsFollowedLive)
{
    struct Case { juce::var stored; bool dark; };
    // Nothing stored, 0 and text that is no number open dark; a nonzero number, even a negative
    // one, opens light.
    const Case cases[] = { { juce::var(), true }, { 0, true }, { "x", true }, { 1, false }, { -7, false } };

    for (auto& c : cases)
    {
        EditorTestEffect effect;

        // A void value stands for a missing setting, so the key is removed instead of being
        // written as void.
        if (c.stored.isVoid())
            effect.getSettings().removeValue ("colourScheme");
        else
            effect.getSettings().setValue ("colourScheme", c.stored);

        TestEditor editor (effect);
        EXPECT_EQ (dynamic_cast<DarkPluginLookAndFeel*> (&editor.getLookAndFeel()) != nullptr, c.dark) << c.stored.toString();
    }

    EditorTestEffect effect;
    effect.setColourScheme (0);
    TestEditor open (effect);
    effect.setColourScheme (1);
    // The open editor changes its look when the message arrives, not inside setColourScheme.
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_NE (dynamic_cast<LightPluginLookAndFeel*> (&open.getLookAndFeel()), nullptr) << "the open editor follows";
    EXPECT_NE (dynamic_cast<LightPluginLookAndFeel*> (&open.getTitlebar()->getLookAndFeel()), nullptr);

    TestEditor second (effect);
    EXPECT_NE (dynamic_cast<LightPluginLookAndFeel*> (&second.getLookAndFeel()), nullptr) << "a new one opens light";
    effect.setColourScheme (0);
}

TEST_F (EditorBase, TheEnableManagerFollowsItsValuesAndForgetsDeletedComponents)
{
    // The manager ties each component's enabled state to a juce::Value. Adding applies the current
    // value at once; later changes arrive asynchronously, as Value listeners are called from the
    // message loop.
    FervalineAudioProcessorEditor::EnableManager manager;
    juce::Value on (true), other (false);
    auto first = std::make_unique<juce::Component>();
    juce::Component second;

    manager.addComponent (first.get(), on);
    manager.addComponent (&second, other);
    manager.addComponent (nullptr, on);
    EXPECT_TRUE (first->isEnabled());
    EXPECT_FALSE (second.isEnabled());
    // The null component was ignored and takes no entry.
    EXPECT_EQ (manager.getNumComponents(), 2);

    on = false;
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_FALSE (first->isEnabled());
    EXPECT_FALSE (second.isEnabled()) << "only the entries of that value";

    // Deleting the component is enough for its entry to go. Setting its value afterwards must not
    // reach the deleted component, while the entry of the other value still works.
    first.reset();
    EXPECT_EQ (manager.getNumComponents(), 1);
    on = true;
    other = true;
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_TRUE (second.isEnabled());
}

TEST_F (EditorBase, TwoThreadsAskingAtOnceGetOneHolder)
{
    // Removes the holder left by earlier tests in this process, so that both threads really race
    // to create it. Nothing may still be using its looks at this point.
    delete PluginLookAndFeelInstances::getInstanceWithoutCreating();
    ASSERT_EQ (PluginLookAndFeelInstances::getInstanceWithoutCreating(), nullptr);

    PluginLookAndFeelInstances* seen[2] = {};
    // Both threads spin on this flag so that their getInstance calls start as close together as
    // possible.
    std::atomic<bool> go { false };
    std::thread a ([&] { while (! go) {} seen[0] = PluginLookAndFeelInstances::getInstance(); });
    std::thread b ([&] { while (! go) {} seen[1] = PluginLookAndFeelInstances::getInstance(); });
    go = true;
    // The joins also order the memory: seen is a plain array, each thread writes its own slot, and
    // it is read only after both have ended.
    a.join();
    b.join();

    ASSERT_NE (seen[0], nullptr);
    EXPECT_EQ (seen[0], seen[1]);
    EXPECT_EQ (getContrastingOverlayColour (juce::Colours::white), juce::Colours::black.withAlpha (0.3f));
    EXPECT_EQ (getContrastingOverlayColour (juce::Colours::navy), juce::Colours::white.withAlpha (0.3f));
}

//==============================================================================
struct EditorTitlebar  : public ScratchAppDataTest {};

TEST_F (EditorTitlebar, A600PixelBarLaysOutAsDrawnAndPaintsItsColumns)
{
    EditorTestEffect effect;
    FervalineAudioProcessorEditorTitlebar bar (effect);
    // The bar stands alone with no parent editor to inherit a look from, so it is given the dark
    // one explicitly.
    bar.setLookAndFeel (&PluginLookAndFeelInstances::getInstance()->getLookAndFeel (true));
    bar.setBounds (0, 0, 600, 36);

    EXPECT_EQ (bar.getMenuButton().getBounds(), juce::Rectangle<int> (7, 8, 19, 19));
    EXPECT_EQ (bar.getRedoButton().getBounds(), juce::Rectangle<int> (170, 9, 17, 17));
    EXPECT_EQ (bar.getUndoButton().getBounds(), juce::Rectangle<int> (130, 9, 17, 17));
    EXPECT_EQ (bar.getNameLabel().getX(), 33);
    EXPECT_EQ (bar.getProgramSelector().getBounds(), juce::Rectangle<int> (200, 0, 199, 36));
    EXPECT_EQ (bar.getAButton().getBounds(), juce::Rectangle<int> (412, 9, 17, 17));
    EXPECT_EQ (bar.getBButton().getBounds(), juce::Rectangle<int> (452, 9, 17, 17));
    // The logo ends flush with the bar's right edge: 491 + 109 = 600.
    EXPECT_EQ (bar.getLogo().getBounds(), juce::Rectangle<int> (491, 0, 109, 36));
    EXPECT_NEAR (bar.getNameLabel().getFont().getHeightInPoints(), 21.0f, 0.01f);
    EXPECT_EQ (bar.getNameLabel().getText(), "#FEditor Test");

    // Only the bar's own painting: the faint columns and the bottom line.
    auto probe = PixelProbe (600, 36).paint ([&bar] (juce::Graphics& g) { bar.paint (g); });
    EXPECT_GT (probe.getPixel (200, 4).getAlpha(), 0);
    EXPECT_GT (probe.getPixel (400, 4).getAlpha(), 0);
    EXPECT_EQ (probe.getPixel (300, 4).getAlpha(), 0);
    // Calling paint directly leaves out the child components, so the alpha values here come from
    // the bar alone. Row 35 is the last row of the 36 pixel bar.
    EXPECT_GT (probe.getPixel (300, 35).getAlpha(), probe.getPixel (200, 4).getAlpha()) << "the line is stronger";

    bar.setBounds (0, 0, 140, 36);
    // At 140 pixels there is no room for the logo, which gets empty bounds.
    EXPECT_TRUE (bar.getLogo().getBounds().isEmpty());
    // The look belongs to the shared holder, not to the bar, so the bar lets go of it before it is
    // destroyed.
    bar.setLookAndFeel (nullptr);
}

TEST_F (EditorTitlebar, UndoRedoAndABFollowTheProcessor)
{
    // Declared before the effect so that the fake services outlive it.
    ScopedFakeSuiteServices services;
    EditorTestEffect effect;
    // Drops whatever was recorded while the effect was being built; otherwise the undo button
    // could start enabled.
    effect.getUndoManager().clearUndoHistory();
    FervalineAudioProcessorEditorTitlebar bar (effect);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_FALSE (bar.getUndoButton().isEnabled());
    EXPECT_FALSE (bar.getRedoButton().isEnabled());

    // The parameter reaches the tree (and so the undo manager) on the parameter state's timer.
    effect.setPlain ("gain", -3.0f);
    EXPECT_TRUE (pumpUntil ([&] { return bar.getUndoButton().isEnabled(); }, 3000));

    // Moves the fake clock on instead of waiting, so that the pending gain change is closed as a
    // finished undo step before undo is clicked.
    services.now += 1000;
    effect.closeUndoStepWhenDue();
    bar.getUndoButton().triggerClick();
    ASSERT_TRUE (deliverPendingMessages());
    // Undo returns gain from -3 to its default of 0 dB.
    EXPECT_FLOAT_EQ (effect.getParameterState().getRawParameterValue ("gain")->load(), 0.0f);
    EXPECT_TRUE (bar.getRedoButton().isEnabled());

    EXPECT_TRUE (bar.getAButton().getToggleState());
    bar.getBButton().triggerClick();
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (effect.getABState(), 1);
    EXPECT_TRUE (bar.getBButton().getToggleState());
    EXPECT_FALSE (bar.getAButton().getToggleState());

    // A host's state restore brings its side along.
    juce::MemoryBlock onB;
    // Taken while B is active, so restoring it after the switch to A must bring B back. The
    // buttons follow both changes without a message being delivered.
    effect.getStateInformation (onB);
    effect.setABState (0);
    EXPECT_TRUE (bar.getAButton().getToggleState());
    effect.setStateInformation (onB.getData(), (int) onB.getSize());
    EXPECT_TRUE (bar.getBButton().getToggleState());
    EXPECT_FALSE (bar.getAButton().getToggleState());
}

TEST_F (EditorTitlebar, TheMenuOffersTheSchemesAndWritesTheChoice)
{
    EditorTestEffect effect;
    effect.setColourScheme (0);
    FervalineAudioProcessorEditorTitlebar bar (effect);

    auto menu = bar.createMenu();
    // Walks the top level only: the scheme entry, a separator and the about entry. The scheme
    // choices are read from the entry's submenu.
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Colour Scheme");
    ASSERT_NE (it.getItem().subMenu, nullptr);
    EXPECT_EQ (itemsOf (*it.getItem().subMenu), juce::StringArray ({ "3 Light", "2 Dark (ticked)" }));
    ASSERT_TRUE (it.next());
    EXPECT_TRUE (it.getItem().isSeparator);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "About...");

    bar.menuItemChosen (FervalineAudioProcessorEditorTitlebar::lightItemId);
    EXPECT_EQ (effect.getColourScheme(), 1);
    // A popup menu reports 0 when it is dismissed without a choice, so 0 must leave the scheme as
    // it was.
    bar.menuItemChosen (0);
    EXPECT_EQ (effect.getColourScheme(), 1);
    bar.menuItemChosen (FervalineAudioProcessorEditorTitlebar::darkItemId);
    EXPECT_EQ (effect.getColourScheme(), 0);
}

//==============================================================================
/** The fixture's name keeps the tests' names, so the selector is named with its namespace inside
    them. */
struct ProgramSelector  : public ScratchAppDataTest {};

TEST_F (ProgramSelector, TheMenuListsFactoryThenUserProgramsWithThePresetItems)
{
    ScopedFakeSuiteServices services;
    EditorTestEffect effect;
    ASSERT_TRUE (deliverPendingMessages());     // the constructor's reading of the (empty) folder

    for (auto name : { "u1", "u2", "u3" })
        ASSERT_TRUE (effect.saveProgramAs (name));

    fervaline::ProgramSelector selector (effect);
    // Program items are numbered 1000 plus the program index, which keeps them clear of the
    // command IDs 1 to 4. Saving made each new program current, hence the tick on u3, index 4.
    EXPECT_EQ (itemsOf (selector.createMenu()),
               juce::StringArray ({ "1000 Default", "1001 Second", "-", "1002 u1", "1003 u2", "1004 u3 (ticked)", "-",
                                    "1 Save", "2 Save as...", "3 Delete", "-", "4 Show presets folder" }));

    selector.menuItemChosen (1001);
    EXPECT_EQ (effect.getCurrentProgram(), 1);
    EXPECT_TRUE (itemsOf (selector.createMenu()).contains ("1 Save (off)")) << "a factory program is not saved over";
    EXPECT_TRUE (itemsOf (selector.createMenu()).contains ("3 Delete (off)"));

    // Wrapping both ways.
    selector.menuItemChosen (1004);
    // From the last program, 4, next goes to 0; previous then goes from 0 back to 4.
    selector.getNextButton().triggerClick();
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (effect.getCurrentProgram(), 0);
    selector.getPreviousButton().triggerClick();
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (effect.getCurrentProgram(), 4);

    // A moved parameter marks the name (once the parameter state's timer has written it);
    // deleting the current preset leaves no tick and no name.
    EXPECT_EQ (selector.getDisplayText(), "u3");
    effect.setPlain ("mix", 0.9f);
    EXPECT_TRUE (pumpUntil ([&] { return selector.getDisplayText() == "u3 *"; }, 3000));
    selector.menuItemChosen (fervaline::ProgramSelector::deleteItemId);
    EXPECT_EQ (effect.getNumPrograms(), 4);
    EXPECT_FALSE (itemsOf (selector.createMenu()).joinIntoString ("|").contains ("(ticked)"));
    // Deleting may leave the changed mark standing, so it is cut off and only the name has to be
    // empty.
    EXPECT_EQ (selector.getDisplayText().upToFirstOccurrenceOf (" *", false, false), "");

}

// Result 1 accepts the dialog and 0 cancels it. Each case goes through the real modal window, and
// an empty or blank name must add no program even when accepted.
TEST_F (ProgramSelector, ThePresetDialogSavesOnlyARealName)
{
    EditorTestEffect effect;
    fervaline::ProgramSelector selector (effect);

    struct Case { juce::String typed; int result; bool saved; };
    const Case cases[] =
    {
        { "", 1, false },
        { "   ", 1, false },
        { "Kept", 0, false },                                    // Cancel
        { "Warm", 1, true },
        { juce::String::repeatedString ("n", 300), 1, true },    // a long name still gives a file
    };

    for (auto& c : cases)
    {
        // Counted afresh for each case, because programs saved by earlier cases stay in the same
        // effect.
        const auto before = effect.getNumPrograms();
        selector.menuItemChosen (fervaline::ProgramSelector::saveAsItemId);
        // Index 0 is the frontmost modal component, here the dialog that the menu choice has just
        // opened.
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));

        if (window == nullptr)
            GTEST_SKIP() << "no display for the dialog";

        EXPECT_EQ (window->getName(), "New Preset");
        ASSERT_NE (window->getTextEditor ("Preset Name"), nullptr);
        window->getTextEditor ("Preset Name")->setText (c.typed);
        window->exitModalState (c.result);
        // The dialog's result is handled asynchronously after exitModalState, so the program count
        // is not final before this.
        ASSERT_TRUE (deliverPendingMessages());

        EXPECT_EQ (effect.getNumPrograms(), before + (c.saved ? 1 : 0)) << "[" << c.typed << "]";

        if (c.saved)
        {
            // The new program becomes current and keeps the full typed name, even at 300
            // characters.
            EXPECT_EQ (effect.getProgramName (effect.getCurrentProgram()), c.typed);
        }
    }

}

struct ProgramSelectorOnDesktop  : public ScratchAppDataTest {};

TEST_F (ProgramSelectorOnDesktop, ShowPresetsFolderStartsTheDesktopsOpenerWithTheFolder)
{
    // The fake xdg-open first on PATH records its arguments, one JSON list a call.
    auto bin = appDataFolder.getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    ASSERT_TRUE (getTestSourceFolder().getChildFile ("helpers/fake-xdg-open").createSymbolicLink (bin.getChildFile ("xdg-open"), true));
    auto log = appDataFolder.getChildFile ("xdg-open.log");
    // Kept so that the search path can be put back; the environment is shared by the whole
    // process.
    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    ::setenv ("FERVALINE_FAKE_XDG_OPEN_LOG", log.getFullPathName().toRawUTF8(), 1);

    EditorTestEffect effect;
    fervaline::ProgramSelector selector (effect);
    selector.menuItemChosen (fervaline::ProgramSelector::showFolderItemId);
    // The result is stored and asserted later, because a failing ASSERT returns from the test at
    // once and would skip restoring the environment.
    const bool opened = pumpUntil ([&] { return log.loadFileAsString().isNotEmpty(); }, 10000);

    ::setenv ("PATH", previousPath.toRawUTF8(), 1);
    ::unsetenv ("FERVALINE_FAKE_XDG_OPEN_LOG");

    ASSERT_TRUE (opened);
    auto arguments = juce::JSON::parse (log.loadFileAsString().trim());
    // The folder must arrive as one single argument.
    ASSERT_EQ (arguments.size(), 1);
    EXPECT_EQ (arguments[0].toString(), effect.getPresetsFolder().getFullPathName());
}

//==============================================================================
struct ResizableEditor  : public ScratchAppDataTest {};

TEST_F (ResizableEditor, KeepsItsSizeInTheStateWithinTheLimits)
{
    EditorTestEffect effect;
    {
        // The test hands over a newly allocated editor and never deletes it; from here the wrapper
        // is responsible for it. The resizer takes the bottom-right 15 x 15 pixels: 700 - 15 = 685
        // and 300 - 15 = 285.
        ResizableAudioProcessorEditor wrapper (new TestEditor (effect, 700, 300));
        EXPECT_EQ (wrapper.getBounds().getWidth(), 700) << "a first opening takes the content's size";
        EXPECT_EQ (wrapper.getResizer().getBounds(), juce::Rectangle<int> (685, 285, 15, 15));
        EXPECT_EQ (wrapper.getContent().getBounds(), juce::Rectangle<int> (0, 0, 700, 300));

        wrapper.setSize (900, 500);
        EXPECT_EQ (wrapper.getContent().getBounds(), juce::Rectangle<int> (0, 0, 900, 500)) << "laid out, not scaled";
    }

    // Read after the wrapper has been destroyed: the size lives in the effect's state tree, which
    // is how the next wrapper finds it.
    EXPECT_EQ ((int) effect.getParameterState().state[SuiteIDs::uiWidth], 900);
    EXPECT_FALSE ((bool) effect.getParameterState().state[SuiteIDs::programDirty]) << "a size is no edit";

    {
        // The content asks for 700 x 300 again, but the stored size takes precedence.
        ResizableAudioProcessorEditor reopened (new TestEditor (effect, 700, 300));
        EXPECT_EQ (reopened.getBounds().getWidth(), 900);
        EXPECT_EQ (reopened.getBounds().getHeight(), 500);
    }

    // Through a saved state, and stored sizes past the limits brought into them.
    juce::MemoryBlock saved;
    effect.getStateInformation (saved);
    // A second effect that has had no editor, so its size can come only from the restored state.
    EditorTestEffect restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    ResizableAudioProcessorEditor fromState (new TestEditor (restored, 700, 300));
    EXPECT_EQ (fromState.getBounds().getWidth(), 900);

    struct Case { int w, h, expectedW, expectedH; };
    // Width and height are each brought into range: zero and negative sizes rise to the minimum of
    // 670 x 270, and huge ones fall to 1200 x 800.
    const Case cases[] = { { 0, 0, 670, 270 }, { -1, -1, 670, 270 }, { 100000, 100000, 1200, 800 } };

    for (auto& c : cases)
    {
        EditorTestEffect odd;
        // Written straight into the tree, past the wrapper's own limits, and with no undo manager
        // so that no undo step is recorded.
        odd.getParameterState().state.setProperty (SuiteIDs::uiWidth, c.w, nullptr);
        odd.getParameterState().state.setProperty (SuiteIDs::uiHeight, c.h, nullptr);
        ResizableAudioProcessorEditor wrapper (new TestEditor (odd, 700, 300));
        EXPECT_EQ (wrapper.getWidth(), c.expectedW) << c.w;
        EXPECT_EQ (wrapper.getHeight(), c.expectedH) << c.h;
    }
}

} // namespace fervaline_test
