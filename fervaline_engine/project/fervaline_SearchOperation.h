#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class ProjectSearchIndex;

//==============================================================================
/**
    One node of a parsed search: word matches combined with And, Or and Not, evaluated against
    a project's keyword index to give item numbers. Built by createSearchOperation(); the tree
    owns its children. Any thread: a search task owns its own tree.
*/
class SearchOperation
{
public:
    SearchOperation (std::unique_ptr<SearchOperation> left = {}, std::unique_ptr<SearchOperation> right = {});
    virtual ~SearchOperation();

    /** The item numbers of the index that this node matches. */
    virtual juce::Array<int> getMatches (const ProjectSearchIndex&) = 0;

protected:
    std::unique_ptr<SearchOperation> left, right;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchOperation)
};

//==============================================================================
/** Matches the items whose index holds exactly this word (lower-cased, trimmed). */
class WordMatchOperation  : public SearchOperation
{
public:
    explicit WordMatchOperation (const juce::String& word);
    juce::Array<int> getMatches (const ProjectSearchIndex&) override;

    const juce::String word;
};

/** Left's matches, then right's matches that left lacks (taken from right's end). */
class OrOperation  : public SearchOperation
{
public:
    using SearchOperation::SearchOperation;
    juce::Array<int> getMatches (const ProjectSearchIndex&) override;
};

/** Left's matches that right also has. */
class AndOperation  : public SearchOperation
{
public:
    using SearchOperation::SearchOperation;
    juce::Array<int> getMatches (const ProjectSearchIndex&) override;
};

/** Every item of the index's project that left does not match. */
class NotOperation  : public SearchOperation
{
public:
    explicit NotOperation (std::unique_ptr<SearchOperation> operand);
    juce::Array<int> getMatches (const ProjectSearchIndex&) override;
};

/** Matches nothing. */
class FalseOperation  : public SearchOperation
{
public:
    FalseOperation() = default;
    juce::Array<int> getMatches (const ProjectSearchIndex&) override   { return {}; }
};

//==============================================================================
/** Parses a typed search text ("+" is And, "-" is Not); never null. */
std::unique_ptr<SearchOperation> createSearchOperation (const juce::String& searchText);

/** A word match that also matches simple English variants (loop: looping, loops). */
std::unique_ptr<SearchOperation> createWordMatch (const juce::String& word);

/** True for the 27 words the index and the search leave out (compared case-sensitively). */
bool isStopWord (const juce::String& word);

} // namespace fervaline_engine
