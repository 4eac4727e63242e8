/*
 * A layer that clicks pass through, except where a child component lies.
 */
#include "MidiLearnTransport.h"

MidiLearnTransport::MidiLearnTransport (fervaline_engine::TransportControl& t)  : transport (t)
{
    setInterceptsMouseClicks (false, true);
}

MidiLearnTransport::~MidiLearnTransport() = default;
