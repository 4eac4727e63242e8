#include "support/fervaline_TestSupport.h"
#include "ui/mainwindow/MainWindowHelpers.h"
#include "ui/mainwindow/TabWithMenu.h"

#include <gtest/gtest.h>

TEST (MainWindowHelpers, FindingATreeChildSearchesEachChildsWholeSubtreeBeforeTheNextChild)
{
    // The match deep inside the first child comes before the second child's own match.
    auto tree = loadXmlDocument ("<ROOT>"
                                 "  <A><B><C id='x' which='deep in the first'/></B></A>"
                                 "  <D id='x' which='the second child'/>"
                                 "</ROOT>");
    ASSERT_TRUE (tree.isValid());

    auto found = findTreeChildWithProperty (tree, "id", "x");
    EXPECT_EQ (found["which"].toString(), "deep in the first");

    // A child is tested before its own children.
    auto nested = loadXmlDocument ("<ROOT><A id='x' which='parent'><B id='x' which='child'/></A></ROOT>");
    EXPECT_EQ (findTreeChildWithProperty (nested, "id", "x")["which"].toString(), "parent");

    // The root itself is not a descendant; no match gives an invalid tree.
    auto rootOnly = loadXmlDocument ("<ROOT id='x'/>");
    EXPECT_FALSE (findTreeChildWithProperty (rootOnly, "id", "x").isValid());
    EXPECT_FALSE (findTreeChildWithProperty (tree, "id", "y").isValid());
}

TEST (MainWindowHelpers, ANameIsSetOnlyWhenMissingAndBadXmlGivesNoTree)
{
    juce::ValueTree unnamed ("MACRO"), named ("MACRO");
    named.setProperty ("name", "kept", nullptr);

    setNameIfMissing (unnamed, "new");
    setNameIfMissing (named, "new");
    EXPECT_EQ (unnamed["name"].toString(), "new");
    EXPECT_EQ (named["name"].toString(), "kept");

    EXPECT_FALSE (loadXmlDocument ("not xml at all").isValid());
    EXPECT_FALSE (loadXmlDocument ("").isValid());
}

// A new-clip drag carries its items; any other description carries none.
TEST (MainWindowHelpers, ANewClipDragCarriesACopyOfItsItemsAndOtherDragsNone)
{
    using fervaline_engine::ProjectItemID;
    juce::Array<ProjectItemID> items { ProjectItemID ("12_3"), ProjectItemID ("12_4") };
    auto description = TabWithMenu::makeNewClipDragDescription (items);
    items.clear();

    juce::Component source;
    auto* carried = TabWithMenu::getNewClipDragSource ({ description, &source, {} });
    ASSERT_NE (carried, nullptr);
    EXPECT_EQ (carried->size(), 2);
    EXPECT_EQ ((*carried)[1], ProjectItemID ("12_4"));

    for (auto other : { juce::var ("__mediaclipdrag"), juce::var (3), juce::var (new juce::DynamicObject()) })
        EXPECT_EQ (TabWithMenu::getNewClipDragSource ({ other, &source, {} }), nullptr) << other.toString();
}
