#include "fervaline_OutputDevice.h"

namespace fervaline_engine
{

OutputDevice::OutputDevice (const juce::String& n)
    : name (n)
{
}

OutputDevice::~OutputDevice()
{
    masterReference.clear();
}

juce::String OutputDevice::getAlias() const
{
    return alias.isNotEmpty() ? alias : name;
}

void OutputDevice::setAlias (const juce::String& a)
{
    alias = a.substring (0, 20).trim();
}

} // namespace fervaline_engine
