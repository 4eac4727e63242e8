#include "../support/WindowTest.h"
#include "ui/mainwindow/ClipboardContentsComponentHolder.h"
#include "ui/edit/sidebar/ClipboardContentsComponent.h"
#include "ui/propertypanels/GenericPropertyComp.h"

#include <fervaline_engine/selection/fervaline_Clipboard.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    class ClipboardContentsComponentHolderTest  : public fervaline_test::WindowTest
    {
    protected:
        void TearDown() override
        {
            Clipboard::getInstance()->clear();
            WindowTest::TearDown();
        }

        static void copyClipSet (int numClips)
        {
            juce::XmlElement set ("CLIPSET");

            for (int i = 0; i < numClips; ++i)
                set.createNewChildElement ("AUDIOCLIP")->setAttribute ("name", "clip " + juce::String (i));

            Clipboard::getInstance()->addEntry (set);
        }
    };
}

TEST_F (ClipboardContentsComponentHolderTest, TheHeadingCountsItemsInTheSingularForOne)
{
    struct Case { int items; const char* heading; };

    for (auto c : { Case { 0, "Clipboard (0 Items)" }, Case { 1, "Clipboard (1 Item)" }, Case { 2, "Clipboard (2 Items)" } })
        EXPECT_EQ (ClipboardContentsComponentHolder::getHeading (c.items), juce::String (c.heading));
}

TEST_F (ClipboardContentsComponentHolderTest, TheListFollowsTheClipboardAndFillsTheHolderBelowTheHeading)
{
    Clipboard::getInstance()->clear();
    ClipboardContentsComponentHolder holder;
    holder.setBounds (0, 0, 200, 150);
    EXPECT_EQ (holder.getContents().getBounds(), juce::Rectangle<int> (3, 25, 194, 122));

    auto rows = [&] { return static_cast<juce::ListBox&> (holder.getContents()).getModel()->getNumRows(); };
    EXPECT_EQ (rows(), 0);

    // A clip set counts its clips; any other entry counts one.
    copyClipSet (3);
    Clipboard::getInstance()->addEntry (juce::XmlElement ("MIDINOTES"));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (rows(), 4);
}

TEST_F (ClipboardContentsComponentHolderTest, AGenericRowOwnsAndPlacesItsComponentAndMayHoldNone)
{
    auto* inner = new juce::Component();
    juce::Component::SafePointer<juce::Component> watch (inner);

    {
        PropertyComp::Ptr row (new GenericPropertyComp ({}, inner));
        row->setBounds (0, 0, 100, 40);
        EXPECT_EQ (inner->getBounds(), juce::Rectangle<int> (6, 6, 88, 28));
        EXPECT_EQ (inner->getParentComponent(), row.get());
        EXPECT_TRUE (row->getName().isEmpty());

        PropertyComp::Ptr empty (new GenericPropertyComp ({}, nullptr));
        empty->setBounds (0, 0, 100, 40);
        EXPECT_EQ (empty->getNumChildComponents(), 0);
    }

    EXPECT_EQ (watch.getComponent(), nullptr) << "the row deletes its component";
}
