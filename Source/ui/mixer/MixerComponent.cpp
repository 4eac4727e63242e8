/*
 * Assembles the mixer view and keeps it in step with the Edit's state tree. Scrolling runs in a
 * loop: moving the bar writes the scroll position to the view state, the TreeWatcher sees the
 * property change and queues a relayout, and the relayout places the bar again without notifying
 * its listener. Track and plug-in changes are queued in the same way: the tree callbacks only
 * choose a function, and the work is done later by the functions registered in the TreeWatcher's
 * constructor.
 */
#include "MixerComponent.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;

MixerComponent::MixerComponent (Edit& e, TransportControl& t, SelectionManager& sm)
    : edit (e), transport (t), selectionManager (sm)
{
    // The view state comes first because the buttons and the holder are built on it. It also adds
    // its child to the Edit's tree before the watcher starts to listen.
    viewState = std::make_unique<MixerViewState> (edit);
    treeWatcher = std::make_unique<TreeWatcher> (*this);
    buttons = std::make_unique<MixerViewButtons> (*viewState);
    holder = std::make_unique<FaderComponentHolder> (*viewState);

    scrollBar.setRangeLimits (0.0, 1.0, juce::dontSendNotification);
    scrollBar.setAutoHide (false);

    addAndMakeVisible (*buttons);
    addAndMakeVisible (*holder);
    addAndMakeVisible (scrollBar);
    scrollBar.addListener (this);

    holder->updateStrips();
    holder->updateLayout();
}

MixerComponent::~MixerComponent()
{
    scrollBar.removeListener (this);
}

void MixerComponent::resized()
{
    auto r = getLocalBounds();
    buttons->setBounds (r.removeFromRight (24).withTrimmedLeft (4).withTrimmedBottom (12));
    scrollBar.setBounds (r.removeFromBottom (14));
    holder->setBounds (r);
    updateScrollBar();
}

void MixerComponent::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}

void MixerComponent::updateScrollBar()
{
    const auto total = viewState->getTotalWidth();
    juce::Range<double> range (0.0, 1.0);

    // Without tracks the total is 0; the range then stays full and nothing is divided by it.
    if (total >= 1)
    {
        // A row of 1000 pixels in a holder of 800 gives f = 0.8. A scroll position of 0.5 then
        // starts the thumb at 0.2 * 0.5 = 0.1, so it covers 0.1 to 0.9.
        const auto f = juce::jmin (1.0, holder->getWidth() / (double) total);
        const auto start = (1.0 - f) * viewState->getTrackLeft();
        range = juce::Range<double> (0.0, 1.0).constrainRange ({ start, start + f });
    }

    scrollBar.setCurrentRange (range, juce::dontSendNotification);
}

void MixerComponent::scrollBarMoved (juce::ScrollBar* bar, double)
{
    // This inverts updateScrollBar(): a thumb from 0.1 to 0.9 gives 0.1 / (1.0 - 0.8) = 0.5. A
    // full-length thumb would make the divisor zero.
    const auto range = bar->getCurrentRange();

    // With the whole row in view there is nothing to scroll to.
    if (range.getLength() >= 1.0)
        viewState->setTrackLeft (0.0);
    else
        viewState->setTrackLeft (range.getStart() / (1.0 - range.getLength()));
}

//==============================================================================
MixerComponent::TreeWatcher::TreeWatcher (MixerComponent& m)
    : mixer (m), editState (m.edit.state)
{
    addFunction (rebuildStrips, [this]
    {
        mixer.holder->updateStrips();

        for (auto* strip : mixer.holder->getStrips())
            strip->updatePlugins();

        // The row's width changed with its strips.
        mixer.updateScrollBar();
    });

    addFunction (refreshMuteSolo, [this]
    {
        for (auto* strip : mixer.holder->getStrips())
            strip->updateMuteSolo();
    });

    addFunction (refreshNames, [this]
    {
        for (auto* strip : mixer.holder->getStrips())
            strip->updateName();
    });

    addFunction (relayout, [this]
    {
        // Called directly because the component's size need not have changed; it also places the
        // scroll bar for the new settings.
        mixer.resized();
        mixer.buttons->updateWidthToggles();
        mixer.holder->updateLayout();
    });

    // Listening starts last, when all four functions are registered.
    editState.addListener (this);
}

void MixerComponent::TreeWatcher::addFunction (FunctionIds id, std::function<void()> f)
{
    caller.addFunction (id, [this, id, f = std::move (f)]
    {
        ++runs[(size_t) id];
        f();
    });
}

MixerComponent::TreeWatcher::~TreeWatcher()
{
    editState.removeListener (this);
}

void MixerComponent::TreeWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (MixerViewState::MIXERVIEWSTATE))
    {
        if (property == MixerViewState::trackLeftID || property == MixerViewState::bigMetersVisibleID
             || property == MixerViewState::trackWidthID || property == MixerViewState::bigMetersProportionID)
            caller.updateAsync (relayout);
    }
    else if (Track::isTrackNode (tree))
    {
        if (property == IDs::mute || property == IDs::solo || property == IDs::soloIsolate)
            caller.updateAsync (refreshMuteSolo);
        else if (property == IDs::name)
            caller.updateAsync (refreshNames);
    }
}

void MixerComponent::TreeWatcher::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // A track's plug-in coming or going may give its strip a fader or a meter.
    if (Track::isTrackNode (child) || (child.hasType (IDs::FILTER) && Track::isTrackNode (parent)))
        caller.updateAsync (rebuildStrips);
}

void MixerComponent::TreeWatcher::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The child has already left the tree, so its former parent is judged from the parent
    // argument.
    if (Track::isTrackNode (child) || (child.hasType (IDs::FILTER) && Track::isTrackNode (parent)))
        caller.updateAsync (rebuildStrips);
}

void MixerComponent::TreeWatcher::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int newIndex)
{
    // Only a moved track counts. Reordering plug-ins within a track also arrives here, but the
    // child at newIndex is then no track.
    if ((parent == editState || Track::isTrackNode (parent)) && Track::isTrackNode (parent.getChild (newIndex)))
        caller.updateAsync (rebuildStrips);
}
