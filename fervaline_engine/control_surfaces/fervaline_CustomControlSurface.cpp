#include "fervaline_CustomControlSurface.h"
#include "fervaline_ExternalController.h"

namespace fervaline_engine
{

CustomControlSurface::CustomControlSurface (ExternalControllerManager& m, const juce::XmlElement& xml)
    : ControlSurface (m)
{
    setBaseConfiguration();
    deviceDescription = xml.getStringAttribute ("name");
    loadFromXml (xml);
}

CustomControlSurface::CustomControlSurface (ExternalControllerManager& m, const juce::String& name)
    : ControlSurface (m)
{
    setBaseConfiguration();
    deviceDescription = name;
}

CustomControlSurface::~CustomControlSurface() = default;

void CustomControlSurface::setBaseConfiguration()
{
    needsMidiInput = true;
    needsMidiBackChannel = false;
    wantsMidiClock = false;
    acceptsMidiLearn = true;
    numFaderChannels = 8;
    numParameterControls = 18;
}

//==============================================================================
CustomControlSurface::MessageKey CustomControlSurface::getMessageKey (const juce::MidiMessage& m)
{
    auto* data = m.getRawData();
    auto size = m.getRawDataSize();

    if (size <= 0)
        return {};

    MessageKey k;
    k.key = 0x10000 + (size > 1 ? (int) data[1] : 0);
    k.channel = data[0] >= 0xf0 ? 0 : (data[0] & 0x0f) + 1;
    k.value = size > 2 ? (int) data[2] : 0;
    return k;
}

//==============================================================================
void CustomControlSurface::loadFromXml (const juce::XmlElement& xml)
{
    auto first = xml.getStringAttribute ("eatsMidi")[0];
    eatsMidi = first != 0 && juce::String ("1TtYy").containsChar (first);
    numFaderChannels = xml.getIntAttribute ("channels", 8);
    numParameterControls = xml.getIntAttribute ("parameters", 18);

    for (auto* row : xml.getChildIterator())
    {
        if (! row->getTagName().equalsIgnoreCase ("MAPPING"))
            continue;

        Mapping m;
        m.id = row->getIntAttribute ("id", 0);
        m.channel = row->getIntAttribute ("channel", 0);
        m.function = row->getIntAttribute ("function", 0);
        m.note = row->getIntAttribute ("note", -1);
        addMapping (m);
    }
}

void CustomControlSurface::addMapping (const Mapping& m)
{
    mappings.add (new Mapping (m));
}

void CustomControlSurface::removeMapping (int index)
{
    mappings.remove (index);
}

bool CustomControlSurface::removeMapping (int targetId, int id, int note, int channel)
{
    for (int i = mappings.size(); --i >= 0;)
    {
        auto& m = *mappings.getUnchecked (i);

        if (m.function == targetId && m.id == id && m.note == note && m.channel == channel)
        {
            mappings.remove (i);
            return true;
        }
    }

    return false;
}

void CustomControlSurface::addMappingsForAction (int targetId, juce::Array<MappingRecord>& records) const
{
    if (controller == nullptr)
        return;

    for (int i = mappings.size(); --i >= 0;)
    {
        auto& m = *mappings.getUnchecked (i);

        if (m.function == targetId)
            records.add ({ targetId, m.id, m.note, m.channel, controller->getSelectionColour(), controller->getName() });
    }
}

//==============================================================================
juce::String CustomControlSurface::getNameForActionID (ActionID action)
{
    switch (action)
    {
        case play:                      return "Play";
        case record:                    return "Record";
        case home:                      return "Home";
        case rewind:                    return "Rewind";
        case fastForward:               return "Fast Forward";
        case masterVolume:              return "Master volume";
        case masterPan:                 return "Master pan";
        case automationRead:            return "Automation Read";
        case abort:                     return "Abort";
        case abortAndRestart:           return "Abort & Restart";
        case automationRecord:          return "Automation Record";
        case toggleBeatsSecondsMode:    return "Toggle beats/seconds mode";
        case toggleLoop:                return "Toggle loop";
        case togglePunch:               return "Toggle punch";
        case toggleClick:               return "Toggle click";
        case toggleSnap:                return "Toggle snap";
        case toggleSlave:               return "Toggle slave";
        case toggleScroll:              return "Toggle scroll";
        case none:
        default:                        return {};
    }
}

} // namespace fervaline_engine
