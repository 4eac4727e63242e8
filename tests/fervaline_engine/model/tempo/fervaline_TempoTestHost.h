#pragma once

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_EditTempoHost.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <atomic>

namespace fervaline_test
{

/** Stands in for the Edit: owns a TEMPOSEQUENCE node, an undo manager, the processing lock and
    the tempo sequence bound to them. A scratch Edit registers the sequence's items, and only
    that: the tempo edits see no Edit to keep on its beats. */
struct TempoTestHost  : public fervaline_engine::EditTempoHost
{
    TempoTestHost()
    {
        tempoSequence.setState (*this, tempoState);
    }

    explicit TempoTestHost (const juce::ValueTree& existingTempoSequence)
        : tempoState (existingTempoSequence)
    {
        tempoSequence.setState (*this, tempoState);
    }

    juce::UndoManager* getUndoManager() override        { return &undoManager; }
    bool isLoading() const override                     { return loading; }
    juce::CriticalSection& getProcessingLock() override { return processingLock; }
    void invalidateAllLoopData() override               { ++loopDataInvalidations; }
    fervaline_engine::TempoSequence& getTempoSequence() override { return tempoSequence; }
    fervaline_engine::Edit& getItemEdit() override      { return *itemEdit; }

    /** Adds a TEMPO node directly and rebuilds at once. */
    void addTempo (int beat, double bpm, float curve)
    {
        tempoState.appendChild (fervaline_engine::TempoSequence::createTempoState (beat, curve, bpm), nullptr);
        tempoSequence.rebuildSections();
    }

    void addTimeSig (int beat, int numerator, int denominator, bool triplets = false)
    {
        namespace IDs = fervaline_engine::IDs;
        juce::ValueTree v (IDs::TIMESIG);
        v.setProperty (IDs::startBeat, beat, nullptr);
        v.setProperty (IDs::numerator, numerator, nullptr);
        v.setProperty (IDs::denominator, denominator, nullptr);
        v.setProperty (IDs::triplets, triplets, nullptr);
        tempoState.appendChild (v, nullptr);
        tempoSequence.rebuildSections();
    }

    juce::ValueTree tempoState { fervaline_engine::IDs::TEMPOSEQUENCE };
    juce::UndoManager undoManager;
    juce::CriticalSection processingLock;
    bool loading = false;
    std::atomic<int> loopDataInvalidations { 0 };

    // Before the sequence, so that it outlives the items it registers.
    std::unique_ptr<fervaline_engine::Edit> itemEdit
        = std::make_unique<fervaline_engine::Edit> (0, nullptr, 1, fervaline_engine::ProjectItemID::createNewID (0));
    fervaline_engine::TempoSequence tempoSequence;
};

} // namespace fervaline_test
