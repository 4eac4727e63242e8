/*
 * Checks how MidiLearnControl labels controller mappings, lays out their boxes and removes one on
 * a click. The label and layout tests call static functions with plain values and open no Edit.
 * The click test opens one, maps its master volume and finds the mapping again through the same
 * box geometry. The last test goes through MidiLearnOverlay, whose single assignment has to arrive
 * as the action of its learn control.
 */
#include "support/WindowTest.h"
#include "ui/MidiLearnControl.h"
#include "ui/MidiLearnOverlay.h"

#include <fervaline_engine/model/automation/fervaline_ParameterControlMappings.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>

using namespace fervaline_engine;

class MidiLearnControlTest  : public fervaline_test::WindowTest {};

TEST_F (MidiLearnControlTest, MappingsAreLabelledByChannelAndNoteControllerOrPressure)
{
    // A note or controller of -1 stands for none; with neither set, the label is the same CP that
    // 0x40000 gives.
    struct Case { int channel, note, controller; const char* label; };
    const Case cases[] =
    {
        { 1, -1, 7,                  "1/7" },
        { 1, -1, 0x87,               "1/7" },          // the low seven bits of a plain controller
        // As the controller parser numbers them: 0x20000 + NRPN, 0x30000 + RPN.
        { 1, -1, 0x30005,            "1/RPN #5" },
        { 1, -1, 0x20000 + 258,      "1/NRPN #258" },
        { 1, -1, 0x40000,            "1/CP" },
        { 1, -1, -1,                 "1/CP" },
        { 2, 60, -1,                 "2/C4" },
        { 2, 61, 7,                  "2/C#4" },        // a note wins over a controller
    };

    for (auto& c : cases)
    {
        MidiLearnControl::Mapping m;
        m.channel = c.channel;
        m.note = c.note;
        m.controller = c.controller;
        EXPECT_EQ (MidiLearnControl::getMappingLabel (m), c.label) << c.label;
    }
}

TEST_F (MidiLearnControlTest, BoxesRunRightToLeftAndWrapInsideTheArea)
{
    const juce::Rectangle<int> area (10, 20, 100, 90);
    // Boxes are 34 by 18 and are placed from the area's right edge at x = 110, so the first starts
    // at 110 - 34 = 76 and the second at 42.
    const auto boxes = MidiLearnControl::getBoxes (area, 9);
    ASSERT_EQ (boxes.size(), 9);

    // Two to a row (a third would start left of the area), five rows.
    EXPECT_EQ (boxes[0], juce::Rectangle<int> (76, 20, 34, 18));
    EXPECT_EQ (boxes[1], juce::Rectangle<int> (42, 20, 34, 18));
    EXPECT_EQ (boxes[2], juce::Rectangle<int> (76, 38, 34, 18));
    // Index 8 is the first box of row 4: y = 20 + 4 * 18 = 92, and its bottom edge, 110, just
    // meets the area's.
    EXPECT_EQ (boxes[8], juce::Rectangle<int> (76, 92, 34, 18));

    EXPECT_EQ (MidiLearnControl::getBoxes ({ 0, 0, 30, 90 }, 3).size(), 0) << "no room for a box";
}

TEST_F (MidiLearnControlTest, AClickOnAParametersBoxRemovesItsMappingOnce)
{
    openEditFromXml ("<EDIT/>");
    auto* volume = edit->getMasterVolumeFilter()->getVolumeParameter();
    ASSERT_NE (volume, nullptr);
    auto& mappings = edit->getParameterControlMappings();
    // The controller number comes first, then the channel, which gives the label "1/7" below.
    mappings.addMapping (7, 1, *volume);
    ASSERT_EQ (mappings.getNumMappings(), 1);

    MidiLearnControl control;
    control.setParameter (volume);
    // The single box covers x 66 to 100 and y 0 to 18 here, so (80, 10) hits it and (10, 10)
    // misses.
    const juce::Rectangle<int> area (0, 0, 100, 40);
    const auto all = control.getAllMappings();
    ASSERT_EQ (all.size(), 1);
    EXPECT_EQ (MidiLearnControl::getMappingLabel (all[0]), "1/7");

    // Between the boxes nothing goes.
    EXPECT_FALSE (control.pointContainsAssignment (area, 10, 10));
    EXPECT_FALSE (control.removeAssignmentAtPoint (area, 10, 10));
    EXPECT_EQ (mappings.getNumMappings(), 1);

    EXPECT_TRUE (control.pointContainsAssignment (area, 80, 10));
    EXPECT_TRUE (control.removeAssignmentAtPoint (area, 80, 10));
    EXPECT_EQ (mappings.getNumMappings(), 0);

    // The box stays (the parameter's target), but there is nothing left to remove.
    EXPECT_FALSE (control.removeAssignmentAtPoint (area, 80, 10));

    control.setAction (1100);
    EXPECT_TRUE (control.getAllMappings().isEmpty()) << "an action takes the place of the parameter";
}

TEST_F (MidiLearnControlTest, AControlsSingleAssignmentIsTheActionItsMappingsAreListedFor)
{
    struct Overlay  : MidiLearnOverlay {} overlay;
    // Before any assignment the action is -1, so the check after setSingleAssignment cannot pass
    // on the initial value.
    EXPECT_EQ (overlay.getLearnControl().getAction(), -1);

    overlay.setSingleAssignment (fervaline_engine::CustomControlSurface::play);
    EXPECT_EQ (overlay.getLearnControl().getAction(), (int) fervaline_engine::CustomControlSurface::play);
}
