// The lists of the composition: options (tab 0), stock articles (tab 1), labour sections (tab 2)
// and the supplier tariff lines of non-stock articles (tab 3), each a bound grid over its data
// source. The user finds a row by typing (type-ahead into the search box of the article and
// reference columns, a one-key jump on the supplier), with the list tools, and picks it by a
// double-click or Enter: the row goes into the entry line.
//
// The article and tariff lists are keyset dynasets: opening reads the row identities in order, the
// grid reads only the rows it shows, so the lists open at once on long files; the tariff and
// section lists are read when their tab first shows. Each type-ahead step finds the first row, in
// the list's current order, whose key is not below the typed text (by halving when the article
// list is in its own code order).
//
// The entry line belongs to its own file: the picks hand the row over through Posit_Arti /
// Init_Arti and Init_TTRF, and write the section and option lines through the entry fields by
// their names (metSaisie), so that the lists depend on nothing but those names.
#include "composition/FCOMPO.h"

#include "startup/FARTINFOS.h"

#include "app/APPLIDEV.h"
#include "articles/G_STOCK.h"
#include "data/names.h"
#include "platform/db/db.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/grids/Outils_Grille.h"
#include "services/values.h"
#include "services/wait.h"
#include "startup/trap.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace composition {

using services::TRAD;

namespace {

namespace TARTI = data::TARTI;
namespace TTRF = data::TTRF;
namespace TSEC = data::TSEC;
namespace TPRO = data::TPRO;

QString f(const char* name) { return QString::fromLatin1(name); }

// The article list shows the articles in service, in code order.
QString sourceArticles()
{
    return QStringLiteral("select * from ") + f(TARTI::Table) + QStringLiteral(" where ") + f(TARTI::Desactive)
           + QStringLiteral("=False order by ") + f(TARTI::CODART);
}

// The tariff list shows the lines of non-stock articles (article code "*"), by supplier, then
// supplier reference.
QString sourceTarifs()
{
    return QStringLiteral("select * from ") + f(TTRF::Table) + QStringLiteral(" where ") + f(TTRF::CODART)
           + QStringLiteral(" = \"") + f(TTRF::NonStockCode) + QStringLiteral("\" order by ") + f(TTRF::CODFOURN)
           + QStringLiteral(", ") + f(TTRF::REFFOURN);
}

const QColor kClair(238, 238, 238);
const QColor kGris(229, 229, 229);

const char* const kOutils[4] = {"Sélection de lignes de la liste", "Recherche dans la liste", "Classement de la liste",
                                "Restauration de la liste initiale"};

// A letter, a digit or a keypad digit (as its digit) of a key code; a null character otherwise.
QChar caractereTouche(int code)
{
    if ((code >= 65 && code <= 90) || (code >= 48 && code <= 57))
        return QChar(code);
    if (code >= 96 && code <= 105)
        return QChar(code - 48);
    return QChar();
}

QString texteNombre(const QVariant& v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return QStringLiteral("0");
    return services::numberText(v.toDouble());
}

double nombre(const QVariant& v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return 0;
    try {
        return services::Val_Num(v.toString());
    } catch (...) {
        return 0;
    }
}

bool ascii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// In the article list as it opens (in code order), the position of the first article whose code
// is not below Buffer, found by halving: a few rows read instead of a find over every article.
// -1 when every code is below it; nullopt when the halving cannot answer (a code the plain
// comparison does not order as the database does, a row gone meanwhile): then the find does.
std::optional<int> premierCodeNonInferieur(const db::RecordsetPtr& rs, const QString& buffer)
{
    if (!ascii(buffer))
        return std::nullopt;
    try {
        db::RecordsetPtr c = rs->Clone();
        const QString champ = f(TARTI::CODART);
        int lo = 0, hi = c->RecordCount();
        const int n = hi;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            c->setAbsolutePosition(mid);
            const QString code = services::textOrEmpty(c->value(champ));
            if (!ascii(code))
                return std::nullopt;
            if (code.compare(buffer, Qt::CaseInsensitive) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo < n ? lo : -1;
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

// Moves the focus to the list of the current tab once the tab control has it.
class FocusVersListe : public QObject {
public:
    FocusVersListe(QTabWidget* tabs, std::function<QWidget*()> liste) : QObject(tabs), tabs_(tabs), liste_(std::move(liste)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // The tab selection is handled first; a list that cannot take the focus is left.
            QTimer::singleShot(0, tabs_, [l = liste_] {
                if (QWidget* w = l(); w && w->isEnabled() && w->isVisible())
                    w->setFocus();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTabWidget* tabs_;
    std::function<QWidget*()> liste_;
};

}  // namespace

// ---- Building ---------------------------------------------------------------------------------

void FCOMPO::buildListes()
{
    SST_PROD = new QTabWidget(this);
    SST_PROD->setObjectName(QStringLiteral("SST_PROD"));

    auto source = [this](const char* name, const QString& recordSource, int type, const QString& caption) {
        auto* d = new ui::DataSource(this, QLatin1String(name));
        d->setRecordSource(recordSource);
        d->setRecordsetType(type);
        d->setCaption(caption);
        return d;
    };
    DBD_PRO = source("DBD_PRO", f(TPRO::Table), db::dbOpenSnapshot, QStringLiteral("Produits"));
    DBD_PRO->setReadOnly(true);
    DBD_TARTI = source("DBD_TARTI", sourceArticles(), db::dbOpenDynaset, QStringLiteral("Articles"));
    DBD_TSEC = source("DBD_TSEC", f(TSEC::Table), db::dbOpenTable, QStringLiteral("Sections"));
    DBD_TTRF = source("DBD_TTRF", sourceTarifs(), db::dbOpenDynaset, QStringLiteral("Art. non réf."));

    struct Colonne {
        QString field;
        const char* header;
        double width;
    };
    auto grille = [](QWidget* page, const char* name, ui::DataSource* data, const std::vector<Colonne>& cols) {
        auto* g = new ui::BoundGrid(page, QLatin1String(name));
        g->setMaxCols(int(cols.size()));
        for (int c = 1; c <= int(cols.size()); ++c) {
            g->setDataField(c, cols[size_t(c - 1)].field);
            g->setColHeaderText(c, QString::fromUtf8(cols[size_t(c - 1)].header));
            g->setColWidth(c, cols[size_t(c - 1)].width);
            g->setColLocked(c, true);
        }
        g->setProtect(true);
        g->setDataSource(data);
        return g;
    };
    auto petitBouton = [](QWidget* parent, const QString& name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto bande = [](QWidget* parent, const char* name) {
        auto* w = new QWidget(parent);
        w->setObjectName(QLatin1String(name));
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        return w;
    };
    auto page = [this](const char* name) {
        auto* p = new QWidget(SST_PROD);
        p->setObjectName(QLatin1String(name));
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(2, 2, 2, 2);
        l->setSpacing(2);
        return p;
    };

    // Tab 0: the options.
    QWidget* p0 = page("SST_PROD_Options");
    DBG_PRO = grille(p0, "DBG_PRO", DBD_PRO, {{f(TPRO::CODE), "Code", 10}, {f(TPRO::LIB), "Libellé", 40}});
    p0->layout()->addWidget(DBG_PRO);

    // Tab 1: the stock articles, with the search box and the two strips of tools.
    QWidget* p1 = page("SST_PROD_Articles");
    auto* outils1 = new QHBoxLayout;
    outils1->setSpacing(4);
    CTL_Descr = new QLabel(p1);
    CTL_Descr->setObjectName(QStringLiteral("CTL_Descr"));
    outils1->addWidget(CTL_Descr, 1);
    xPic_Boutons_ListeArti = bande(p1, "xPic_Boutons_ListeArti");
    const char* const rapides[4] = {"Sél.", "Rech.", "Tri", "Init."};
    for (int i = 0; i < 4; ++i) {
        Cmd_Op_ListeArti[size_t(i)] = petitBouton(xPic_Boutons_ListeArti, QStringLiteral("Cmd_Op_ListeArti(%1)").arg(i),
                                                  QString::fromUtf8(rapides[i]), QString::fromUtf8(kOutils[i]));
        xPic_Boutons_ListeArti->layout()->addWidget(Cmd_Op_ListeArti[size_t(i)]);
    }
    outils1->addWidget(xPic_Boutons_ListeArti);
    Pic_Boutons_ListeArti = bande(p1, "Pic_Boutons_ListeArti");
    CTX_BufferArti = new QLineEdit(Pic_Boutons_ListeArti);
    CTX_BufferArti->setObjectName(QStringLiteral("CTX_BufferArti"));
    CTX_BufferArti->setToolTip(QStringLiteral("Recherche code"));
    CTX_BufferArti->setFixedWidth(ui::twipsToPixels(1500));
    Pic_Boutons_ListeArti->layout()->addWidget(CTX_BufferArti);
    const QStyle::StandardPixmap icones[3] = {QStyle::SP_FileDialogListView, QStyle::SP_FileDialogContentsView,
                                              QStyle::SP_ArrowDown};
    for (int i = 0; i < 3; ++i) {
        auto* b = petitBouton(Pic_Boutons_ListeArti, QStringLiteral("Cmd_ToolBarArti(%1)").arg(i), QString(),
                              QString::fromUtf8(kOutils[i]));
        b->setIcon(style()->standardIcon(icones[i]));
        Cmd_ToolBarArti[size_t(i)] = b;
        Pic_Boutons_ListeArti->layout()->addWidget(b);
    }
    Cmd_RazBufferArti = petitBouton(Pic_Boutons_ListeArti, QStringLiteral("Cmd_RazBufferArti"), QString(),
                                    QStringLiteral("Restauration de la liste initiale"));
    Cmd_RazBufferArti->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    Pic_Boutons_ListeArti->layout()->addWidget(Cmd_RazBufferArti);
    outils1->addWidget(Pic_Boutons_ListeArti);
    static_cast<QVBoxLayout*>(p1->layout())->addLayout(outils1);
    DBG_ARTI = grille(p1, "DBG_ARTI", DBD_TARTI,
                      {{f(TARTI::CODART), "Code", 9},
                       {f(TARTI::LIBART), "Désignation", 22},
                       {f(TARTI::FOURN), "Fourn.", 6},
                       {QString(), "En stock", 7},
                       {f(TARTI::QTERES), "Réservé", 7},
                       {f(TARTI::QTEDISP), "Dispo.", 6},
                       {f(TARTI::USER1), " ", 8},
                       {f(TARTI::USER2), " ", 8},
                       {f(TARTI::USER3), " ", 8},
                       {f(TARTI::Type), "Type", 5},
                       {f(TARTI::POIDS), "Poids", 6},
                       {f(TARTI::DESCR), "Infos techniques (clic droit)", 24}});
    DBG_ARTI->setToolTip(QStringLiteral("Articles"));
    p1->layout()->addWidget(DBG_ARTI);
    DBG_ARTI->setRowFillHook([this](ui::RowFill& fill) { Stock_Ligne(fill); });

    // Tab 2: the labour sections.
    QWidget* p2 = page("SST_PROD_Sections");
    DBG_TSEC = grille(p2, "DBG_TSEC", DBD_TSEC, {{f(TSEC::CODSEC), "Section", 8}, {f(TSEC::Libsec), "Libellé", 30}});
    p2->layout()->addWidget(DBG_TSEC);

    // Tab 3: the supplier tariff lines of non-stock articles.
    QWidget* p3 = page("SST_PROD_Tarifs");
    auto* outils3 = new QHBoxLayout;
    outils3->addStretch(1);
    Pic_boutons_ListeTTRF = bande(p3, "Pic_boutons_ListeTTRF");
    CTX_BufferTTRF = new QLineEdit(Pic_boutons_ListeTTRF);
    CTX_BufferTTRF->setObjectName(QStringLiteral("CTX_BufferTTRF"));
    CTX_BufferTTRF->setToolTip(QStringLiteral("Recherche code"));
    CTX_BufferTTRF->setFixedWidth(ui::twipsToPixels(1500));
    Pic_boutons_ListeTTRF->layout()->addWidget(CTX_BufferTTRF);
    for (int i = 0; i < 4; ++i) {
        Cmd_Op_ListeNonRef[size_t(i)] = petitBouton(Pic_boutons_ListeTTRF, QStringLiteral("Cmd_Op_ListeNonRef(%1)").arg(i),
                                                    QString::fromUtf8(rapides[i]), QString::fromUtf8(kOutils[i]));
        Pic_boutons_ListeTTRF->layout()->addWidget(Cmd_Op_ListeNonRef[size_t(i)]);
    }
    outils3->addWidget(Pic_boutons_ListeTTRF);
    static_cast<QVBoxLayout*>(p3->layout())->addLayout(outils3);
    DBG_TTRF = grille(p3, "DBG_TTRF", DBD_TTRF,
                      {{f(TTRF::CODFOURN), "Fournisseur", 10},
                       {f(TTRF::LIBART), "Désignation", 20},
                       {f(TTRF::REFFOURN), "Référence", 10},
                       {f(TTRF::PrixVen), "Prix", 7},
                       {f(TTRF::DatMaj), "à jour au", 9},
                       {f(TTRF::DELAI), "Délai (j)", 8},
                       {f(TTRF::Memo), "mémo", 0},
                       {f(TTRF::PUnit), "Prix Ach", 0},
                       {f(TTRF::UN), "Unit", 0},
                       {f(TTRF::Memo2), "Memo2", 0},
                       {f(TTRF::TauxTVA), "Taux TVA", 9},
                       {f(TTRF::PasDeRemise), "Non rem.", 8}});
    DBG_TTRF->setToolTip(QStringLiteral("Articles non stockés"));
    DBG_TTRF->setCellTypeOf(4, ui::CellTypeNumber);
    DBG_TTRF->setTypeFloatDecimalPlaces(4, 3);
    DBG_TTRF->setCellTypeOf(11, ui::CellTypeNumber);
    DBG_TTRF->setTypeFloatDecimalPlaces(11, 2);
    DBG_TTRF->setCellTypeOf(12, ui::CellTypeCheckBox);
    for (int c = 7; c <= 10; ++c)
        DBG_TTRF->setColHidden(c, true);
    p3->layout()->addWidget(DBG_TTRF);

    SST_PROD->addTab(p0, QStringLiteral("Options"));
    SST_PROD->addTab(p1, QStringLiteral("Articles stock      "));
    SST_PROD->addTab(p2, QStringLiteral("Main d'oeuvre"));
    SST_PROD->addTab(p3, QStringLiteral("Articles non stockés"));
    // The window is made with the article tab current.
    SST_PROD->setCurrentIndex(OngletArticles);
}

void FCOMPO::connectListes()
{
    connect(SST_PROD, &QTabWidget::currentChanged, this, [this](int) { SST_PROD_Click(); });
    auto* focus = new FocusVersListe(SST_PROD, [this]() -> QWidget* {
        switch (SST_PROD->currentIndex()) {
        case OngletOptions: return DBG_PRO;
        case OngletArticles: return DBG_ARTI;
        case OngletSections: return DBG_TSEC;
        case OngletTarifs: return DBG_TTRF;
        default: return nullptr;
        }
    });
    SST_PROD->installEventFilter(focus);
    SST_PROD->tabBar()->installEventFilter(focus);

    auto panneauxCaches = [this] {
        for (const char* nom : {"FRM_Ajuster", "Frm_options"})
            if (auto* w = findChild<QWidget*>(QLatin1String(nom)))
                w->hide();
    };

    // Articles.
    connect(DBG_ARTI, &ui::BoundGrid::Click, this, [this](int, int) {
        services::Marque_Colonne(DBG_ARTI);
        CTL_Descr->hide();
    });
    connect(DBG_ARTI, &ui::BoundGrid::DblClick, this, &FCOMPO::DBG_ARTI_DblClick);
    connect(DBG_ARTI, &ui::BoundGrid::KeyPress, this, [this](int* key) {
        if (*key == 13 && DBG_ARTI->ActiveRow() >= 1 && DBG_ARTI->ActiveCol() >= 1) {
            *key = 0;
            DBG_ARTI_DblClick(DBG_ARTI->ActiveCol(), DBG_ARTI->ActiveRow());
        }
    });
    connect(DBG_ARTI, &ui::BoundGrid::KeyDown, this, &FCOMPO::DBG_ARTI_KeyDown);
    connect(DBG_ARTI, &ui::BoundGrid::RightClick, this, &FCOMPO::DBG_ARTI_RightClick);
    connect(DBG_ARTI, &ui::BoundGrid::GotFocus, this, [this, panneauxCaches] {
        panneauxCaches();
        CTX_BufferArti->clear();
    });
    connect(CTX_BufferArti, &QLineEdit::textChanged, this, [this](const QString& t) {
        QString b = t;
        Recherche_Buffer(b);
    });
    for (int i = 0; i < 3; ++i)
        connect(Cmd_ToolBarArti[size_t(i)], &QPushButton::clicked, this, [this, i] {
            if (SST_PROD->currentIndex() != OngletArticles)
                return;
            qint16 action = qint16(i);
            startup::trapped([&] { services::Outils_Grille(action, DBG_ARTI, DBD_TARTI); },
                             [](const startup::ErrorInfo& e) { ui::MsgBox(e.description, ui::vbOKOnly); });
        });
    for (int i = 0; i < 4; ++i)
        connect(Cmd_Op_ListeArti[size_t(i)], &QPushButton::clicked, this, [this, i] {
            startup::trapped([&] { services::Filtre_Grille(DBD_TARTI, DBG_ARTI, qint16(i)); },
                             [](const startup::ErrorInfo& e) { ui::MsgBox(e.description, ui::vbOKOnly); });
        });
    connect(Cmd_RazBufferArti, &QPushButton::clicked, this, [this] {
        CTX_BufferArti->clear();
        DBG_ARTI->setFocus();
    });

    // Tariff lines.
    connect(DBG_TTRF, &ui::BoundGrid::Click, this, [this](int, int) { services::Marque_Colonne(DBG_TTRF); });
    connect(DBG_TTRF, &ui::BoundGrid::DblClick, this, &FCOMPO::DBG_TTRF_DblClick);
    connect(DBG_TTRF, &ui::BoundGrid::KeyPress, this, [this](int* key) {
        if (*key == 13 && DBG_TTRF->ActiveRow() >= 1 && DBG_TTRF->ActiveCol() >= 1) {
            *key = 0;
            DBG_TTRF_DblClick(DBG_TTRF->ActiveCol(), DBG_TTRF->ActiveRow());
        }
    });
    connect(DBG_TTRF, &ui::BoundGrid::KeyDown, this, &FCOMPO::DBG_TTRF_KeyDown);
    connect(DBG_TTRF, &ui::BoundGrid::GotFocus, this, panneauxCaches);
    connect(CTX_BufferTTRF, &QLineEdit::textChanged, this, [this](const QString& t) {
        QString b = t;
        Recherche_Buffer(b);
    });
    for (int i = 0; i < 4; ++i)
        connect(Cmd_Op_ListeNonRef[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Op_ListeNonRef_Click(i); });

    // Options and sections.
    connect(DBG_PRO, &ui::BoundGrid::DblClick, this, [this](int, int) { DBG_PRO_DblClick(); });
    connect(DBG_PRO, &ui::BoundGrid::KeyPress, this, [this](int* key) {
        if (*key == 13) {
            *key = 0;
            DBG_PRO_DblClick();
        }
    });
    connect(DBG_TSEC, &ui::BoundGrid::DblClick, this, [this](int, int) { DBG_TSEC_DblClick(); });
    connect(DBG_TSEC, &ui::BoundGrid::KeyPress, this, [this](int* key) {
        if (*key == 13) {
            *key = 0;
            DBG_TSEC_DblClick();
        }
    });
    connect(DBG_TSEC, &ui::BoundGrid::GotFocus, this, panneauxCaches);

    // Its caption is short: the bottom bar, already full, gives it no more than its caption needs.
    Cmd_Images->setMinimumWidth(QFontMetrics(ui::designFont()).horizontalAdvance(Cmd_Images->text().remove(QLatin1Char('&')))
                                + Cmd_Images->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, Cmd_Images) * 2 + 4);
    connect(Cmd_Images, &QPushButton::clicked, this, &FCOMPO::Cmd_Images_Click);
}

// ---- Loading ----------------------------------------------------------------------------------

void FCOMPO::Init_Listes()
{
    auto& a = app::applidev();
    ColArti_Code = 1;
    ColArti_Lib = 2;
    ColArti_Fourn = 3;
    ColArti_Stock = 4;
    ColArti_Res = 5;
    ColArti_Dispo = 6;
    ColArti_User1 = 7;
    ColArti_User2 = 8;
    ColArti_User3 = 9;

    auto inaccessible = [](const QString& fichier) {
        ui::Beep();
        ui::MsgBox(TRAD(QStringLiteral("Le fichier ")) + fichier + TRAD(QStringLiteral(" n'est pas accessible.")),
                   ui::vbOKOnly);
    };
    // A list that cannot be read says why and stays empty; the window goes on.
    auto ouvre = [](ui::DataSource* d) {
        startup::trapped([d] { d->Refresh(); },
                         [](const startup::ErrorInfo& e) { ui::MsgBox(e.description, ui::vbOKOnly); });
    };

    // A list goes through the connection the program holds on its file when there is one: its
    // pages stay read from one composition to the next, and what the entry line and the creation
    // windows write through the kept recordsets shows in the list at once.
    auto lie = [](ui::DataSource* d, const QString& fichier, const db::DatabasePtr& ouverte) {
        if (ouverte && ouverte->isOpen()
            && QFileInfo(ouverte->Name()).canonicalFilePath() == QFileInfo(sys::toLocalPath(fichier)).canonicalFilePath())
            d->setDatabase(ouverte);
        else
            d->setDatabaseName(fichier);
    };

    // Making a tab unavailable would select another one: the selection waits for the first
    // activation, which shows the tab the window starts on.
    const QSignalBlocker bloque(SST_PROD);

    // Stock articles.
    SST_PROD->setTabEnabled(OngletArticles, false);
    if (!a.Rep_Stock.isEmpty()) {
        articles::Ouvre_Stock();
        if (!RS_Arti)
            RS_Arti = articles::stock().RS_Arti;
        const QString fichier = a.Rep_Stock + a.Mdb_Stock;
        if (!sys::pathExists(fichier)) {
            DBD_TARTI->setDatabaseName(fichier);
            inaccessible(fichier);
        } else {
            lie(DBD_TARTI, fichier, a.DB_Stock);
            const QString labels[3] = {a.Gl_LabArt1, a.Gl_LabArt2, a.Gl_LabArt3};
            for (int i = 0; i < 3; ++i) {
                const int c = ColArti_User1 + i;
                DBG_ARTI->setColHeaderText(c, labels[i]);
                DBG_ARTI->setColHidden(c, labels[i].isEmpty());
            }
            SST_PROD->setTabEnabled(OngletArticles, true);
            ouvre(DBD_TARTI);
        }
    }

    // Tariff lines.
    SST_PROD->setTabEnabled(OngletTarifs, false);
    const QString achat = a.Rep_Achat + a.Mdb_Achat;
    if (!a.Rep_Achat.isEmpty() && sys::pathExists(achat)) {
        // Read when its tab is first shown: the article list comes first.
        lie(DBD_TTRF, achat, a.DB_Achat);
        SST_PROD->setTabEnabled(OngletTarifs, true);
    } else {
        if (!a.Rep_Achat.isEmpty())
            inaccessible(achat);
        DBD_TTRF->setDatabaseName(QString());
    }

    // Labour sections.
    SST_PROD->setTabEnabled(OngletSections, false);
    const QString prod = a.Rep_Prod + a.Mdb_Prod;
    if (!a.Rep_Prod.isEmpty() && sys::pathExists(prod)) {
        // Read when its tab is first shown, as its selection does for a list without recordset.
        lie(DBD_TSEC, prod, a.DB_Prod);
        SST_PROD->setTabEnabled(OngletSections, true);
    } else {
        if (!a.Rep_Prod.isEmpty())
            inaccessible(prod);
        DBD_TSEC->setDatabaseName(QString());
    }

    // Options, in the quote database that every data source of the window received first.
    if (!DBD_PRO->DatabaseName().isEmpty())
        ouvre(DBD_PRO);
}

void FCOMPO::Premiere_Activation_Listes()
{
    int onglet = SST_PROD->currentIndex();
    if (!app::applidev().Rep_Stock.isEmpty() && SST_PROD->isTabEnabled(OngletArticles)) {
        onglet = OngletArticles;
    } else {
        // Without the stock the window shows its first tab that can be used.
        for (int t = 0; t < SST_PROD->count(); ++t)
            if (SST_PROD->isTabEnabled(t)) {
                onglet = t;
                break;
            }
    }
    // Selected, whether or not it was the current tab already.
    if (onglet == SST_PROD->currentIndex())
        SST_PROD_Click();
    else
        SST_PROD->setCurrentIndex(onglet);
}

void FCOMPO::ouvreTarifs()
{
    if (SST_PROD->currentIndex() != OngletTarifs || DBD_TTRF->Recordset() || DBD_TTRF->DatabaseName().isEmpty())
        return;
    ui::setMousePointer(ui::vbHourglass);
    startup::trapped([this] { DBD_TTRF->Refresh(); },
                     [](const startup::ErrorInfo& e) { ui::MsgBox(e.description, ui::vbOKOnly); });
    ui::setMousePointer(ui::vbDefault);
}

// A tariff line created from the entry line shows in the list at once; a list not read yet reads
// it when its tab first shows.
void FCOMPO::rafraichitTarifs()
{
    if (!DBD_TTRF || !DBD_TTRF->Recordset())
        return;
    startup::trapped([this] { DBD_TTRF->Refresh(); },
                     [](const startup::ErrorInfo& e) { ui::MsgBox(e.description, ui::vbOKOnly); });
}

// ---- The entry line, by its fields' names ----------------------------------------------------

QLineEdit* FCOMPO::champSaisie(const char* nom) const { return findChild<QLineEdit*>(QLatin1String(nom)); }

void FCOMPO::metSaisie(const char* nom, const QString& texte)
{
    if (QLineEdit* e = champSaisie(nom))
        e->setText(texte);
}

void FCOMPO::montreControle(const char* nom, bool visible)
{
    if (auto* w = findChild<QWidget*>(QLatin1String(nom)))
        w->setVisible(visible);
}

void FCOMPO::presentationSaisie(bool verrouille)
{
    for (const char* nom : {"CTX_CODART", "CTX_TPRO_LIB", "CTX_UNITE"}) {
        if (QLineEdit* e = champSaisie(nom)) {
            e->setReadOnly(verrouille);
            QPalette p = e->palette();
            p.setColor(QPalette::Base, verrouille ? kGris : kClair);
            e->setPalette(p);
        }
    }
}

void FCOMPO::focusQuantite()
{
    metSaisie("CTX_QTE", QStringLiteral("0"));
    if (QLineEdit* q = champSaisie("CTX_QTE"))
        q->setFocus();
}

// ---- Tabs -------------------------------------------------------------------------------------

void FCOMPO::SST_PROD_Click()
{
    CTX_BufferArti->clear();
    ouvreTarifs();
    if (!Fl_Init)
        return;
    auto legende = [this](const QString& cadre, const QString& code) {
        if (auto* g = findChild<QGroupBox*>(QStringLiteral("Frm_article")))
            g->setTitle(cadre);
        if (auto* l = findChild<QLabel*>(QStringLiteral("CTL_Prod")))
            l->setText(code);
    };
    const int onglet = SST_PROD->currentIndex();
    switch (onglet) {
    case OngletOptions:
        legende(QStringLiteral("Options"), QStringLiteral("Option"));
        presentationSaisie(false);
        montreControle("CTL_TYPE", false);
        montreControle("CTX_TYPE", false);
        break;
    case OngletArticles: {
        legende(QStringLiteral("Article stock"), QStringLiteral("Code"));
        presentationSaisie(false);
        montreControle("CTL_TYPE", true);
        montreControle("CTX_TYPE", true);
        montreControle("CTX_CODFOURN", false);
        montreControle("CTL_CodFourn", false);
        if (QLineEdit* t = champSaisie("CTX_TYPE")) {
            t->setReadOnly(false);
            QPalette p = t->palette();
            p.setColor(QPalette::Base, kClair);
            t->setPalette(p);
        }
        Pic_Boutons_ListeArti->show();
        Pic_boutons_ListeTTRF->hide();
        break;
    }
    case OngletSections: {
        legende(QStringLiteral("Main d'oeuvre"), QStringLiteral("Section"));
        presentationSaisie(true);
        montreControle("CTL_TYPE", false);
        montreControle("CTX_TYPE", false);
        montreControle("CTX_CODFOURN", false);
        if (!app::applidev().Rep_Prod.isEmpty() && !DBD_TSEC->Recordset() && SST_PROD->isTabEnabled(OngletSections)) {
            ui::setMousePointer(ui::vbHourglass);
            const bool lu = startup::trapped(
                [this] {
                    const auto& a = app::applidev();
                    DBD_TSEC->setDatabaseName(a.Rep_Prod + a.Mdb_Prod);
                    DBD_TSEC->setRecordSource(f(TSEC::Table));
                    DBD_TSEC->Refresh();
                },
                [](const startup::ErrorInfo& e) {
                    ui::MsgBox(QStringLiteral("SST_PROD (Err_GTmps) : (") + QString::number(e.number) + QStringLiteral("): ")
                                   + e.description,
                               ui::vbOKOnly);
                });
            if (!lu) {
                ui::setMousePointer(ui::vbDefault);
                return;
            }
        }
        break;
    }
    case OngletTarifs:
        legende(QStringLiteral("Article non stocké"), QStringLiteral("Réf."));
        presentationSaisie(false);
        metSaisie("CTX_CODFOURN", QString());
        montreControle("CTX_CODFOURN", true);
        montreControle("CTL_CodFourn", true);
        Pic_Boutons_ListeArti->hide();
        Pic_boutons_ListeTTRF->show();
        break;
    default:
        break;
    }
    Cmd_Images->hide();
    if (onglet == OngletArticles)
        Cmd_Images->show();
    ui::setMousePointer(ui::vbDefault);
}

// ---- Finding ----------------------------------------------------------------------------------

void FCOMPO::Recherche_Buffer(QString& Buffer)
{
    if (Buffer.isEmpty())
        return;
    ui::DataSource* d = nullptr;
    QString champ;
    switch (SST_PROD->currentIndex()) {
    case OngletArticles:
        d = DBD_TARTI;
        champ = f(TARTI::CODART);
        break;
    case OngletTarifs:
        d = DBD_TTRF;
        champ = f(TTRF::REFFOURN);
        break;
    default:
        return;
    }
    db::RecordsetPtr rs = d->Recordset();
    if (!rs || (rs->Bof() && rs->Eof()))
        return;
    if (d == DBD_TARTI && d->RecordSource() == sourceArticles()) {
        const std::optional<int> p = premierCodeNonInferieur(rs, Buffer);
        if (p) {
            if (*p < 0)
                d->MoveLast();
            else
                d->setAbsolutePosition(*p);
            return;
        }
    }
    // "The first n characters of the key are not below the typed text" and "the key is not below
    // the typed text" hold for the same rows, and the second is a plain comparison the store can
    // answer from its index. Case does not count: the texts' own collation ignores it.
    startup::trapped(
        [&] {
            d->FindFirst(champ + QStringLiteral(" >= ") + db::quoteText(Buffer));
            if (d->Recordset()->NoMatch())
                d->MoveLast();
        },
        [](const startup::ErrorInfo& e) { ui::MsgBox(e.description, ui::vbOKOnly); });
}

void FCOMPO::DBG_ARTI_KeyDown(int* keyCode, int)
{
    const QChar c = caractereTouche(*keyCode);
    if (!c.isNull()) {
        CTX_BufferArti->setText(CTX_BufferArti->text() + c);
        ui::DoEvents();
        *keyCode = 0;
        ui::setMousePointer(ui::vbDefault);
    } else if (*keyCode == 27) {
        CTX_BufferArti->clear();
        *keyCode = 0;
    } else if (*keyCode == 8) {
        *keyCode = 0;
        const QString t = CTX_BufferArti->text();
        if (!t.isEmpty())
            CTX_BufferArti->setText(t.chopped(1));
    }
}

void FCOMPO::DBG_TTRF_KeyDown(int* keyCode, int)
{
    const QChar c = caractereTouche(*keyCode);
    if (DBG_TTRF->ActiveCol() == 3) {
        if (!c.isNull()) {
            CTX_BufferTTRF->setText(CTX_BufferTTRF->text() + c);
            ui::DoEvents();
            *keyCode = 0;
            ui::setMousePointer(ui::vbDefault);
        } else if (*keyCode == 27) {
            CTX_BufferTTRF->clear();
            *keyCode = 0;
        } else if (*keyCode == 8) {
            *keyCode = 0;
            const QString t = CTX_BufferTTRF->text();
            if (!t.isEmpty())
                CTX_BufferTTRF->setText(t.chopped(1));
        }
        return;
    }
    if (c.isNull())
        return;
    *keyCode = 0;
    Saut_Fournisseur(c.unicode());
}

void FCOMPO::Saut_Fournisseur(int caractere)
{
    db::RecordsetPtr rs = DBD_TTRF->Recordset();
    if (!rs || (rs->Bof() && rs->Eof()))
        return;
    // The hourglass says a jump is running: keys that come meanwhile are dropped.
    if (ui::mousePointer() != ui::vbDefault)
        return;
    ui::setMousePointer(ui::vbHourglass);
    // As for the type-ahead: "the first character of the supplier is not below the key" is
    // "the supplier is not below the key".
    startup::trapped(
        [&] {
            DBD_TTRF->FindFirst(f(TTRF::CODFOURN) + QStringLiteral(" >= ") + db::quoteText(QString(QChar(caractere))));
            if (DBD_TTRF->Recordset()->NoMatch())
                DBD_TTRF->MoveLast();
        },
        [](const startup::ErrorInfo& e) { ui::MsgBox(e.description, ui::vbOKOnly); });
    ui::setMousePointer(ui::vbDefault);
}

// ---- Picks ------------------------------------------------------------------------------------

void FCOMPO::DBG_ARTI_DblClick(int, int row)
{
    if (row <= 0)
        return;
    DBG_ARTI->setCol(ColArti_Code);
    DBG_ARTI->setRow(row);
    const QString code = DBG_ARTI->Text();
    if (!Posit_Arti(code)) {
        ui::MsgBox(TRAD(QStringLiteral("Erreur interne : article introuvable : ")) + code, ui::vbOKOnly);
        return;
    }
    Init_Arti();
    focusQuantite();
}

void FCOMPO::DBG_TTRF_DblClick(int, int row)
{
    if (row <= 0)
        return;
    Init_TTRF(row);
    focusQuantite();
}

QVariant FCOMPO::valeurTarif(int row, const QString& field) const
{
    if (!DBG_TTRF || row <= 0 || field.isEmpty())
        return QVariant();
    // A column of the list shows the field: its value as the list holds it.
    for (int c = 1; c <= DBG_TTRF->MaxCols(); ++c) {
        if (DBG_TTRF->DataField(c).compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (row > DBG_TTRF->MaxRows() && (DBG_TTRF->fetchAll(), row > DBG_TTRF->MaxRows()))
            return QVariant();
        const int col = DBG_TTRF->Col(), r = DBG_TTRF->Row();
        DBG_TTRF->setCol(c);
        DBG_TTRF->setRow(row);
        const QVariant v = DBG_TTRF->Value();
        DBG_TTRF->setCol(col);
        DBG_TTRF->setRow(r);
        return v;
    }
    // Any other field of the table: read from the row's record.
    db::RecordsetPtr rs = DBD_TTRF ? DBD_TTRF->Recordset() : db::RecordsetPtr();
    if (!rs || !rs->hasField(field))
        return QVariant();
    try {
        db::RecordsetPtr c = rs->Clone();
        c->setAbsolutePosition(row - 1);
        return c->value(field);
    } catch (const db::Error&) {
        return QVariant();
    }
}

void FCOMPO::DBG_PRO_DblClick()
{
    db::RecordsetPtr rs = DBD_PRO->Recordset();
    if (!rs || rs->Bof() || rs->Eof())
        return;
    const QVariant pu = rs->value(f(TPRO::PU));
    metSaisie("CTX_CODART", QStringLiteral(" "));
    metSaisie("CTX_UNITE", QString());
    if (nombre(pu) != 0)
        metSaisie("CTX_CODART", services::textOrEmpty(rs->value(f(TPRO::CODE))));
    metSaisie("CTX_TPRO_PU", texteNombre(pu));
    for (const char* nom : {"CTX_PDR", "CTX_CODFOURN", "CTX_TPRO_PU_Bis", "CTX_USER1", "CTX_USER2", "CTX_USER3",
                            "CTX_USER4", "CTX_REMPL", "CTX_CLREM"})
        metSaisie(nom, QString());
    metSaisie("CTX_TPRO_LIB", services::textOrEmpty(rs->value(f(TPRO::LIB))));
    focusQuantite();
    metSaisie("CTX_TYPE", QStringLiteral("O"));
}

void FCOMPO::DBG_TSEC_DblClick()
{
    try {
        db::RecordsetPtr rs = DBD_TSEC->Recordset();
        if (!rs)
            throw db::Error(3021, TRAD(QStringLiteral("Aucun enregistrement en cours.")));
        metSaisie("CTX_CODART", QStringLiteral("MO*") + services::textOrEmpty(rs->value(f(TSEC::CODSEC))));
        metSaisie("CTX_UNITE", QStringLiteral("H"));
        const QVariant revient = rs->value(f(TSEC::CoutHRevient));
        if (Tar_MO == QLatin1String("R")) {
            metSaisie("CTX_TPRO_PU", texteNombre(revient));
        } else if (Tar_MO == QLatin1String("V")) {
            if (Dev_TauxMOCli != 0)
                metSaisie("CTX_TPRO_PU", services::numberText(Dev_TauxMOCli));
            else
                metSaisie("CTX_TPRO_PU", texteNombre(rs->value(f(TSEC::COUTHVENTE))));
        }
        metSaisie("CTX_PDR", texteNombre(revient));
        metSaisie("CTX_TPRO_PU_Bis", QString());
        metSaisie("CTX_TPRO_LIB", services::textOrEmpty(rs->value(f(TSEC::Libsec))));
        for (const char* nom : {"CTX_USER1", "CTX_USER2", "CTX_USER3", "CTX_USER4", "CTX_REMPL", "CTX_CLREM"})
            metSaisie(nom, QString());
        focusQuantite();
        metSaisie("CTX_TYPE", QString());
        metSaisie("CTX_CODFOURN", QString());
    } catch (...) {
        ui::MsgBox(QStringLiteral("Err. import section MO : ") + startup::currentError().description, ui::vbOKOnly);
    }
}

// ---- Stock column and description ---------------------------------------------------------------

void FCOMPO::Stock_Ligne(ui::RowFill& fill)
{
    if (!Fl_Init)
        return;
    if (services::textOrEmpty(fill.value(ColArti_Code)).isEmpty())
        return;
    const double stock = nombre(fill.value(ColArti_Dispo)) + nombre(fill.value(ColArti_Res));
    fill.setValue(ColArti_Stock, services::formatNumber(stock, QStringLiteral("#####0.000")));
}

void FCOMPO::DBG_ARTI_RightClick(int col, int row)
{
    CTL_Descr->hide();
    if (col != 12 || row <= 0)
        return;
    DBG_ARTI->setCol(1);
    DBG_ARTI->setRow(row);
    const QString code = DBG_ARTI->Text();
    QString texte;
    startup::trapped(
        [&] {
            if (Posit_Arti(code) && RS_Arti)
                texte = services::textOrEmpty(RS_Arti->value(f(TARTI::DESCR))).trimmed();
        },
        [](const startup::ErrorInfo&) {});
    if (!texte.isEmpty())
        Affiche_Descr(texte);
}

void FCOMPO::Affiche_Descr(QString& Texte)
{
    auto* bulle = qobject_cast<services::Fbulle*>(ui::findWindow(QStringLiteral("Fbulle")));
    if (!bulle)
        bulle = new services::Fbulle(this);
    QLabel* l = bulle->TxtBulle();
    l->move(ui::twipsToPixels(60), 0);
    l->setVisible(true);
    l->setText(Texte);
    // The label takes the size of its text, within half the screen's width.
    l->setMaximumWidth(ui::twipsToPixels(ui::screenWidthTwips() / 2));
    l->adjustSize();
    const int largeur = ui::pixelsToTwips(l->width()) + 1000;
    const int hauteur = ui::pixelsToTwips(l->height()) + 200;
    ui::moveTwips(bulle, ui::leftTwips(this) + ui::widthTwips(this) / 2, ui::topTwips(this), largeur, hauteur);
    bulle->show();
}

// ---- Tools ------------------------------------------------------------------------------------

void FCOMPO::ToolBar_ListeArti(int& Index)
{
    if (SST_PROD->currentIndex() != OngletTarifs)
        return;
    qint16 action = qint16(Index);
    services::Outils_Grille(action, DBG_ARTI, DBD_TARTI);
}

void FCOMPO::Ajoute_Ligne_TTRF() { DBG_TTRF->setMaxRows(DBG_TTRF->MaxRows() + 1); }

void FCOMPO::Cmd_Op_ListeNonRef_Click(int Index)
{
    if (DBD_TTRF->Tag().isEmpty())
        DBD_TTRF->setTag(DBD_TTRF->RecordSource());
    const int colonne = DBG_TTRF->ActiveCol();
    DBG_TTRF->setCol(colonne);
    const QString champ = colonne >= 1 ? DBG_TTRF->DataField(colonne) : QString();
    DBG_TTRF->setRow(0);
    const QString titre = DBG_TTRF->Text();
    if (Index != services::FiltreRestauration && champ.isEmpty()) {
        // No column, or one without a field: nothing to select, search or sort on.
        ui::Beep();
        ui::MsgBox(TRAD(QStringLiteral("Opération impossible sur cette colonne.")), ui::vbOKOnly);
        return;
    }

    // The statement is made again from its parts: the non-stock restriction, the selection typed
    // (a quoted value), and the order.
    auto requete = [this] {
        QString condition = f(TTRF::CODART) + QStringLiteral(" = ") + db::quoteText(f(TTRF::NonStockCode));
        if (selTarif_)
            condition += QStringLiteral(" And Left(") + selChampTarif_ + QStringLiteral(", ")
                         + QString::number(selValeurTarif_.size()) + QStringLiteral(") = ") + db::quoteText(selValeurTarif_);
        const QString ordre = triTarif_.isEmpty() ? f(TTRF::CODFOURN) + QStringLiteral(", ") + f(TTRF::REFFOURN) : triTarif_;
        return QStringLiteral("Select * From ") + f(TTRF::Table) + QStringLiteral(" Where ") + condition
               + QStringLiteral(" Order by ") + ordre;
    };

    const QString avant = DBD_TTRF->RecordSource();
    const bool selAvant = selTarif_;
    const QString champAvant = selChampTarif_, valeurAvant = selValeurTarif_, triAvant = triTarif_;
    bool change = false;
    switch (Index) {
    case services::FiltreCritere:
        selValeurTarif_ = ui::InputBox(TRAD(QStringLiteral("Critère de sélection (")) + titre + QStringLiteral(") : ")).trimmed();
        selChampTarif_ = champ;
        selTarif_ = true;
        DBD_TTRF->setRecordSource(requete());
        change = true;
        break;
    case services::FiltreRecherche: {
        const QString v = ui::InputBox(TRAD(QStringLiteral("Expression à rechercher (")) + titre + QStringLiteral(") : "));
        // Found nothing: the list stays where it was, and nothing is said.
        startup::trapped(
            [&] { DBD_TTRF->FindFirst(QStringLiteral("Instr(1, ") + champ + QStringLiteral(", ") + db::quoteText(v) + QStringLiteral(") <> 0")); },
            [](const startup::ErrorInfo& e) { ui::MsgBox(e.description, ui::vbOKOnly); });
        break;
    }
    case services::FiltreClassement:
        triTarif_ = champ;
        DBD_TTRF->setRecordSource(requete());
        change = true;
        break;
    case services::FiltreRestauration:
        if (DBD_TTRF->RecordSource() != DBD_TTRF->Tag()) {
            selTarif_ = false;
            selChampTarif_.clear();
            selValeurTarif_.clear();
            triTarif_.clear();
            DBD_TTRF->setRecordSource(DBD_TTRF->Tag());
            change = true;
        }
        break;
    default:
        break;
    }
    if (change) {
        DBG_TTRF->setRedraw(false);
        if (DBG_TTRF->VirtualMode())
            DBG_TTRF->setVirtualMaxRows(-1);
        else
            DBG_TTRF->setMaxRows(0);
        startup::trapped([this] { DBD_TTRF->Refresh(); },
                         [&](const startup::ErrorInfo& e) {
                             // The list shows what it showed before.
                             ui::MsgBox(e.description, ui::vbOKOnly);
                             selTarif_ = selAvant;
                             selChampTarif_ = champAvant;
                             selValeurTarif_ = valeurAvant;
                             triTarif_ = triAvant;
                             DBD_TTRF->setRecordSource(avant);
                             startup::trapped([this] { DBD_TTRF->Refresh(); }, [](const startup::ErrorInfo&) {});
                         });
        DBG_TTRF->setRedraw(true);
    }
    DBG_TTRF->SetActiveCell(colonne, DBG_TTRF->ActiveRow());
}

// The documents and pictures linked to the article of the list's active row. An article without
// documents, an empty code or no document-link database does nothing more.
void FCOMPO::Cmd_Images_Click()
{
    if (!DBG_ARTI)
        return;
    DBG_ARTI->setFocus();
    const int row = DBG_ARTI->ActiveRow();
    if (row < 1)
        return;
    auto lu = [&](int colonne) {
        DBG_ARTI->setRow(row);
        DBG_ARTI->setCol(colonne);
        return DBG_ARTI->Text().trimmed();
    };
    const QString code = lu(ColArti_Code), designation = lu(ColArti_Lib);
    if (!code.isEmpty())
        startup::Affiche_DocumentsArticle(this, code, designation);
}

}  // namespace composition
