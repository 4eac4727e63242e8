#pragma once

#include <fervaline_engine/utilities/fervaline_ValueTreeAllEventListener.h>

#include <juce_data_structures/juce_data_structures.h>

//==============================================================================
/**
    The view state every step strip shares: whether the velocity/gate editors show
    ("stepVelocityVisible") and the share of a grid they take ("stepVelocityHeight"). It lives in
    a "STEPCLIPVIEWSTATE" tree that is read from the user settings when the first step strip is
    made and written back when the last one goes, so that the choice outlives the program.

    One instance for the process while any step strip exists: strips take it with acquire and
    give it back with release (the count is guarded by a spin lock). Message thread only.
*/
class StripEditorUpdater  : private fervaline_engine::ValueTreeAllEventListener
{
public:
    /** Told after either value changed. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void stripEditorUpdated() = 0;
    };

    /** The shared instance, made (from the user settings) by the first call. */
    static StripEditorUpdater& acquire();

    /** Gives back what acquire handed out; the last release stores the tree and deletes it. */
    static void release();

    /** The shared instance when one exists. */
    static StripEditorUpdater* getInstanceIfExists();

    /** Flips "stepVelocityVisible": in the live tree while strips exist, else in the settings. */
    static void toggleVelocityVisible();

    static constexpr float defaultVelocityHeight = 0.5f;
    static constexpr float minVelocityHeight = 0.1f, maxVelocityHeight = 0.7f;

    bool isVelocityVisible() const noexcept         { return visible; }

    /** The editors' share of a grid, 0.1 .. 0.7 (the default for a value that is not a number). */
    float getVelocityHeight() const noexcept        { return height; }

    void setVelocityVisible (bool);
    void setVelocityHeight (float);

    /** The tree the values live in (a button binds its toggle state to it). */
    juce::ValueTree& getState() noexcept            { return tree; }
    juce::Value getVelocityVisibleValue()           { return tree.getPropertyAsValue (visibleId(), nullptr); }

    void addListener (Listener*);
    void removeListener (Listener*);

    ~StripEditorUpdater() override;

private:
    StripEditorUpdater();

    static const juce::Identifier& visibleId();

    juce::CachedValue<bool> velocityVisible;
    juce::CachedValue<float> velocityHeight;
    juce::ValueTree tree;
    juce::Array<Listener*> listeners;
    bool visible = false;
    float height = defaultVelocityHeight;

    void readValues();
    void valueTreeChanged() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripEditorUpdater)
};
