#pragma once

#include "fervaline_NodeRenderContext.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Renders a block in edit time for nodes that implement one section operation: splits the block
    where it wraps at the loop end and marks the parts' continuity, so that each section sees one
    unbroken edit range.

    Audio thread: allocates nothing; reads the play head's loop fields without its lock.
*/
struct EditWindowDriver
{
    /** Calls renderSection (context, editStart, editEnd) once, or twice for a block that wraps. */
    template <typename RenderSection>
    static void render (const NodeRenderContext& rc, RenderSection&& renderSection)
    {
        jassert (rc.playHead != nullptr);
        auto& playHead = *rc.playHead;
        auto w = playHead.streamTimeToEditWindow (rc.streamTime.getStart(), rc.streamTime.getEnd());

        if (w.isSplit)
        {
            auto parts = splitAtWrap (rc, w);
            renderSection (parts.first, w.first.getStart(), w.first.getEnd());
            renderSection (parts.second, w.second.getStart(), w.second.getEnd());
            return;
        }

        if (! playHead.isLooping() || playHead.isRollingInToLoop())
        {
            renderSection (rc, w.first.getStart(), w.first.getEnd());
            return;
        }

        auto copy = rc;
        copy.continuity = getLoopContinuity (rc.continuity, w.first, playHead.getLoopTimes());
        renderSection (copy, w.first.getStart(), w.first.getEnd());
    }

    /** The two contexts of a block that wraps: the first ends at the loop end, the second starts at
        the loop start and carries the first part's length as its MIDI offset. */
    static std::pair<NodeRenderContext, NodeRenderContext> splitAtWrap (const NodeRenderContext&,
                                                                        const EditWindowRanges&) noexcept;

    /** The continuity of an unsplit block while looping: startsAtLoopStart alone when it begins at
        the loop start, endsAtLoopEnd added when it ends at the loop end. */
    static int getLoopContinuity (int continuity, juce::Range<double> editRange,
                                  juce::Range<double> loopRange) noexcept;
};

} // namespace fervaline_engine
