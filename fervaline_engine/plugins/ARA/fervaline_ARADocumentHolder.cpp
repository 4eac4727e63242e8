#include "fervaline_ARADocumentHolder.h"

namespace fervaline_engine
{

ARADocumentHolder::ARADocumentHolder (Edit& e, const juce::ValueTree& v)
    : edit (e), state (v)
{
    juce::ignoreUnused (edit);
}

ARADocumentHolder::~ARADocumentHolder() = default;

} // namespace fervaline_engine
