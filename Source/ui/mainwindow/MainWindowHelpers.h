#pragma once

//==============================================================================
/** After a change of fonts, language or detail level: the look-and-feels read their fonts and
    colours again, and every window on the desktop, the last first, is repainted whole and told
    that its look changed. Message thread. */
void refreshUserInterface();
