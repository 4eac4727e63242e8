#include "EditWindowTestFixture.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/DesktopDragWindow.h"
#include "ui/edit/AutomationCurveEditor.h"
#include "ui/edit/AutomationButton.h"
#include "ui/edit/LFOComponent.h"
#include "ui/edit/NewFilterGenerator.h"
#include "ui/edit/StripWindowItemVisibilityPanel.h"
#include "ui/plugins/FilterComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFOList.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
// Every drag of the edit window that may go to other windows gives the keyboard focus back at
// its release: the new-plug-in button's, an LFO block's, a plug-in block's and the automation
// button's. Each is pressed in an edit window on the desktop and dragged onto the time bar.
class EditWindowDragFocusTest  : public EditWindowTest {};

TEST_F (EditWindowDragFocusTest, EachDragThatMayLeaveTheWindowGivesTheFocusBackAtTheRelease)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("a display for the drags' own windows");

    open ("<EDIT>" + track ("a", "<FILTER type=\"volume\"/><AUTOMATIONTRACK name=\"x\" mediaId=\"1234/x\" height=\"60\"/>",
                            "height=\"80\"") + "</EDIT>");
    auto* a = collectAudioTracks (*edit)[0];
    a->addNewLFO (0, nullptr);
    view().filtersVisible = true;
    update();
    auto* row = stack().findTrackComponentFor (a);
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getNumLFOComponents(), 1);
    ASSERT_GE (row->getNumFilterComponents(), 1);
    auto* curves = dynamic_cast<AutomationCurveEditor*> (row->getLane().getCurveEditor());
    ASSERT_NE (curves, nullptr);
    ASSERT_NE (curves->getAutomationButton(), nullptr);

    DesktopDragWindow w (*window);

    struct Case { const char* name; juce::Component* source; };
    const Case cases[] = { { "the new-plug-in button", &window->getItemPanel().getNewPluginButton() },
                           { "an LFO block",           row->getLFOComponent (0) },
                           { "a plug-in block",        row->getFilterComponent (0) },
                           { "the automation button",  curves->getAutomationButton() } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto press = w.centreOf (*c.source);
        ASSERT_TRUE (c.source->isShowing());
        ASSERT_EQ (w.getComponentAt (press), c.source) << "the press must reach the source itself";
        ASSERT_TRUE (w.focusField());
        ASSERT_TRUE (w.hasXFocus());

        const juce::Point<int> onTimeBar (300, DesktopDragWindow::fieldHeight + 10);
        w.dragFromTo (press, onTimeBar);
        ASSERT_TRUE (w.isDragAndDropActive());
        ASSERT_FALSE (w.hasXFocus()) << "control: the drag's window takes the focus";

        // The press may have moved the focus from the field to a part of the edit window: keys
        // go to this window again either way.
        w.release (onTimeBar);
        EXPECT_TRUE (w.hasXFocus());
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_TRUE (focused != nullptr && focused->getTopLevelComponent() == &w);
        ASSERT_TRUE (w.waitForTheDragToClear());
    }
}

} // namespace fervaline_test
