// The splash window FAcceuil: a picture in the work area under the main window. The start-up
// shows it once as its last visible step, under the main window, as wide as it and down to the
// bottom of the screen; it then stays behind the working windows for the rest of the run. The
// composition shows it again when it closes. Its load handler measures the work area's height,
// Haut_Zone, which every window uses to centre itself.
#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace startup {

class FAcceuil : public QWidget {
    Q_OBJECT
public:
    explicit FAcceuil(QWidget* parent = nullptr);

    // The load handler: the workstation's picture when the splash pictures are on (Gl_Mire; the
    // file Gl_ImgAccueil, else the stored picture), none when they are off; the window rescaled to
    // the screen; Haut_Zone measured. A picture file that cannot be read raises sys::Error naming
    // it, after the window has been rescaled and Haut_Zone set.
    void Form_Load();

    QLabel* Img_acceuil() const { return image_; }

    // The picture stored with the window.
    static QPixmap pictureStored();

private:
    QLabel* image_;
};

// The loaded splash window, or null.
FAcceuil* splashWindow();

// Start-up step: shows the splash window modeless (its load handler runs first) and places it
// under the main window (placeAccueil). A failure of the load handler is raised after the window
// is shown and placed.
void Affiche_Accueil(QWidget* main);

// Places the splash window, when loaded, under the main window: top at the main window's top plus
// its height (title bar included) plus 1, left at its left, as wide as it, as high as the screen
// less the main window's height.
void placeAccueil(QWidget* main);

// Shows the splash window again (the composition does it when it closes): brings it forward when
// it is loaded, otherwise loads, shows and places it as at start-up.
void Montre_Accueil();

}  // namespace startup
