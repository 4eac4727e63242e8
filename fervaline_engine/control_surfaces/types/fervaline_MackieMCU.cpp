#include "fervaline_MackieMCU.h"
#include "fervaline_MackieXT.h"
#include "../fervaline_ExternalController.h"

namespace fervaline_engine
{

MackieMCU::MackieMCU (ExternalControllerManager& m)  : QuietControlSurface (m)
{
    deviceDescription = "Mackie Control Universal";
    needsMidiInput = true;
    needsMidiBackChannel = true;
    trackNameWidth = 6;
    parameterLabelWidth = 6;
    markerLabelWidth = 6;
    auxLabelWidth = 6;
    startsOnAuxBankZero = true;
    updateBankSizes();
}

MackieMCU::~MackieMCU()
{
    // Extenders may outlive the MCU when the user deletes it first.
    for (auto* x : extenders)
        x->mcuDeleted();
}

ExternalControllerManager::MackieTypes MackieMCU::createTypes (ExternalControllerManager& manager)
{
    ExternalControllerManager::MackieTypes types;
    types.createMcu = [&manager] { return std::make_unique<MackieMCU> (manager); };

    types.createExtender = [&manager] (int index)
    {
        // The extenders are made after the MCU, which is the first controller.
        MackieMCU* mcu = nullptr;

        if (auto* first = manager.getControllers().getFirst())
            mcu = dynamic_cast<MackieMCU*> (first->getSurface());

        return std::make_unique<MackieXT> (manager, mcu, index);
    };

    types.isMcu = [] (const ControlSurface& s)         { return dynamic_cast<const MackieMCU*> (&s) != nullptr; };
    types.isExtender = [] (const ControlSurface& s)    { return dynamic_cast<const MackieXT*> (&s) != nullptr; };

    types.setChainPosition = [] (ControlSurface& s, int position)
    {
        if (auto* mcu = dynamic_cast<MackieMCU*> (&s))
            mcu->setUnitIndex (position);
        else if (auto* xt = dynamic_cast<MackieXT*> (&s))
            xt->setUnitIndex (position);
    };

    return types;
}

//==============================================================================
void MackieMCU::addExtender (MackieXT* x)
{
    extenders.addIfNotAlreadyThere (x);
    updateBankSizes();
}

void MackieMCU::removeExtender (MackieXT* x)
{
    extenders.removeFirstMatchingValue (x);
    updateBankSizes();
}

void MackieMCU::updateBankSizes()
{
    const int channels = 8 * (extenders.size() + 1);
    numFaderChannels = channels;
    numParameterControls = channels;
    numMarkerSlots = channels;
}

void MackieMCU::handleMessageFromUnit (int, const juce::MidiMessage&)
{
    // The protocol is not spoken yet: every message is dropped.
}

} // namespace fervaline_engine
