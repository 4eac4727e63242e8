#pragma once

#include "VerticalComponent.h"

namespace fervaline_engine
{
    class Edit;
    class EditViewState;
}

class TimeWindow;

//==============================================================================
/**
    One of the two mark lines (mark-in, mark-out) of the edit window, with a flag at the top that
    can be dragged sideways to move its mark point. The view's two marks may lie in either order;
    whichever is earlier is drawn as the start of the marked region (flag pointing right, "I"),
    the other as its end (flag pointing left, "O"), whatever the component's own type.

    Made once by the edit window with the view state, its type (1 mark-in, 2 mark-out) and the
    time bar, whose mapping converts mouse x to time. Message thread only.
*/
class MarkInOutComponent  : public VerticalComponent,
                            public juce::TooltipClient
{
public:
    enum MarkType
    {
        markInType  = 1,
        markOutType = 2
    };

    MarkInOutComponent (fervaline_engine::EditViewState&, int markType, TimeWindow&);
    ~MarkInOutComponent() override;

    static constexpr int width = 12;
    static constexpr int flagHeight = 10;

    /** Places the component: the earlier mark reaches 10 pixels right of its line, the later one
        10 pixels left. Repaints only when the order changed or the line moved over 0.1 pixel. */
    void setPosition (float x, int top, int height) override;

    /** True while this component's mark is the earlier of the two (ties go to mark-in). */
    bool isEarlier() const noexcept                 { return isEarlierMark; }

    /** The flag's outline: pointing right for the earlier mark, left for the later. */
    juce::Path getFlagPath() const;

    /** "I" or "O". */
    juce::String getLetter() const                  { return isEarlierMark ? "I" : "O"; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    juce::String getTooltip() override;

private:
    //==============================================================================
    fervaline_engine::EditViewState& editViewState;
    TimeWindow& timeWindow;
    fervaline_engine::Edit& edit;
    float lastX = -1.0e9f;
    int markType;
    double dragOffset = 0.0;
    bool isEarlierMark = true;

    bool computeIsEarlier() const;
    double getMarkTime() const;
    bool isOverTransparentItem (int x, int y);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkInOutComponent)
};
