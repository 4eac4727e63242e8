#include "DevicesListBox.h"
#include "SettingsPanelComponent.h"
#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_MidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_VirtualMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>

using fervaline_engine::DeviceManager;

namespace
{
    /** Font heights grow by a fifth while the user's (Unicode) typeface stands in for the built-in one. */
    float scaledFontHeight (float height)
    {
        if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
            if (instances->getCurrentTypeface() != nullptr && ! instances->isUsingBuiltInTypeface())
                return height * 1.2f;

        return height;
    }

    /** Every output (or input) device, wave ones first: the order the searches walk backwards. */
    template <typename DeviceType, typename WaveGetter, typename MidiGetter>
    juce::Array<DeviceType*> getDevicesInOrder (int numWave, WaveGetter wave, int numMidi, MidiGetter midi)
    {
        juce::Array<DeviceType*> devices;

        for (int i = 0; i < numWave; ++i)
            devices.add (wave (i));

        for (int i = 0; i < numMidi; ++i)
            devices.add (midi (i));

        return devices;
    }

    juce::Array<fervaline_engine::OutputDevice*> getOutputDevicesInOrder (DeviceManager& dm)
    {
        return getDevicesInOrder<fervaline_engine::OutputDevice> (dm.getNumWaveOutputDevices(), [&] (int i) { return dm.getWaveOutputDevice (i); },
                                                                  dm.getNumMidiOutputDevices(), [&] (int i) { return dm.getMidiOutputDevice (i); });
    }

    juce::Array<fervaline_engine::InputDevice*> getInputDevicesInOrder (DeviceManager& dm)
    {
        return getDevicesInOrder<fervaline_engine::InputDevice> (dm.getNumWaveInputDevices(), [&] (int i) { return dm.getWaveInputDevice (i); },
                                                                 dm.getNumMidiInputDevices(), [&] (int i) { return dm.getMidiInputDevice (i); });
    }

    /** Switches the last device of that name, if any. */
    template <typename DeviceType>
    void toggleLastNamed (const juce::Array<DeviceType*>& devices, const juce::String& name)
    {
        for (int i = devices.size(); --i >= 0;)
            if (auto* d = devices.getUnchecked (i); d->getName() == name)
                return d->setEnabled (! d->isEnabled());
    }
}

//==============================================================================
DevicesListBox::DevicesListBox (const juce::String& componentName, const juce::String& tooltip, bool audio)
    : juce::Component (componentName), tooltipText (tooltip), audioDevices (audio)
{
    listBox.setModel (this);
    listBox.setRowHeight (20);
    listBox.getViewport()->setScrollBarThickness (10);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::textColourId, textColour);
    addAndMakeVisible (listBox);

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->addChangeListener (this);
}

DevicesListBox::~DevicesListBox()
{
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->removeChangeListener (this);

    listBox.setModel (nullptr);
}

int DevicesListBox::getNumRows()
{
    return outputNames.size() + inputNames.size();
}

juce::Component* DevicesListBox::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    auto* rowComp = dynamic_cast<DevicesListRow*> (existing);

    if (rowComp == nullptr)
    {
        delete existing;
        rowComp = new DevicesListRow (*this);
    }

    const bool isOutput = row < outputNames.size();
    const auto name = isOutput ? outputNames[row] : inputNames[row - outputNames.size()];
    rowComp->update (row, isSelected, name, isOutput, audioDevices, isOutput && row == outputNames.size() - 1);
    return rowComp;
}

void DevicesListBox::sendDeselectAllRows()
{
    // The nearest page, wherever the list sits inside it.
    if (auto* page = findParentComponentOfClass<SettingsPanelComponent>())
        if (auto* listener = dynamic_cast<juce::ActionListener*> (page))
            listener->actionListenerCallback (deselectAllRowsMessage);
}

void DevicesListBox::backgroundClicked (const juce::MouseEvent&)
{
    sendDeselectAllRows();
}

void DevicesListBox::selectedRowsChanged (int lastRowSelected)
{
    auto* holder = findParentComponentOfClass<fervaline_engine::SelectionManager::ComponentWithSelectionManager>();
    auto* manager = holder != nullptr ? holder->getSelectionManager() : nullptr;

    if (manager == nullptr)
        return;

    auto* row = dynamic_cast<DevicesListRow*> (listBox.getComponentForRowNumber (lastRowSelected));
    fervaline_engine::Selectable* device = nullptr;

    if (row != nullptr)
    {
        device = row->findOutputDevice();

        if (device == nullptr)
            device = row->findInputDevice();
    }

    if (device != nullptr)
        manager->selectOnly (device);
    else
        manager->deselectAll();
}

void DevicesListBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    selectedRowsChanged (listBox.getNumSelectedRows() > 0 ? listBox.getSelectedRow (0) : -1);
}

void DevicesListBox::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
    g.setColour (textColour);
    g.setFont (scaledFontHeight (15.0f));
    g.drawText (getName(), 16, 2, getWidth(), 26, juce::Justification::centredLeft, true);
}

void DevicesListBox::resized()
{
    listBox.setBounds (getLocalBounds().withTrimmedTop (26).reduced (4).withTrimmedLeft (2));
}

void DevicesListBox::lookAndFeelChanged()
{
    listBox.setColour (juce::ListBox::textColourId, textColour);
}

//==============================================================================
DevicesListBox::DevicesListRow::DevicesListRow (DevicesListBox& o)
    : owner (o)
{
}

void DevicesListBox::DevicesListRow::update (int index, bool selected, const juce::String& name, bool output,
                                             bool audio, bool lastOutput)
{
    rowIndex = index;
    isSelected = selected;
    deviceName = name;
    isOutput = output;
    audioDevices = audio;
    lastOutputRow = lastOutput;
    repaint();
}

fervaline_engine::OutputDevice* DevicesListBox::DevicesListRow::findOutputDevice() const
{
    if (auto* dm = DeviceManager::getInstanceWithoutCreating(); dm != nullptr && isOutput)
        return dm->findOutputDeviceWithName (deviceName);

    return nullptr;
}

fervaline_engine::InputDevice* DevicesListBox::DevicesListRow::findInputDevice() const
{
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr || isOutput)
        return nullptr;

    auto inputs = getInputDevicesInOrder (*dm);

    for (int i = inputs.size(); --i >= 0;)
        if (auto* d = inputs.getUnchecked (i); d->getName() == deviceName && d->isMidi() == ! audioDevices)
            return d;

    return nullptr;
}

bool DevicesListBox::DevicesListRow::isDeviceEnabled() const
{
    if (auto* out = findOutputDevice())
        return out->isEnabled();

    if (auto* in = findInputDevice())
        return in->isEnabled();

    return false;
}

juce::String DevicesListBox::DevicesListRow::getTooltip()
{
    if (overEnableButton)
        return TRANS ("Click here to enable/disable this device") + "$enabledevicebutton";

    if (overDefaultButton)
        return TRANS ("Click here to make this device the default output")
                 + (audioDevices ? "$defaultwavebutton" : "$defaultmidibutton");

    return TRANS ("Audio device - click to select it and edit its properties");
}

void DevicesListBox::DevicesListRow::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto rowBackground = isSelected ? containerBackground.overlaidWith (mediaListHighlight) : containerBackground;

    if (isSelected)
        g.fillAll (mediaListHighlight);
    else
    {
        g.setColour (textColour.withAlpha (lastOutputRow ? 0.4f : 0.1f));
        g.fillRect (0.0f, h - 1.0f, w, 1.0f);
    }

    const bool enabled = isDeviceEnabled();
    auto& laf = getLookAndFeel();
    auto stateColour = enabled ? green : red;

    // The scheme's colours are made for dark rows; a light row needs them darker.
    if (getPerceivedBrightness (rowBackground) > 0.6f)
        stateColour = stateColour.darker (0.4f);

    if (overEnableButton)
        stateColour = stateColour.overlaidWith (glow.withAlpha (enabled ? 0.5f : 0.3f));

    g.setColour (stateColour);

    auto shape = enabled ? laf.getTickShape (0.5f * h) : laf.getCrossShape (0.5f * h);
    auto shapeBox = enabled ? juce::Rectangle<float> (7.0f, 0.2f * h, 22.0f, 0.6f * h)
                            : juce::Rectangle<float> (7.0f, 0.25f * h, 22.0f, 0.5f * h);
    g.fillPath (shape, shape.getTransformToScaleToFit (shapeBox, true));

    g.setFont (scaledFontHeight (12.0f));
    g.drawText (enabled ? TRANS ("Enabled") : TRANS ("Disabled"), juce::Rectangle<float> (22.0f, 0.0f, 55.0f, h),
                juce::Justification::centred, true);

    g.setColour (textColour);
    g.setFont (juce::Font (scaledFontHeight (14.0f)).withHorizontalScale (0.9f));
    g.drawText (deviceName, juce::Rectangle<float> (87.0f, 0.0f, juce::jmax (0.0f, w / 2.0f - 87.0f), h - 1.0f),
                juce::Justification::centredLeft, true);

    g.setFont (scaledFontHeight (12.0f));
    g.drawText (getKindText(), juce::Rectangle<float> (w / 2.0f, 0.0f, 100.0f, h), juce::Justification::centredLeft, true);

    if (auto text = getDefaultText(); text.isNotEmpty())
    {
        g.setColour (text.startsWith ("(") ? textColour.withAlpha (0.4f) : textColour);
        g.setFont (scaledFontHeight (13.0f));
        g.drawText (text, juce::Rectangle<float> (0.7f * w, 0.0f, juce::jmax (0.0f, 0.3f * w - 22.0f), h),
                    juce::Justification::centredRight, true);
    }
}

juce::String DevicesListBox::DevicesListRow::getKindText() const
{
    if (isOutput)
        return TRANS ("Output");

    if (dynamic_cast<fervaline_engine::VirtualMidiInputDevice*> (findInputDevice()) != nullptr)
        return TRANS ("Virtual input");

    return TRANS ("Input");
}

juce::String DevicesListBox::DevicesListRow::getDefaultText() const
{
    auto* out = findOutputDevice();

    if (out == nullptr || ! out->isEnabled())
        return {};

    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (! out->isMidi() && out == dm->getDefaultWaveOutputDevice())
        return TRANS ("Default wave output");

    if (out->isMidi() && out == dm->getDefaultMidiOutputDevice())
        return TRANS ("Default MIDI output");

    return "(" + TRANS ("Set as default") + ")";
}

void DevicesListBox::DevicesListRow::updateHoverFlags (juce::Point<int> pos)
{
    const bool inside = getLocalBounds().contains (pos);
    overEnableButton = inside && pos.x > 0 && pos.x < enableAreaWidth;

    auto* out = findOutputDevice();
    overDefaultButton = inside && pos.x > 0.7f * (float) getWidth() && out != nullptr && out->isEnabled();
}

void DevicesListBox::DevicesListRow::mouseMove (const juce::MouseEvent& e)
{
    updateHoverFlags (e.getPosition());
    repaint();
}

void DevicesListBox::DevicesListRow::mouseExit (const juce::MouseEvent&)
{
    overEnableButton = overDefaultButton = false;
    repaint();
}

void DevicesListBox::DevicesListRow::mouseDown (const juce::MouseEvent& e)
{
    updateHoverFlags (e.getPosition());
    enablePressed = overEnableButton;
    defaultPressed = overDefaultButton;
    selectOwnRow();
    repaint();
}

void DevicesListBox::DevicesListRow::mouseUp (const juce::MouseEvent& e)
{
    updateHoverFlags (e.getPosition());

    if (overEnableButton && enablePressed)
        toggleEnabled();
    else if (defaultPressed && overDefaultButton)
        makeDefault();

    enablePressed = defaultPressed = false;
}

void DevicesListBox::DevicesListRow::selectOwnRow()
{
    owner.getListBox().selectRow (rowIndex, false, true);
}

void DevicesListBox::DevicesListRow::toggleEnabled()
{
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr)
        return repaint();

    if (! audioDevices)
        dm->releaseAllContextDeviceLists();

    // A row whose device went away only repaints.
    if (isOutput)
        toggleLastNamed (getOutputDevicesInOrder (*dm), deviceName);
    else
        toggleLastNamed (getInputDevicesInOrder (*dm), deviceName);

    if (! audioDevices)
        dm->rebuildAllContextDeviceLists();

    repaint();
}

void DevicesListBox::DevicesListRow::makeDefault()
{
    auto* dm = DeviceManager::getInstanceWithoutCreating();
    auto* device = findOutputDevice();

    if (dm == nullptr || device == nullptr)
        return;

    // Both indices first: setting a default rebuilds the wave device list, which may replace the device.
    int midiIndex = -1, waveIndex = -1;

    for (int i = dm->getNumMidiOutputDevices(); --i >= 0 && midiIndex < 0;)
        if (dm->getMidiOutputDevice (i) == device)
            midiIndex = i;

    for (int i = dm->getNumWaveOutputDevices(); --i >= 0 && waveIndex < 0;)
        if (dm->getWaveOutputDevice (i) == device)
            waveIndex = i;

    if (midiIndex >= 0)
        dm->setDefaultMidiOutDevice (midiIndex);

    if (waveIndex >= 0)
        dm->setDefaultWaveOutDevice (waveIndex);

    owner.sendDeselectAllRows();
    owner.getListBox().selectRow (rowIndex, false, true);

    if (auto* p = owner.getParentComponent())
        p->repaint();
}
