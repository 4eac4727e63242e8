#pragma once

namespace fervaline_engine { class RackFilterType; }

namespace RackEditorClasses
{

/** Asks for a new name of input pin (input true) or output pin `pin`, offering its present one
    (empty for a pin the rack does not have, whose rename then changes nothing). OK stores the
    trimmed text, "Unnamed" for one of blanks only, with the Edit's undo; Cancel changes nothing. */
void showRenameChannelDialog (fervaline_engine::RackFilterType&, bool input, int pin);

/** Asks for the name of a new input (or output) pin and appends it; OK with blanks only names it
    "Unnamed". A rack that already has 64 pins of that kind gets none. */
void showCreateChannelDialog (fervaline_engine::RackFilterType&, bool input);

/** Removes the input (or output) pin with its connections, renumbering those to later pins. */
void removeRackPin (bool input, fervaline_engine::RackFilterType&, int pin);

} // namespace RackEditorClasses
