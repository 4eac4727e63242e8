/*
 * Starts the program by handing FervalineApp to JUCE's application entry macro.
 */
#include "misc/FervalineApp.h"

START_JUCE_APPLICATION (FervalineApp)
