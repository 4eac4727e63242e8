#include "MidiCurrentProgramComp.h"
#include "../ColourVariables.h"

#include <fervaline_engine/midi/fervaline_MidiControllerEvent.h>
#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

using namespace fervaline_engine;

MidiCurrentProgramComp::MidiCurrentProgramComp (const SelectableList& selection, EditViewState& viewState)
    : PropertyComp ("currentProg", TRANS ("Shows the program number in the selected clips at the current cursor position"), selection)
{
    if (dynamic_cast<MidiClip*> (selection.getFirst()) != nullptr)
    {
        cursorPosition.referTo (viewState.getCursorPositionAsValue());
        cursorPosition.addListener (this);
    }
}

MidiCurrentProgramComp::~MidiCurrentProgramComp()
{
    cursorPosition.removeListener (this);
}

juce::String MidiCurrentProgramComp::describeProgramAt (const SelectableList& selection, double editTime)
{
    for (auto* s : selection)
    {
        auto* clip = dynamic_cast<MidiClip*> (s);

        if (clip == nullptr || ! Selectable::isSelectableValid (clip) || clip->getStart() > editTime || clip->getEnd() <= editTime)
            continue;

        const auto beat = clip->timeToBeatPosition (editTime);
        const auto& events = clip->getCurrentTakeList().getControllerEvents();

        for (int i = events.size(); --i >= 0;)
        {
            auto* e = events.getUnchecked (i);

            if (e->getBeatPosition() <= beat && e->getType() == MidiControllerEvent::programChangeType)
                return "(" + TRANS ("Program number at cursor") + ": " + e->getLevelDescription (clip) + ")";
        }
    }

    return {};
}

void MidiCurrentProgramComp::valueChanged (juce::Value&)
{
    const auto newText = describeProgramAt (getSelection(), (double) cursorPosition.getValue());

    if (newText != text)
    {
        text = newText;
        repaint();
    }
}

void MidiCurrentProgramComp::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    g.setFont (juce::jmin (getHeight() * 0.6f, 15.0f));
    g.drawFittedText (text, 4, 0, getWidth(), getHeight(), juce::Justification::centredLeft, 1);
}
