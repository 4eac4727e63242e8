/*
 * Gives these commands empty bodies, so calls to them link and return without any effect on the
 * Edit.
 */
#include "fervaline_EditCommands.h"
namespace fervaline_engine { namespace EditCommands {
void jumpToPreviousMarker() {}
void jumpToNextMarker() {}
void pasteClipSetOntoSelectedTracks() {}
void deleteMarkedRegion() {}
void splitSelectedClipsAtCursor() {}
void scrollTracksUp() {}
void scrollTracksDown() {}
void scaleTrackHeights (float) {}
void growTracks() {}
void shrinkTracks() {}
}}
