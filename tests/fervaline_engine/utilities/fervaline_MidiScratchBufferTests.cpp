#include <gtest/gtest.h>

#include "fervaline_engine/utilities/fervaline_MidiScratchBuffer.h"

using namespace fervaline_engine;

TEST (MidiScratchBuffer, NestedBorrowsGetTheirOwnEmptyReservedLists)
{
    {
        MidiScratchBuffer first;
        EXPECT_TRUE (first.messages.isEmpty());
        first.messages.add (juce::MidiMessage::noteOn (1, 60, 0.5f));

        {
            // A node rendering inside another borrows while the outer list is in use.
            MidiScratchBuffer nested;
            EXPECT_NE (&nested.messages, &first.messages);
            EXPECT_TRUE (nested.messages.isEmpty());
        }

        EXPECT_EQ (first.messages.size(), 1);
    }

    // The next borrow reuses a returned list: emptied, with room for a busy block reserved.
    MidiScratchBuffer again;
    EXPECT_TRUE (again.messages.isEmpty());
    again.messages.add (juce::MidiMessage::noteOff (1, 60));
    auto* storage = again.messages.begin();

    for (int i = 1; i < AudioScratchBuffer::BufferList::defaultNumMidiMessages; ++i)
        again.messages.add (juce::MidiMessage::noteOff (1, 60));

    EXPECT_EQ (again.messages.begin(), storage);
}
