#pragma once

#include "ui/FramedComponent.h"
#include "ui/meters/LevelMeterComponent.h"
#include "ui/plugins/FilterComponent.h"

namespace fervaline_engine { class LevelMeterFilter; }

//==============================================================================
/**
    The block of a level-meter plug-in: the plug-in's meter, in a frame, stands in the middle of
    the text area; the frame is at most 24 pixels wide and always an odd number of pixels, so
    that its middle line falls on a pixel. The block's menu starts with the meter's items.
    Presses go to the block.

    Message thread only.
*/
class LevelMeterFilterComp  : public FilterComponent
{
public:
    LevelMeterFilterComp (fervaline_engine::LevelMeterFilter&, fervaline_engine::SelectionManager&);
    ~LevelMeterFilterComp() override;

    /** The frame's width in a text area this wide: min (width - 2, 24) with its lowest bit set. */
    static int meterWidthFor (int textAreaWidth);

    LevelMeterComponent& getMeter() noexcept        { return meter; }
    FramedComponent& getFrame() noexcept            { return frame; }

    void resized() override;
    void lookAndFeelChanged() override;
    void objectChanged() override;
    void showContextMenu (juce::PopupMenu&) override;
    void performMenuItem (int itemID) override;

private:
    FramedComponent frame;
    LevelMeterComponent meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterFilterComp)
};
