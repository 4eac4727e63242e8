/*
 * Offers drags to a control and checks which are accepted, when the highlight flag is set and what
 * the drag's source is told. A drop first notifies the source, then asks the control for a
 * parameter, and links the two only if it gets one. The source logs these calls in order, and the
 * log is read right after the drop because everything happens inside itemDropped().
 */
#include "../../../fervaline_engine/model/fervaline_EditTestSupport.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "ui/automation/AutomationDragDropTarget.h"

using namespace fervaline_engine;

namespace
{
    /** A control offering one parameter (or none) to drops. */
    struct Control  : public juce::Component,
                      public AutomationDragDropTarget
    {
        bool hasAnAutomatableParameter() override       { return parameter != nullptr; }
        AutomatableParameter::Ptr chooseDropParameter() override   { return parameter; }

        AutomatableParameter::Ptr parameter;
    };

    /** Remembers what the target told it, in order. */
    struct Source  : public juce::Component,
                     public ParameterisableDragDropSource
    {
        void draggedOntoTarget() override  { calls.add ("before"); }
        void setParameter (AutomatableParameter& p) override   { calls.add ("linked " + p.paramID); }

        juce::StringArray calls;
    };
}

class AutomationDragDropTargetTest  : public fervaline_test::EditTest {};

TEST_F (AutomationDragDropTargetTest, OnlyParameterDragsAreTakenAndLinkTheSourceToTheChosenParameter)
{
    auto edit = openMissing (0);
    Control control;
    Source source;
    using Details = juce::DragAndDropTarget::SourceDetails;

    EXPECT_TRUE (control.isInterestedInDragSource (Details ("automatableParamDrag", &source, {})));
    // The description must match as a whole: one extra character at the end is enough for the drag
    // to be refused.
    EXPECT_FALSE (control.isInterestedInDragSource (Details ("automatableParamDrag2", &source, {})));
    EXPECT_FALSE (control.isInterestedInDragSource (Details ("clip", &source, {})));

    // Without a parameter: no highlight, and the source hears only the first call.
    Details drop ("automatableParamDrag", &source, {});
    control.itemDragEnter (drop);
    EXPECT_FALSE (control.isAutoParamCurrentlyOver);
    control.itemDropped (drop);
    EXPECT_EQ (source.calls.joinIntoString (","), "before");

    source.calls.clear();
    control.parameter = edit->getMasterVolumeFilter()->getPanParameter();
    control.itemDragEnter (drop);
    EXPECT_TRUE (control.isAutoParamCurrentlyOver);
    control.itemDropped (drop);
    // The drop itself clears the highlight; no separate exit call is made here.
    EXPECT_FALSE (control.isAutoParamCurrentlyOver);
    // The logged name is the parameter's ID, "master pan", which shows that the source received
    // the very parameter the control offered.
    EXPECT_EQ (source.calls.joinIntoString (","), "before,linked master pan");

    // A component that is no parameter source is ignored.
    juce::Component other;
    control.itemDropped (Details ("automatableParamDrag", &other, {}));
    // The count is still the two calls from the previous drop, although the control has a
    // parameter to offer this time.
    EXPECT_EQ (source.calls.size(), 2);
    control.parameter = nullptr;
}
