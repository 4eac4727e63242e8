#pragma once

namespace fervaline
{

/** The state of an Equaliser or Crossover band: removed (not there for the user), on, or off
    (kept and drawn, not applied). Only a band that is on is processed. */
enum BandState { bandRemoved = 0, bandOn = 1, bandOff = 2 };

} // namespace fervaline
