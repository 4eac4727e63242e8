/*
 * Turns typed search text into a tree of operations and evaluates that tree against one project's
 * keyword index. createSearchOperation normalises the text, marks operators by capital letters,
 * drops stop words and hands the tokens to a recursive parser, whose leaves come from
 * createWordMatch as a word joined by Or to its simple variants. Evaluation runs from the root
 * down: each node asks its children for item numbers and combines the arrays. Only the Not node
 * looks beyond the index, as it needs the project's full list of items.
 */
#include "fervaline_SearchOperation.h"
#include "fervaline_ProjectSearchIndex.h"
#include "fervaline_ProjectManager.h"
#include "fervaline_Project.h"
#include "../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

SearchOperation::SearchOperation (std::unique_ptr<SearchOperation> l, std::unique_ptr<SearchOperation> r)
    : left (std::move (l)), right (std::move (r))
{
}

SearchOperation::~SearchOperation() = default;

//==============================================================================
WordMatchOperation::WordMatchOperation (const juce::String& w)
    : word (w.toLowerCase().trim())
{
}

juce::Array<int> WordMatchOperation::getMatches (const ProjectSearchIndex& index)
{
    // The list is returned by value, so the And and Or nodes can alter their copy without touching
    // the index.
    if (auto* entry = index.findWord (word))
        return entry->itemNumbers;

    return {};
}

juce::Array<int> OrOperation::getMatches (const ProjectSearchIndex& index)
{
    auto a = left->getMatches (index);
    auto b = right->getMatches (index);

    if (a.isEmpty())
        return b;

    // The result is not sorted: left {1, 2} and right {2, 3, 4} give {1, 2, 4, 3}.
    for (int i = b.size(); --i >= 0;)
        a.addIfNotAlreadyThere (b.getUnchecked (i));

    return a;
}

juce::Array<int> AndOperation::getMatches (const ProjectSearchIndex& index)
{
    auto a = left->getMatches (index);

    // With nothing on the left the result is settled, so the right subtree is not evaluated.
    if (a.isEmpty())
        return a;

    auto b = right->getMatches (index);

    if (b.isEmpty())
        return b;

    // The set makes each lookup logarithmic; filtering the left array in place keeps its order.
    std::set<int> inB (b.begin(), b.end());
    a.removeIf ([&] (int n) { return inB.count (n) == 0; });
    return a;
}

NotOperation::NotOperation (std::unique_ptr<SearchOperation> operand)
    : SearchOperation (std::move (operand))
{
}

juce::Array<int> NotOperation::getMatches (const ProjectSearchIndex& index)
{
    // The index knows only items that have at least one indexed word, so the complete list has to
    // come from the project itself. If the manager or the project cannot be had, the result is
    // empty, and an And above this node is then empty too.
    auto* manager = ProjectManager::getInstance();
    auto project = manager != nullptr ? manager->getProject (index.getProjectID()) : nullptr;

    if (project == nullptr)
        return {};

    auto all = project->getAllItemNumbers();
    auto excluded = left->getMatches (index);
    std::set<int> out (excluded.begin(), excluded.end());
    all.removeIf ([&] (int n) { return out.count (n) != 0; });
    return all;
}

//==============================================================================
bool isStopWord (const juce::String& word)
{
    // Both addWords and createSearchOperation use this list, and they must agree. If a word is
    // taken out of it, indexes stored earlier still lack that word until they are built again.
    // Entries must be lower case, because both callers pass lower-cased text.
    static const char* const stopWords[] = { "a", "the", "of", "to", "for", "from", "and", "in", "on", "at",
                                             "by", "or", "some", "into", "onto", "as", "it", "is", "few", "are",
                                             "if", "like", "then", "that", "this", "not", "but" };

    for (auto* s : stopWords)
        if (word == s)
            return true;

    return false;
}

// Takes over the tree built so far and makes it the left child, so matches of the word as typed
// come first in the result.
static std::unique_ptr<SearchOperation> orWith (std::unique_ptr<SearchOperation> m, const juce::String& variant)
{
    return std::make_unique<OrOperation> (std::move (m), std::make_unique<WordMatchOperation> (variant));
}

// Variants are guesses made from the spelling alone; one that is no real word normally finds no
// entry and adds nothing. "loop" gives loop, looping, loops; "dance" gives dance, dancing, dances.
std::unique_ptr<SearchOperation> createWordMatch (const juce::String& word)
{
    auto w = word;
    std::unique_ptr<SearchOperation> m = std::make_unique<WordMatchOperation> (w);

    if (w.length() > 2 && ! (w.endsWith ("a") || w.endsWith ("i") || w.endsWith ("u")))
    {
        // A final e is dropped before "ing", but "ee" and "ie" keep theirs: "tree" gives
        // "treeing".
        if (w.endsWith ("e") && ! (w.endsWith ("ee") || w.endsWith ("ie")))
            m = orWith (std::move (m), w.dropLastCharacters (1) + "ing");
        else if (w.endsWith ("ss") || ! w.endsWith ("s"))
            m = orWith (std::move (m), w + "ing");
        else if (w.endsWith ("es"))
            m = orWith (std::move (m), w.dropLastCharacters (2) + "ing");
        else
            m = orWith (std::move (m), w.dropLastCharacters (1) + "ing");
    }

    // From here on w is the stem, so the plural step below works on it: "looping" adds "loop" and
    // "loope", then "loops". The length limit keeps "king" from being cut to "k".
    if (w.endsWith ("ing") && w.length() >= 5)
    {
        w = w.dropLastCharacters (3);
        m = orWith (std::move (m), w);
        m = orWith (std::move (m), w + "e");
    }

    if (w.endsWith ("s"))
    {
        // The specific endings must be tested before the general case, which only strips the s:
        // "brushes" gives "brush", "cities" gives "city", "leaves" gives "leaf".
        if (w.endsWith ("shes") || w.endsWith ("ches") || w.endsWith ("ses"))
        {
            // Dropping only the "es" leaves the whole stem, as in "passes" to "pass". A word in
            // "ss" such as "bass" is taken as singular, and the empty branch below keeps it from
            // becoming "bas".
            m = orWith (std::move (m), w.dropLastCharacters (2));
        }
        else if (w.endsWith ("ss"))
        {
        }
        else if (w.endsWith ("ies"))
        {
            m = orWith (std::move (m), w.dropLastCharacters (3) + "y");
        }
        else if (w.endsWith ("ves"))
        {
            m = orWith (std::move (m), w.dropLastCharacters (3) + "f");
        }
        else
        {
            m = orWith (std::move (m), w.dropLastCharacters (1));
            m = orWith (std::move (m), w + "es");
        }
    }
    else
    {
        if (w.endsWith ("f"))
            m = orWith (std::move (m), w.dropLastCharacters (1) + "ves");
        else if (w.endsWith ("y"))
            m = orWith (std::move (m), w.dropLastCharacters (1) + "ies");
        else if (w.endsWith ("sh") || w.endsWith ("ch"))
            m = orWith (std::move (m), w + "es");
        else
            m = orWith (std::move (m), w + "s");
    }

    return m;
}

// Parses the n tokens starting at i; n must be at least 1, and each recursive call below keeps to
// that. There is no precedence: an operator takes one term on its left and everything on its
// right. So "kick -snare hat" becomes kick And Not (snare And hat), which excludes only items
// matching both snare and hat.
static std::unique_ptr<SearchOperation> parseSearchTerms (const juce::StringArray& tokens, int i, int n)
{
    if (n == 1)
    {
        if (tokens[i] == "All")
            return std::make_unique<NotOperation> (std::make_unique<FalseOperation>());

        return createWordMatch (tokens[i]);
    }

    if (tokens[i] == "Not")
        return std::make_unique<NotOperation> (parseSearchTerms (tokens, i + 1, n - 1));

    // An operator between two terms needs at least three tokens, which also leaves the right-hand
    // call one or more.
    if (n > 2)
    {
        auto op = tokens[i + 1];

        if (op == "Or")
            return std::make_unique<OrOperation> (parseSearchTerms (tokens, i, 1), parseSearchTerms (tokens, i + 2, n - 2));

        if (op == "And")
            return std::make_unique<AndOperation> (parseSearchTerms (tokens, i, 1), parseSearchTerms (tokens, i + 2, n - 2));

        if (op == "But" && tokens[i + 2] == "Not" && n >= 4)
            return std::make_unique<AndOperation> (parseSearchTerms (tokens, i, 1),
                                                   std::make_unique<NotOperation> (parseSearchTerms (tokens, i + 3, n - 3)));

        if (op == "Not")
            return std::make_unique<AndOperation> (parseSearchTerms (tokens, i, 1),
                                                   std::make_unique<NotOperation> (parseSearchTerms (tokens, i + 2, n - 2)));
    }

    // Two terms side by side mean And.
    return std::make_unique<AndOperation> (parseSearchTerms (tokens, i, 1), parseSearchTerms (tokens, i + 1, n - 1));
}

// This also bounds the depth of the finished tree, which evaluation and destruction descend
// recursively.
static constexpr int maxSearchTokens = 200;

/** Keeps the user's letters and digits (accented ones included), the white space that
    separates words, and the capitals of the operator words inserted for "+" and "-" (the user's
    own text is lower-cased first, so every capital left is one of ours). */
static juce::String filterSearchCharacters (const juce::String& text)
{
    static const juce::String kept = juce::CharPointer_UTF8 ("abcdefghijklmnopqrstuvwxyz0123456789"
                                                             "\xc3\xa0\xc3\xa1\xc3\xa2\xc3\xa3\xc3\xa4\xc3\xa5\xc3\xa6\xc3\xa7"
                                                             "\xc3\xa8\xc3\xa9\xc3\xaa\xc3\xab\xc3\xac\xc3\xad\xc3\xae\xc3\xaf"
                                                             "\xc3\xb0\xc3\xb1\xc3\xb2\xc3\xb3\xc3\xb4\xc3\xb5\xc3\xb6\xc3\xb8"
                                                             "\xc3\xb9\xc3\xba\xc3\xbb\xc3\xbc\xc3\xbd\xc3\xbf\xc3\x9f"
                                                             " \t\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return text.retainCharacters (kept);
}

std::unique_ptr<SearchOperation> createSearchOperation (const juce::String& searchText)
{
    FERVALINE_CRASH_TRACER

    auto text = searchText.toLowerCase()
                          .replace ("-", " Not ")
                          .replace ("+", " And ");

    // Filtering has to follow the replacements, since it would remove "+" and "-". "Kick+Snare
    // -hat" is by now "kick And snare  Not hat", which parses as kick And (snare And Not hat).
    text = filterSearchCharacters (text).trim();

    juce::StringArray tokens;
    tokens.addTokens (text, " \n\r\t", {});
    tokens.trim();
    tokens.removeEmptyStrings();

    // The index does not store stop words, so leaving "the" in "the loop" would demand a match
    // that its entries cannot give. Going backwards keeps the positions still to be visited valid.
    for (int i = tokens.size(); --i >= 0;)
        if (isStopWord (tokens[i]) && tokens[i] != "And" && tokens[i] != "Or" && tokens[i] != "Not")
            tokens.remove (i);

    // The parser needs at least one token, so text with nothing left to look for ends here and
    // matches nothing.
    if (tokens.isEmpty())
        return std::make_unique<FalseOperation>();

    // The parser recurses once per token: a pasted essay must not exhaust the stack.
    if (tokens.size() > maxSearchTokens)
        tokens.removeRange (maxSearchTokens, tokens.size());

    return parseSearchTerms (tokens, 0, tokens.size());
}

} // namespace fervaline_engine
