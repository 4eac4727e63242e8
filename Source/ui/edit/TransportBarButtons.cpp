/*
 * Lays both rows on a grid of six units, the abort buttons overlapping the lower row's first four.
 */
#include "TransportBarButtons.h"

void TransportBarButtons::resized()
{
    auto area = getLocalBounds();
    // A width of 280 gives 46, leaving 4 pixels spare.
    const auto u = getWidth() / 6;
    auto upper = area.removeFromTop (getHeight() / 2);
    auto lower = area;

    read->setBounds (upper.removeFromLeft (u));
    write->setBounds (upper.removeFromLeft (u));
    play->setBounds (upper.removeFromLeft (2 * u));
    record->setBounds (upper.removeFromLeft (2 * u));

    // Placed first, because removeFromLeft below shrinks lower.
    abort->setBounds (lower.getX(), lower.getY(), 2 * u, lower.getHeight());
    abortAndRestart->setBounds (lower.getX() + 2 * u, lower.getY(), 2 * u, lower.getHeight());

    panic->setBounds (lower.removeFromLeft (u));
    rewind->setBounds (lower.removeFromLeft (u));
    back->setBounds (lower.removeFromLeft (2 * u));
    forward->setBounds (lower.removeFromLeft (2 * u));
}
