/*
 * Flips the on-top switch that the video windows share, then has the current Edit tab of each main
 * window delete its video window and make it anew.
 */
#include "VideoOnTopCommand.h"
#include "VideoWindow.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

void VideoOnTopCommand::toggleLater()
{
    (new VideoOnTopCommand())->post();
}

void VideoOnTopCommand::messageCallback()
{
    const auto onTop = ! VideoWindow::isKeptOnTop();
    // Set before a window is deleted: a closing window writes this switch back to the settings and
    // would restore the old value.
    VideoWindow::setKeptOnTop (onTop);
    fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::videoOnTop, onTop);

    if (auto* manager = WindowManager::getInstance())
    {
        for (auto* window : manager->getWindows())
        {
            if (auto* tab = window->getCurrentEditTab())
            {
                tab->deleteVideoWindow();
                tab->updateVideoWindow();
            }
        }
    }
}
