/*
 * Holds a tempo editor in preview mode from begin() to end() through a weak pointer, so an editor
 * deleted in mid-drag is simply forgotten.
 */
#include "CurveToolGesture.h"
#include "../edit/TempoCurveEditor.h"

void CurveToolGesture::begin (TempoCurveEditor& e)
{
    if (editor.getComponent() != &e)
        end();

    editor = &e;

    if (! e.isInPreviewMode())
        e.startPreviewMode();
}

void CurveToolGesture::end()
{
    if (auto* e = editor.getComponent())
    {
        // Cleared before endPreviewMode, so a nested call to end() finds no editor and does
        // nothing.
        editor = nullptr;

        if (e->isInPreviewMode())
            e->endPreviewMode();
    }

    editor = nullptr;
}

bool CurveToolGesture::isActive() const noexcept
{
    return editor.getComponent() != nullptr;
}
