// Sets the crash-guard note and then dies without any clean-up, as a crash inside the guarded
// call would: dead_mans_pedal_crash <note>. FERVALINE_APPDATA names the folder, as in the tests.
#include <fervaline_engine/utilities/fervaline_DeadMansPedal.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 1;

    fervaline_engine::setDeadMansPedalMessage (juce::String::fromUTF8 (argv[1]));
    std::_Exit (3);
}
