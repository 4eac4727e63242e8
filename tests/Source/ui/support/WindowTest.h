#pragma once

#include "fervaline_engine/model/fervaline_EditTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_test
{

//==============================================================================
/**
    The fixture of a window test: a scratch app-data folder, the engine's headless services
    installed (menus, boxes, choosers and bubbles are answered from their queues and recorded,
    the mouse-button state is the test's), and an Edit opened from XML written into the scratch
    folder (openEdit, from EditTest).

    Components are made offscreen, given bounds with setBounds, driven through their own
    handlers (MouseDriver, pressKey) and painted into images (paintToImage); see
    docs/design/windowtests.md. A test that keeps an Edit keeps it in `edit`, which goes before
    the services do.
*/
class WindowTest  : public EditServicesTest
{
protected:
    void TearDown() override
    {
        edit.reset();
        EditServicesTest::TearDown();
    }

    /** Opens the Edit of an <EDIT> text and keeps it in `edit`. */
    fervaline_engine::Edit& openEditFromXml (const juce::String& editXml, int project = projectNumber)
    {
        edit = openEdit (editXml, project, editFlags);
        return *edit;
    }

    std::unique_ptr<fervaline_engine::Edit> edit;

    /** The flags the Edits of openEditFromXml are made with (0 for one that plays). */
    int editFlags = fervaline_engine::Edit::noPlayback;
};

} // namespace fervaline_test
