#include "MidiProgramManagerDialog.h"
#include "DevicePanelHelpers.h"

#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>

using namespace fervaline_engine;

namespace
{
    MidiProgramManager* programs()  { return MidiProgramManager::getInstanceWithoutCreating(); }

    juce::StringArray bankNamesOf (int setIndex)
    {
        juce::StringArray names;

        if (auto* m = programs())
            for (int bank = 0; bank < MidiProgramManager::numBanks; ++bank)
                names.add (m->getBankName (setIndex, bank));

        return names;
    }
}

MidiProgramManagerDialog::MidiProgramManagerDialog (int index)
    : StandardDialogueBox (TRANS ("MIDI program names"), 8, 14, 50),
      setIndex (index)
{
    buildRows();
}

void MidiProgramManagerDialog::buildRows()
{
    auto& set = getPropertySet();
    set.clear();
    set.addComponent (new BankNameComponent ({}, *this, set.getSelection()), 0, 0, 8, 1);
    set.addStringProperty ("Bank Name", {}, 0, 1, 8, 1, false, false, 2.0f);
    set.addNumberProperty ("MSB", {}, 0, 2, 4, 1, true, false, 2.0f, false, nullptr, true, nullptr, 0, nullptr, 0.0, 128.0, 1.0, 1.0);
    set.addNumberProperty ("LSB", {}, 4, 2, 4, 1, true, false, 2.0f, false, nullptr, true, nullptr, 0, nullptr, 0.0, 256.0, 1.0, 1.0);
    programList = new ProgramNameComp ({}, *this, set.getSelection());
    set.addComponent (programList, 0, 3, 8, 11);
    createContent();
}

MidiProgramManagerDialog::~MidiProgramManagerDialog()
{
    if (auto* m = programs())
        m->saveAll();
}

juce::StringArray MidiProgramManagerDialog::getButtonNames()
{
    return { TRANS ("Done") };
}

juce::var MidiProgramManagerDialog::getProperty (const juce::String& name)
{
    auto* m = programs();

    if (m == nullptr)
        return {};

    const auto word = m->getBankNumber (setIndex, currentBank);

    if (name == PropertyId ("Bank").getDisplayText())           return m->getBankName (setIndex, currentBank);
    if (name == PropertyId ("Bank Name").getDisplayText())      return m->getBankName (setIndex, currentBank);
    if (name == PropertyId ("MSB").getDisplayText())            return juce::String (word >> 8);
    if (name == PropertyId ("LSB").getDisplayText())            return juce::String (word & 255);
    if (name == PropertyId ("Program").getDisplayText())        return juce::String (currentProgram + 1);
    if (name == PropertyId ("Program Name").getDisplayText())   return m->getProgramName (setIndex, currentBank, currentProgram);

    return name;
}

void MidiProgramManagerDialog::setProperty (const juce::String& name, const juce::var& value)
{
    auto* m = programs();

    if (m == nullptr)
        return;

    const auto word = m->getBankNumber (setIndex, currentBank);

    if (name == PropertyId ("Bank").getDisplayText())
    {
        const auto bank = bankNamesOf (setIndex).indexOf (value.toString());

        if (bank >= 0)
            currentBank = bank;
    }
    else if (name == PropertyId ("Bank Name").getDisplayText())
    {
        m->setBankName (setIndex, currentBank, cleanDeviceAliasText (value.toString()).trim());

        // The bank row lists the names: it is made again, once the row that called is done.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MidiProgramManagerDialog> (this)]
        {
            if (safe != nullptr)
                safe->buildRows();
        });
    }
    else if (name == PropertyId ("MSB").getDisplayText())
    {
        if (auto msb = readRowNumber (value, 0.0, 128.0))
            m->setBankNumber (setIndex, currentBank, (juce::roundToInt (*msb) << 8) | (word & 255));
    }
    else if (name == PropertyId ("LSB").getDisplayText())
    {
        if (auto lsb = readRowNumber (value, 0.0, 256.0))
            m->setBankNumber (setIndex, currentBank, (word & ~255) | (juce::roundToInt (*lsb) & 255));
    }
    else if (name == PropertyId ("Program").getDisplayText())
    {
        if (auto program = readRowNumber (value, 1.0, 128.0))
            currentProgram = juce::roundToInt (*program) - 1;
    }
    else if (name == PropertyId ("Program Name").getDisplayText())
    {
        m->setProgramName (setIndex, currentBank, currentProgram, cleanDeviceAliasText (value.toString()).trim());
    }
    else
    {
        return;
    }

    // Every row shows the current bank or program.
    auto& set = getPropertySet();

    for (int i = 0; i < set.getNumComponents(); ++i)
        set.getComponent (i)->refresh();
}

void MidiProgramManagerDialog::comboBoxChanged (juce::ComboBox* box)
{
    if (box != bankComboBox || box->getSelectedId() <= 0)
        return;

    currentBank = juce::jlimit (0, MidiProgramManager::numBanks - 1, box->getSelectedId() - 1);

    if (programList != nullptr)
        programList->showNewBank();

    for (int i = 0; i < getPropertySet().getNumComponents(); ++i)
        getPropertySet().getComponent (i)->refresh();
}

void MidiProgramManagerDialog::closeButtonPressed()
{
    exitModalState (0);
    setVisible (false);

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MidiProgramManagerDialog> (this)]
    {
        delete safe.getComponent();
    });
}

void launchMidiProgramManagerDialog (int setIndex)
{
    auto* m = MidiProgramManager::getInstance();

    if (setIndex < 1 || setIndex >= m->getProgramSetNames().size())
        return;

    (new MidiProgramManagerDialog (setIndex))->launch();
}
