#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "ui/ColourVariables.h"
#include "ui/edit/CurrentQuantiseLevelComp.h"
#include "ui/edit/NewFilterGenerator.h"
#include "ui/edit/OutputConnectorComponent.h"
#include "ui/edit/StripWindowItemVisibilityPanel.h"
#include "ui/edit/StripWindowUprightResizeComponent.h"
#include "ui/edit/filtercomponents/PluginChooser.h"
#include "ui/edit/filtercomponents/PluginChooserMenus.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** An edit window over two audio tracks, the side panels where the test puts them. */
class ItemPanelTest  : public EditWindowTest
{
protected:
    void SetUp() override
    {
        EditWindowTest::SetUp();
        setPosition (0);
        open ("<EDIT>" + track ("a", {}, "height=\"60\"") + track ("b", {}, "height=\"60\"") + "</EDIT>");
    }

    void TearDown() override
    {
        setPosition (0);
        EditWindowTest::TearDown();
    }

    static void setPosition (int p)     { GlobalFunctions::setUserSetting (SettingKeys::sidePanelPosition, p); }

    StripWindow::ItemVisibilityPanel& panel() const     { return window->getItemPanel(); }

    int bubblesSaying (const juce::String& text) const
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == "bubble" && item.text == text;

        return n;
    }

    int chooserMenuID (const juce::String& builtInType) const
    {
        auto root = createPluginChooserRoot (0, *edit);
        PluginMenuTable table;
        createPluginMenu (*root, table);

        for (int id = 1; id <= table.size(); ++id)
            if (auto* type = table.getTypeForResult (id); type != nullptr && type->type == builtInType)
                return id;

        return 0;
    }
};

//==============================================================================
// At a width of 250 the drag buttons take 50 (drawn 48 x h-2), 58 and 35; the toggles share
// the rest in two columns of two rows; the side-panel toggle has room only with the panels on
// the right.
TEST_F (ItemPanelTest, TheButtonsFollowThePanelsWidthAndTheSidePanelsPlace)
{
    auto& p = panel();

    for (int position : { 0, 1 })
    {
        SCOPED_TRACE (position);
        setPosition (position);
        p.setSize (250, 30);
        p.layoutButtons();

        EXPECT_EQ (p.getNewClipButton().getBounds(), juce::Rectangle<int> (1, 1, 48, 28));
        EXPECT_EQ (p.getNewPluginButton().getBounds(), juce::Rectangle<int> (50, 0, 58, 30));
        EXPECT_EQ (p.getNewLFOButton().getBounds(), juce::Rectangle<int> (108, 0, 35, 30));

        // 244 - 147 = 97 left: 48 for tempo over marker, 49 for the rest.
        EXPECT_EQ (p.getTempoButton().getBounds(), juce::Rectangle<int> (147, 0, 48, 15));
        EXPECT_EQ (p.getMarkerButton().getBounds(), juce::Rectangle<int> (147, 15, 48, 15));

        const int rest = position == 1 ? 49 - 14 : 49;
        EXPECT_EQ (p.getPanelsButton().getWidth(), position == 1 ? 14 : 0);
        EXPECT_EQ (p.getInputsButton().getBounds(), juce::Rectangle<int> (195, 0, rest / 2, 15));
        EXPECT_EQ (p.getMixerButton().getBounds(), juce::Rectangle<int> (195 + rest / 2, 0, rest - rest / 2, 15));
        EXPECT_EQ (p.getControlsButton().getBounds(), juce::Rectangle<int> (195, 15, rest, 15));
    }
}

// Each toggle flips its part of the view and shows the new state; a second click flips it back.
TEST_F (ItemPanelTest, EachToggleFlipsItsPartOfTheViewAndShowsIt)
{
    auto& p = panel();
    auto& v = view();
    struct Case { const char* name; StandardButton& button; juce::CachedValue<bool>& value; };
    const Case cases[] = {
        { "inputs",   p.getInputsButton(),   v.inputsVisible },
        { "mixer",    p.getMixerButton(),    v.filtersVisible },
        { "controls", p.getControlsButton(), v.controlsVisible },
        { "tempo",    p.getTempoButton(),    v.tempoTrackVisible },
        { "panels",   p.getPanelsButton(),   v.sidePanelsShown },
    };

    setPosition (1);
    window->resized();
    update();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_FALSE (c.button.getBounds().isEmpty());
        const bool before = c.value.get();
        EXPECT_EQ (c.button.isHighlighted(), before);

        MouseDriver mouse (c.button, &services);
        mouse.click ({ 3.0f, 3.0f });
        update();
        EXPECT_EQ (c.value.get(), ! before);
        EXPECT_EQ (c.button.isHighlighted(), ! before);

        mouse.click ({ 3.0f, 3.0f });
        update();
        EXPECT_EQ (c.value.get(), before);
        EXPECT_EQ (c.button.isHighlighted(), before);
    }
}

// The marker button is on unless the marker mode is 2; a click goes to 2, and from 2 back to
// the mode before it.
TEST_F (ItemPanelTest, TheMarkerButtonIsOnUnlessModeTwoAndGoesBackToTheLastMode)
{
    auto& p = panel();
    auto& button = p.getMarkerButton();

    for (int mode : { 0, 1, 2 })
    {
        SCOPED_TRACE (mode);
        view().markerMode = mode;
        p.updateButtonStates();
        EXPECT_EQ (button.isHighlighted(), mode != 2);
    }

    view().setMarkerMode (1);
    MouseDriver mouse (button, &services);
    mouse.click ({ 3.0f, 3.0f });
    EXPECT_EQ (view().markerMode.get(), 2);
    EXPECT_FALSE (button.isHighlighted());

    mouse.click ({ 3.0f, 3.0f });
    EXPECT_EQ (view().markerMode.get(), 1);
    EXPECT_TRUE (button.isHighlighted());
}

//==============================================================================
// The new-plug-in button drags from a rounded distance of 3 (2 is a click); its drag shows the
// mixer area until the release when it was hidden, and leaves it alone when it was shown.
TEST_F (ItemPanelTest, TheNewPluginButtonDragsFromThreePixelsAndShowsTheMixerAreaMeanwhile)
{
    auto& button = panel().getNewPluginButton();
    MouseDriver mouse (button, &services);

    struct Case { juce::Point<float> to; bool drags; };
    const Case cases[] = { { { 12, 10 }, false }, { { 11, 11 }, false }, { { 13, 10 }, true }, { { 12, 12 }, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.to.toString());
        view().filtersVisible = false;
        mouse.down ({ 10, 10 });
        mouse.drag (c.to);
        EXPECT_EQ (button.hasStartedDrag(), c.drags);
        EXPECT_EQ (view().filtersVisible.get(), c.drags);
        mouse.up (c.to);
        EXPECT_FALSE (view().filtersVisible.get());
    }

    view().filtersVisible = true;
    mouse.down ({ 10, 10 });
    mouse.drag ({ 20, 10 });
    EXPECT_FALSE (button.hasShownMixerArea());
    mouse.up ({ 20, 10 });
    EXPECT_TRUE (view().filtersVisible.get());
}

// A plain click explains with a bubble; a right click, or one with shift, opens the window's
// plug-in selector and shows no bubble.
TEST_F (ItemPanelTest, TheNewPluginButtonExplainsOrOpensThePluginSelector)
{
    auto& button = panel().getNewPluginButton();
    const juce::String hint ("To create a new filter, drag this button onto a track's outputs or an audio clip. Right click to show the plugin selector");
    MouseDriver mouse (button, &services);

    mouse.click ({ 5, 5 });
    EXPECT_EQ (bubblesSaying (hint), 1);
    EXPECT_EQ (window->getPluginSelector(), nullptr);

    for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), juce::ModifierKeys (juce::ModifierKeys::shiftModifier) })
    {
        window->showPluginSelector (false);
        mouse.click ({ 5, 5 }, mods);
        ASSERT_NE (window->getPluginSelector(), nullptr);
        EXPECT_TRUE (window->getPluginSelector()->isVisible());
    }

    EXPECT_EQ (bubblesSaying (hint), 1);

    // Shown again right after it was hidden, it is not deleted by the hiding's clean-up (which
    // runs as a later message: a message posted now runs after it).
    bool later = false;
    juce::MessageManager::callAsync ([&later] { later = true; });
    EXPECT_TRUE (pumpUntil ([&later] { return later; }));
    ASSERT_NE (window->getPluginSelector(), nullptr);
    EXPECT_TRUE (window->getPluginSelector()->isVisible());
}

// Dropped on a track's output connector, the drag asks for the plug-in and inserts the chosen
// one there; a dismissed menu inserts nothing, and a target that only looks asks nothing.
TEST_F (ItemPanelTest, ANewPluginDropAsksForThePluginAndInsertsTheChosenOne)
{
    auto* a = collectAudioTracks (*edit)[0];
    auto* row = stack().findTrackComponentFor (a);
    ASSERT_NE (row, nullptr);
    auto* connector = row->getConnector (0);
    ASSERT_NE (connector, nullptr);

    const int eq = chooserMenuID ("4bandEq");
    ASSERT_GT (eq, 0);
    const auto countBefore = a->getPluginList().getFilters().size();

    juce::var description (new NewFilterGenerator::NewFilterDragSource());
    juce::DragAndDropTarget::SourceDetails details (description, &panel().getNewPluginButton(), { 5, 5 });
    ASSERT_TRUE (connector->isInterestedInDragSource (details));
    auto menus = [this]
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == "menu";

        return n;
    };
    const auto menusBefore = menus();
    connector->itemDragEnter (details);
    EXPECT_EQ (menus(), menusBefore);

    // The menu runs after the drop, on a later message.
    auto menuShown = [&] (int before) { return pumpUntil ([&] { return menus() > before; }); };

    services.addAnswer (0);
    connector->itemDropped (details);
    EXPECT_EQ (menus(), menusBefore);
    ASSERT_TRUE (menuShown (menusBefore));
    EXPECT_EQ (a->getPluginList().getFilters().size(), countBefore);

    services.addAnswer (eq);
    connector->itemDragEnter (details);
    connector->itemDropped (details);
    ASSERT_TRUE (menuShown (menusBefore + 1));
    ASSERT_EQ (a->getPluginList().getFilters().size(), countBefore + 1);
    EXPECT_EQ (a->getPluginList().getFilters()[0]->getPluginType(), "4bandEq");
}

//==============================================================================
// The filter-area handle stops at 0.95 past the right edge; a double click at 0.95 gives 0.4,
// at exactly 0.41 gives 0.95. The panel handle with the panels on the right, 100 pixels from
// the right of a 1000-pixel window, gives 0.15 (0.10 clamped); other places as their axis says.
TEST_F (ItemPanelTest, TheHandlesClampTheirProportionsAndDoubleClicksFlipThem)
{
    auto& filterHandle = window->getFilterAreaResizer();
    MouseDriver filterMouse (filterHandle, &services);
    filterMouse.dragFromTo ({ 1, 10 }, { 3000, 10 });
    EXPECT_FLOAT_EQ (window->getFilterAreaProportion(), 0.95f);

    filterHandle.mouseDoubleClick (filterMouse.makeEvent ({ 1, 10 }));
    EXPECT_FLOAT_EQ (window->getFilterAreaProportion(), 0.4f);
    window->setFilterAreaProportion (0.41f);
    filterHandle.mouseDoubleClick (filterMouse.makeEvent ({ 1, 10 }));
    EXPECT_FLOAT_EQ (window->getFilterAreaProportion(), 0.95f);

    filterMouse.dragFromTo ({ 1, 10 }, { -3000, 10 });
    EXPECT_FLOAT_EQ (window->getFilterAreaProportion(), 0.4f);

    struct Case { int position; juce::Point<int> to; float proportion; };
    const Case cases[] = {
        { 1, { 900, 300 }, 0.15f },     // (1000 - 900) / 1000 clamped
        { 1, { 700, 300 }, 0.30f },
        { 0, { 300, 300 }, 0.30f },
        { 0, { 900, 300 }, 0.40f },
        { 2, { 500, 120 }, 0.20f },     // 120 / 600
        { 7, { 500, 300 }, 0.0f },      // no such place: no area
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        setPosition (c.position);
        window->resized();
        auto& handle = window->getPanelAreaResizer();
        handle.setBounds (400, 100, 3, 3);      // the place the drag starts from, in any layout
        MouseDriver mouse (handle, &services);
        const auto local = (c.to - handle.getPosition()).toFloat();
        mouse.dragFromTo ({ 0, 0 }, local);
        EXPECT_NEAR (window->getSidePanelsProportion(), c.proportion, 1.0e-5);
    }

    setPosition (0);
    window->resized();
    auto& panelHandle = window->getPanelAreaResizer();
    MouseDriver panelMouse (panelHandle, &services);
    window->setSidePanelsProportion (0.16f);
    panelHandle.mouseDoubleClick (panelMouse.makeEvent ({ 1, 10 }));
    EXPECT_FLOAT_EQ (window->getSidePanelsProportion(), 0.4f);
    window->setSidePanelsProportion (0.17f);
    panelHandle.mouseDoubleClick (panelMouse.makeEvent ({ 1, 10 }));
    EXPECT_FLOAT_EQ (window->getSidePanelsProportion(), 0.15f);
}

//==============================================================================
// The snap box: "Snap resolution: " and the description in a callout whose tip points up at
// 0.15 of its width; nothing above the body elsewhere, nothing right of the text's width.
TEST_F (ItemPanelTest, TheSnapBoxDrawsItsTextInACalloutPointingUp)
{
    auto& box = window->getSnapResolutionBox();
    box.setSize (250, 36);
    const auto text = box.getText();
    EXPECT_TRUE (text.startsWith ("Snap resolution: ")) << text;
    EXPECT_GT (text.length(), juce::String ("Snap resolution: ").length());

    juce::Image image (juce::Image::ARGB, 250, 36, true);
    {
        juce::Graphics g (image);
        box.paint (g);
    }

    const auto tw = (int) std::ceil (juce::Font (14.0f).getStringWidthFloat (text) + 16.5f);
    ASSERT_LT (tw + 4, 250);
    EXPECT_GT (image.getPixelAt (37, 9).getAlpha(), 200);           // the tip
    EXPECT_EQ (image.getPixelAt (125, 6).getAlpha(), 0);            // above the body, away from the tip
    EXPECT_GT (image.getPixelAt (4, 20).getAlpha(), 200);           // the body
    EXPECT_EQ (image.getPixelAt (tw + 3, 24).getAlpha(), 0);        // right of the text
}

} // namespace fervaline_test
