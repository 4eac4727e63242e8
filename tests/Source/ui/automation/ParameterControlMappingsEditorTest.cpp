#include "../../../fervaline_engine/model/automation/fervaline_ControllerMappingTestSupport.h"
#include "ui/automation/ParameterControlMappingsEditor.h"
#include "misc/FervalineServices.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/utilities/fervaline_MenuModel.h>

using namespace fervaline_engine;

namespace
{
    bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }

    /** Whether the list box shows a row of that index (it counts the rows it was last given). */
    bool listShowsRow (juce::ListBox& list, int row)
    {
        return list.getRowContainingPosition (10, list.getRowPosition (row, true).getCentreY()) == row;
    }

    /** The menu's entries as "text [id]" lines, sub-menus indented, as MenuModel::describe does. */
    juce::String describe (const juce::PopupMenu& menu, const juce::String& indent = {})
    {
        juce::String s;

        for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
        {
            auto& item = i.getItem();

            if (item.isSeparator)
                s << indent << "---\n";
            else if (item.subMenu != nullptr)
                s << indent << item.text << " >" << (item.isEnabled ? "" : " (disabled)") << "\n"
                  << describe (*item.subMenu, indent + "  ");
            else
                s << indent << item.text << " [" << item.itemID << "]" << (item.isEnabled ? "" : " (disabled)") << "\n";
        }

        return s;
    }
}

class ParameterControlMappingsEditorTest  : public fervaline_test::ControllerMappingTest
{
protected:
    void SetUp() override
    {
        ControllerMappingTest::SetUp();
        open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\"><FILTER type=\"mappable\" name=\"Synth\"/></TRACK></EDIT>");
    }
};

TEST_F (ParameterControlMappingsEditorTest, RowsClicksAndTheDeleteKeyFollowTheTable)
{
    auto synth = mappables()[0];
    mappings().addMapping (0x10007, 1, *synth->param (1));

    ParameterControlMappingsEditor editor (mappings());
    EXPECT_EQ (editor.getWidth(), 700);
    EXPECT_EQ (editor.getHeight(), 600);
    auto& list = editor.getListBox();
    EXPECT_EQ (list.getName(), "Mappings");
    ASSERT_NE (list.getModel(), nullptr);
    EXPECT_EQ (list.getModel()->getNumRows(), 2);

    // Rows paint their texts (an image needs no display).
    juce::Image image (juce::Image::ARGB, 700, 22, true);
    juce::Graphics g (image);
    list.getModel()->paintListBoxItem (0, g, 700, 22, false);

    // Left half: learn the extra row's controller; a controller message then appends the row.
    const int half = list.getVisibleRowWidth() / 2;
    editor.rowClicked (1, 10);
    EXPECT_EQ (mappings().getLearntRow(), 1);
    mappings().handleMidiControllerMessage (0.5f, 0x10008, 2);
    ASSERT_TRUE (listShowsRow (list, 1));
    EXPECT_FALSE (listShowsRow (list, 2));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return listShowsRow (list, 2); }, 2000));

    // Right half: the parameter menu; the chosen parameter fills the clicked row.
    services.addAnswer (4);     // master volume 1, pan 2, "Add all" 3, Param 0 4
    editor.rowClicked (1, half + 10);
    EXPECT_EQ (mappings().getLearntRow(), -1);
    EXPECT_EQ (services.getShownItems().back().kind, "menu");
    EXPECT_EQ (mappings().getMapping (1).parameter.get(), synth->param (0));
    EXPECT_EQ (mappings().getMapping (1).controllerID, 0x10008);

    // The background ends learning; the delete key removes the row.
    editor.rowClicked (0, 10);
    editor.rowClicked (-1, 0);
    EXPECT_EQ (mappings().getLearntRow(), -1);
    editor.deleteKeyPressed (0);
    EXPECT_EQ (mappings().getNumMappings(), 1);
    EXPECT_FALSE (listShowsRow (list, 2));
}

TEST_F (ParameterControlMappingsEditorTest, TheRealMenuAndDialogShowOnTheDisplay)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    mappings().addMapping (0x10007, 1, *mappables()[0]->param (1));

    MenuModel model;
    ParameterControlMappings::MenuItemList items;
    mappings().buildMenu (model, items);

    auto menu = FervalineServices::toPopupMenu (model);
    EXPECT_EQ (describe (menu), model.describe());

    // Shown for real, then dismissed: nothing is chosen.
    int result = -1;
    menu.showMenuAsync (juce::PopupMenu::Options(), [&result] (int r) { result = r; });
    ASSERT_TRUE (fervaline_test::pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 3000));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return result == 0; }, 3000));

    // The dialog with the editor, as the services launch it (here without blocking).
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new ParameterControlMappingsEditor (mappings()));
    options.dialogTitle = "MIDI Controller Mappings";
    std::unique_ptr<juce::DialogWindow> window (options.launchAsync());
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return window->isShowing(); }, 3000));
    EXPECT_EQ (window->getName(), "MIDI Controller Mappings");

    // The shown list follows the table: a learnt extra row appears as a row of its own.
    auto* editor = dynamic_cast<ParameterControlMappingsEditor*> (window->getContentComponent());
    ASSERT_NE (editor, nullptr);
    auto& list = editor->getListBox();
    ASSERT_TRUE (listShowsRow (list, 1));
    EXPECT_FALSE (listShowsRow (list, 2));

    mappings().setLearntRow (1);
    mappings().handleMidiControllerMessage (0.5f, 0x10008, 2);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return listShowsRow (list, 2); }, 3000));
    mappings().setLearntParam (false);
    window.reset();
}

//==============================================================================
namespace
{
    /** The most opaque pixel's alpha inside the area. */
    int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
    {
        int most = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                most = juce::jmax (most, (int) image.getPixelAt (x, y).getAlpha());

        return most;
    }

    juce::Image paintRow (ParameterControlMappingsEditor& editor, int row, bool selected)
    {
        juce::Image image (juce::Image::ARGB, 200, 22, true);
        juce::Graphics g (image);
        editor.paintListBoxItem (row, g, 200, 22, selected);
        return image;
    }
}

TEST_F (ParameterControlMappingsEditorTest, AnEmptyTableShowsOneDimRowWhoseMiddleStartsLearning)
{
    applyColourScheme (ColourScheme());
    ParameterControlMappingsEditor editor (mappings());
    auto& list = editor.getListBox();
    ASSERT_EQ (list.getModel()->getNumRows(), 1);
    EXPECT_EQ (list.getOutlineThickness(), 4);
    EXPECT_EQ (list.findColour (juce::ListBox::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (list.getBounds(), editor.getLocalBounds());

    auto texts = mappings().getRowDescriptions (0);
    EXPECT_EQ (texts.controllerText, "Click here to choose a controller");
    EXPECT_EQ (texts.parameterText, "Choose Parameter...");

    // Both texts of the extra row are dim; learning it shows its text at full strength.
    const juce::Rectangle<int> leftText (4, 0, 92, 22), rightText (104, 0, 92, 22);
    auto image = paintRow (editor, 0, false);
    EXPECT_GT (maxAlpha (image, leftText), 0);
    EXPECT_LE (maxAlpha (image, leftText), 110);
    EXPECT_LE (maxAlpha (image, rightText), 110);

    // The separators: a 1-pixel line at the middle and the bottom row but its last 2 pixels,
    // in the scheme's light colour at 0.1 (the pixels beside them stay clear).
    const auto separator = light.withMultipliedAlpha (0.1f);
    EXPECT_NEAR (image.getPixelAt (100, 10).getAlpha(), separator.getAlpha(), 2);
    EXPECT_NEAR (image.getPixelAt (100, 10).getRed(), separator.getRed(), 3);
    EXPECT_EQ (image.getPixelAt (99, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (101, 10).getAlpha(), 0);
    EXPECT_NEAR (image.getPixelAt (10, 21).getAlpha(), separator.getAlpha(), 2);
    EXPECT_EQ (image.getPixelAt (198, 21).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 1).getAlpha(), 0) << "the middle line starts 2 pixels down";

    // A click exactly on the middle is the left half: it learns; one pixel right opens the
    // parameter list instead (dismissed here).
    const int half = list.getVisibleRowWidth() / 2;
    editor.rowClicked (0, half);
    EXPECT_EQ (mappings().getLearntRow(), 0);
    EXPECT_GT (maxAlpha (paintRow (editor, 0, false), leftText), 200);

    services.addAnswer (0);
    editor.rowClicked (0, half + 1);
    EXPECT_EQ (mappings().getLearntRow(), -1);
    EXPECT_EQ (services.getShownItems().back().kind, "menu");

    // Delete on the extra row stops learning and removes nothing; so do Return and a change of
    // the selected row.
    editor.rowClicked (0, 10);
    ASSERT_EQ (mappings().getLearntRow(), 0);
    editor.deleteKeyPressed (0);
    EXPECT_EQ (mappings().getLearntRow(), -1);
    EXPECT_EQ (mappings().getNumMappings(), 0);

    editor.rowClicked (0, 10);
    list.getModel()->returnKeyPressed (0);
    EXPECT_EQ (mappings().getLearntRow(), -1) << "Return does not stop learning";

    editor.rowClicked (0, 10);
    list.getModel()->selectedRowsChanged (0);
    EXPECT_EQ (mappings().getLearntRow(), -1) << "a selection change does not stop learning";
}

TEST_F (ParameterControlMappingsEditorTest, ASelectedRowIsFilledWithTheGlowButItsBottomPixel)
{
    applyColourScheme (ColourScheme());
    ParameterControlMappingsEditor editor (mappings());
    auto image = paintRow (editor, 0, true);
    const auto fill = glow.withMultipliedAlpha (0.8f);

    EXPECT_NEAR (image.getPixelAt (150, 5).getGreen(), fill.getGreen(), 40);
    EXPECT_GT (image.getPixelAt (150, 5).getAlpha(), 150);
    EXPECT_LT (image.getPixelAt (150, 21).getAlpha(), 100) << "the bottom pixel row is filled";
    EXPECT_EQ (paintRow (editor, 0, false).getPixelAt (150, 5).getAlpha(), 0) << "an unselected row is filled";
}
