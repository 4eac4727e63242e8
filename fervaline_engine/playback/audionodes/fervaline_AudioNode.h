#pragma once

#include "fervaline_NodeRenderContext.h"

namespace fervaline_engine
{

class AudioFilter;
class AudioNode;

//==============================================================================
/** Given once to a whole tree before playback. */
struct NodePrepareInfo
{
    double startTime = 0.0;                             ///< edit time at which playback will start
    double sampleRate = 44100.0;
    int blockSizeSamples = 16;                          ///< the largest block that will be rendered
    const juce::Array<AudioNode*>* rootNodes = nullptr; ///< every root of the playback context
    PlayHead* playHead = nullptr;
};

/** What a node produces; the caller zeroes it first, containers merge their inputs into it. */
struct NodeProperties
{
    bool hasAudio = false;
    bool hasMidi = false;
    int numberOfChannels = 0;
};

//==============================================================================
/**
    A node of the tree that playback, renders and previews pull audio and MIDI from, block by block.

    A node owns its inputs. The tree is built and prepared on the message thread; the render
    operations run on the audio thread (or a render or mixer thread): they allocate nothing in the
    steady state, never wait on a lock held long by another thread and never touch the disk.
*/
class AudioNode
{
public:
    virtual ~AudioNode() = default;

    /** Reports what the node produces into a record the caller has zeroed. */
    virtual void getNodeProperties (NodeProperties&) = 0;

    /** Called once on the whole tree before playback: open readers, size buffers, forward to inputs. */
    virtual void prepareAudioNodeToPlay (const NodePrepareInfo&) = 0;

    /** True when the node still produces something of the kinds to keep; containers delete the
        inputs that answer false. */
    virtual bool purgeSubNodes (bool keepAudio, bool keepMidi) = 0;

    /** Drops the readers and buffers taken in prepare. */
    virtual void releaseResources() = 0;

    //==============================================================================
    /** Visits the nodes of a tree. */
    struct Visitor
    {
        virtual ~Visitor() = default;
        virtual void visit (AudioNode*) = 0;
    };

    /** Calls the visitor with this node, then visits the inputs. */
    virtual void visitNodes (Visitor&) = 0;

    /** The plug-in this node runs, if any. */
    virtual AudioFilter* getFilter()                                    { return nullptr; }

    /** Called on the whole tree before each block is rendered (lets nodes start reading ahead).
        A mixer that may use the mixer threads prepares its inputs on them, several at once,
        unless one of their nodes answers preparesSharedState. */
    virtual void prepareForNextBlock (const NodeRenderContext&)         {}

    /** True when this node's own prepareForNextBlock reaches state that nodes of other inputs
        of a mixer use too (a shared meter or type, a render of its input ahead that may feed a
        bus): its mixer then prepares every input in turn on its own thread. Its inputs answer
        for themselves. */
    virtual bool preparesSharedState()                                  { return false; }

    /** True when the node could render now (polled before playback starts). */
    virtual bool isReadyToRender() = 0;

    /** Leaves only this node's output in the destination range and the MIDI buffer. */
    virtual void renderOver (const NodeRenderContext&) = 0;

    /** Adds this node's audio into the destination range and appends its MIDI to the MIDI buffer. */
    virtual void renderAdding (const NodeRenderContext&) = 0;

    //==============================================================================
    /** For nodes that implement renderAdding: clears the destination and MIDI, then renders adding. */
    void renderOverUsingRenderAdding (const NodeRenderContext&);

    /** For nodes that implement renderOver: renders over into a scratch buffer and adds it in. */
    void renderAddingUsingRenderOver (const NodeRenderContext&);

    /** Renders over, keeping the MIDI that the context's buffer already holds. */
    void renderOverKeepingMidi (const NodeRenderContext&);
};

} // namespace fervaline_engine
