#include "startup/FSPLASH.h"

#include "app/APPLIDEV.h"

#include "platform/sys/error.h"
#include "platform/sys/paths.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/calibration.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <exception>

namespace startup {

namespace {

QPointer<FAcceuil>& theSplash()
{
    static QPointer<FAcceuil> window;
    return window;
}

}  // namespace

QPixmap FAcceuil::pictureStored()
{
    QPixmap picture(800, 602);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, picture.height());
    sky.setColorAt(0, QColor(0x1F, 0x3A, 0x5F));
    sky.setColorAt(1, QColor(0xC9, 0xD6, 0xE3));
    p.fillRect(picture.rect(), sky);
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(72);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("KORVANEX"));
    return picture;
}

FAcceuil::FAcceuil(QWidget* parent)
    // A plain window without frame: a tool or splash window would be kept above the working
    // windows by some window managers, and the splash window must stay behind them.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FAcceuil"));
    ui::moveTwips(this, 0, 0, 11970, 9000);
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Img_acceuil"));
    image_->setScaledContents(true);
    image_->setPixmap(pictureStored());
    ui::moveTwips(image_, 0, 0, 12000, 9030);
}

void FAcceuil::Form_Load()
{
    ui::load(this);
    const app::APPLIDEV& g = app::applidev();
    std::exception_ptr pictureFailure;
    if (g.Gl_Mire) {
        if (!g.Gl_ImgAccueil.isEmpty()) {
            const QString file = sys::toLocalPath(g.Gl_ImgAccueil);
            QImageReader reader(file);
            const QImage picture = reader.read();
            if (picture.isNull()) {
                // The stored picture stays; the start-up reports the file, and the work area is
                // measured all the same so that the windows still centre under the main window.
                pictureFailure = std::make_exception_ptr(sys::Error(
                    QStringLiteral("Image d'accueil illisible : %1 (%2)").arg(g.Gl_ImgAccueil, reader.errorString())));
            } else {
                image_->setPixmap(QPixmap::fromImage(picture));
            }
        }
        image_->setVisible(true);
    } else {
        image_->setVisible(false);
    }
    services::Calibre_Ecran(this, -1);
    app::applidev().Haut_Zone = ui::screenHeightTwips() == 9000 ? 9000 : ui::heightTwips(this);
    if (pictureFailure)
        std::rethrow_exception(pictureFailure);
}

FAcceuil* splashWindow() { return theSplash().data(); }

void Affiche_Accueil(QWidget* main)
{
    auto& splash = theSplash();
    std::exception_ptr failure;
    if (!splash || !ui::isLoaded(splash)) {
        splash = new FAcceuil;
        try {
            splash->Form_Load();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    splash->show();
    placeAccueil(main);
    splash->lower();  // behind the working windows
    if (failure)
        std::rethrow_exception(failure);
}

void placeAccueil(QWidget* main)
{
    FAcceuil* splash = theSplash().data();
    if (splash == nullptr || main == nullptr)
        return;
    // Under the main window's frame, title bar included.
    const int haut = ui::heightTwips(main) + ui::frameHeightTwips(main);
    ui::moveTwips(splash, ui::leftTwips(main), ui::topTwips(main) + haut + 1, ui::widthTwips(main),
                  ui::screenHeightTwips() - haut);
}

void Montre_Accueil()
{
    auto& splash = theSplash();
    if (splash && ui::isLoaded(splash)) {
        splash->show();
        return;
    }
    try {
        Affiche_Accueil(ui::mainWindow());
    } catch (...) {
        // Shown again after a composition: the picture was reported at start-up already.
    }
}

}  // namespace startup
