/*
 * Checks that getFirstSelectedMackieXT looks at the head of the selection and nowhere else, giving
 * null for another surface, a null entry or an empty list.
 */
#include "ui/propertypanels/SelectedObjects.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieMCU.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieXT.h>

#include <gtest/gtest.h>

namespace fervaline_test
{

using namespace fervaline_engine;

TEST (SelectedSurfacesTest, AnExtenderIsFoundOnlyAsTheFirstSelectedSurface)
{
    auto& manager = *ExternalControllerManager::getInstance();

    {
        MackieMCU mcu (manager);
        MackieXT first (manager, &mcu, 0), second (manager, &mcu, 1);
        // Eight faders on the MCU and eight on each of its two extenders make 24.
        EXPECT_EQ (mcu.numFaderChannels, 24);

        struct Case { const char* what; SelectableList selection; MackieXT* found; };
        const Case cases[] = {
            { "an extender first",          { &second, &first, &mcu }, &second },
            { "the MCU first",              { &mcu, &first },          nullptr },
            { "nothing selected",           {},                        nullptr },
            { "a null entry first",         { nullptr, &first },       nullptr },
        };

        for (auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            EXPECT_EQ (getFirstSelectedMackieXT (c.selection), c.found);
        }
    }

    // The surfaces were built on the manager, so the block above ends their lives before it is
    // deleted.
    ExternalControllerManager::deleteInstance();
}

} // namespace fervaline_test
