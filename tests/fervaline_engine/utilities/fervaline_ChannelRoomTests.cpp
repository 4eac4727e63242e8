#include <gtest/gtest.h>
#include "fervaline_engine/utilities/fervaline_ChannelRoom.h"

namespace fervaline_test
{

TEST (ChannelRoom, ChannelsChangeWithinTheRoomKeepingContent)
{
    fervaline_engine::ChannelRoom room;
    room.prepare (4, 64);

    juce::AudioBuffer<float> outside (2, 100);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (outside.getWritePointer (c), (float) c + 1.0f, 100);

    auto& view = room.referTo (outside, 10, 64);
    ASSERT_EQ (&view, &room.getBuffer());
    EXPECT_EQ (view.getNumChannels(), 2);
    EXPECT_EQ (room.getAvailableChannels(), 4);

    // Shrink, then grow past the caller's channels: kept channels keep their samples (they are
    // the caller's memory), channels coming into use start silent.
    view.setSample (0, 0, 5.0f);
    EXPECT_TRUE (fervaline_engine::ChannelRoom::setNumChannels (view, &room, 1));
    EXPECT_TRUE (fervaline_engine::ChannelRoom::setNumChannels (view, &room, 4));
    EXPECT_EQ (view.getNumChannels(), 4);
    EXPECT_EQ (outside.getSample (0, 10), 5.0f);
    EXPECT_EQ (view.getSample (1, 3), 0.0f);
    EXPECT_EQ (view.getMagnitude (2, 0, 64), 0.0f);
    EXPECT_FALSE (fervaline_engine::ChannelRoom::setNumChannels (view, &room, 5));

    // A range longer than the room's storage gets no room beyond the caller's channels.
    room.referTo (outside, 0, 100);
    EXPECT_EQ (room.getAvailableChannels(), 2);
    EXPECT_FALSE (fervaline_engine::ChannelRoom::setNumChannels (room.getBuffer(), &room, 3));

    // Another buffer than the room's view is never grown.
    juce::AudioBuffer<float> other (1, 8);
    EXPECT_FALSE (fervaline_engine::ChannelRoom::setNumChannels (other, &room, 2));
}

} // namespace fervaline_test
