// A text of the word layer on screen as the program shows it, for the shown runs (shown.h), in the
// benchmarks that work below the composition: the office's window shown and placed in the band the
// composition leaves above itself at 1280x1024 (the main window 1200 twips high, the composition's
// 4200 twips and its frame at the bottom of the screen, its width less the right margin), the
// texts opened from then on shown. Headless runs leave the texts hidden, as before.
#pragma once

#include "platform/word/word.h"
#include "shown.h"

#include <QCoreApplication>

namespace kxbench {

// The text band at 1280x1024, in points: under the main window, as wide as the composition, down
// to the composition's frame.
constexpr double kTextBandTop = 60;
constexpr double kTextBandWidth = 837.75;
constexpr double kTextBandHeight = 479;

// Makes the application's texts shown, and places its window when it has a text.
inline void showTextAsProgram(word::Application& a)
{
    if (!shownOffice())
        return;
    a.setVisible(true);
    if (a.Documents().Count() == 0)
        return;
    a.setWindowState(word::wdWindowStateNormal);
    a.Move(0, kTextBandTop);
    a.Resize(kTextBandWidth, kTextBandHeight);
    a.Activate();
    QCoreApplication::processEvents();
}

}  // namespace kxbench
