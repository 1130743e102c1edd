/*
 * Builds a complete demo suite on disk: a folder tree, a settings file, a path database and one
 * database per application, all filled from constant tables in the code. The layout object
 * computes every path once, and each writer takes it, creates its own database and inserts its
 * rows. The databases refer to each other by plain values such as article codes, customer codes,
 * the job A26-0041 and quote numbers, and nothing here checks that these agree, so a code changed
 * in one table has to be changed in the others. The entry point creates the folders before running
 * the writers. If a writer throws, it empties or removes the folder and passes the exception on.
 */
#include "demo/demo_suite.h"

#include "data/databases.h"
#include "data/names.h"
#include "data/rows.h"
#include "platform/db/db.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <tuple>

#include <utility>

namespace demo {

namespace {

using Row = data::RowValues;
using TableWriter = data::RowWriter;

// The shared value for a field left empty. It is a QVariant, so the other branch of a conditional
// has to be wrapped in QVariant too, as the rows below do.
const QVariant Null;

// Adds the slash only when it is missing: "/a" and "/a/" both give "/a/". An empty folder gives
// "/", the root of the file system, so callers must pass a real folder.
QString withSlash(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

// ---------------------------------------------------------------------------------------------
// Settings file and path database

void writeSettings(const SuiteLayout& layout)
{
    // Read up to the first empty line: no empty line inside. Plain ASCII, lines ended by CR LF,
    // as the suite's other modules write it.
    const QStringList lines{
        QStringLiteral("[MURALDIS]"),
        QStringLiteral("MIRE=ON"),
        QStringLiteral("DEVCAL=%1").arg(QLatin1String(DefaultSalesman)),
        QStringLiteral("SITE=01"),
        QStringLiteral("CALENDRIER=0"),
        QStringLiteral("[KORVANEX]"),
        QStringLiteral("DEVSOC=%1").arg(QLatin1String(DefaultCompany)),
        QStringLiteral("LANGUE=0"),
        QStringLiteral("CHARSET=0"),
        QStringLiteral("FONT=Arial"),
    };
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure leaves no
    // half-written settings file under the final name.
    QSaveFile file(layout.settingsFile());
    if (!file.open(QIODevice::WriteOnly))
        throw DemoError(QStringLiteral("cannot write %1: %2").arg(layout.settingsFile(), file.errorString()));
    // The join sets CR LF between the lines and the addition ends the last one. A character
    // outside Latin-1 would become a question mark, so the constants inserted above must stay
    // plain. The result of write is not tested here because commit returns false after a failed
    // write.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    if (!file.commit())
        throw DemoError(QStringLiteral("cannot write %1: %2").arg(layout.settingsFile(), file.errorString()));
}

// Writes one row per application, with its number, the bare name of its database file and the data
// folder in a separate field. The file name comes from databaseFile, so this table and the files
// written later cannot drift apart.
void writePathDatabase(const SuiteLayout& layout)
{
    // The database handle is declared before the writer that refers to it, so the writer is
    // destroyed first at the end of the function. The other writers keep the same order.
    auto database = data::createPathDatabase(layout.pathDatabase());
    TableWriter w(*database, data::TPATH::Table);
    // The loop needs the application numbers from Stock to Purchasing to be contiguous:
    // databaseFile throws a DemoError for a number it does not know, which would end the whole
    // run. A new application inside this range needs a case there as well.
    for (int appli = data::appli::Stock; appli <= data::appli::Purchasing; ++appli)
        w.add({{data::TPATH::NumAppli, appli},
               {data::TPATH::NOMMDB, QFileInfo(layout.databaseFile(appli)).fileName()},
               {data::TPATH::path, layout.dataFolder}});
}

// ---------------------------------------------------------------------------------------------
// Stock database: families, thirty articles, bills of materials, parameters

struct Article {
    // The key by which bills of materials, routings, tariff lines, price bands and linked
    // documents refer to the article. These references are separate literals, so renaming a code
    // means searching for it in all those tables.
    const char* code;
    const char* label;
    const char* type;      // "A" bought, "F" made
    // Null for bought articles, and then stored as an empty field instead of a text.
    const char* subType;   // "FIN", "SEM" for made articles
    const char* unit;
    // One of the family codes written by writeStock; it is stored as a plain value in USER1, under
    // the label "Famille" set in the parameters.
    const char* family;    // kept in the first user field
    // Null for made articles. A code given here should also be among the suppliers in
    // writePurchasing, which lie in another database.
    const char* supplier;
    // The second value is a percentage added to the first when the minimum price is computed: 4.20
    // with 10 gives 4.62 before the margin. It is 0 for the made articles.
    double pmp, coeffrg, pvu1, pvu2, weight;
    // Selects the column of the discount grid in writeCommercial, so it must be A, B or C to find
    // a rate there.
    const char* discountClass;
};

// The texts are UTF-8 and are converted with fromUtf8 when written, because Latin-1 conversion
// would spoil the accents. The order counts: the stock quantities and storage places are computed
// from the position, so a row inserted in the middle changes those of the bought articles after
// it. Adding at the end leaves the existing values alone.
const Article kArticles[] = {
    {"TUBE40X40X2", "Tube carré acier 40x40 ép. 2", "A", nullptr, "ML", "ACI", "ACINORD", 4.20, 10, 7.90, 7.10, 2.31, "A"},
    {"TUBE30X30X2", "Tube carré acier 30x30 ép. 2", "A", nullptr, "ML", "ACI", "ACINORD", 3.10, 10, 5.90, 5.30, 1.68, "A"},
    {"TUBE20X20X15", "Tube carré acier 20x20 ép. 1,5", "A", nullptr, "ML", "ACI", "ACINORD", 1.85, 10, 3.60, 3.20, 0.82, "A"},
    {"TUBERD33", "Tube rond acier diam. 33,7", "A", nullptr, "ML", "ACI", "ACINORD", 3.60, 10, 6.80, 6.10, 2.55, "A"},
    {"FER-PLAT40X5", "Fer plat acier 40x5", "A", nullptr, "ML", "ACI", "ACINORD", 2.05, 10, 3.95, 3.55, 1.57, "A"},
    {"CORNIERE40", "Cornière acier 40x40x4", "A", nullptr, "ML", "ACI", "ACINORD", 2.80, 10, 5.30, 4.80, 2.42, "A"},
    {"TOLE15-2000", "Tôle acier 1,5 mm 1000x2000", "A", nullptr, "UN", "TOL", "ACINORD", 38.50, 8, 69.00, 62.00, 23.55, "A"},
    {"TOLE30-2000", "Tôle acier 3 mm 1000x2000", "A", nullptr, "UN", "TOL", "ACINORD", 74.00, 8, 129.00, 116.00, 47.10, "A"},
    {"TOLEALU20", "Tôle aluminium 2 mm 1000x2000", "A", nullptr, "UN", "TOL", "ACINORD", 96.00, 8, 165.00, 149.00, 10.80, "B"},
    {"GOND-16", "Gond à sceller diam. 16", "A", nullptr, "UN", "QUI", "QUINCAPRO", 6.40, 5, 12.50, 11.20, 0.45, "B"},
    {"PAUMELLE-120", "Paumelle à souder 120 mm", "A", nullptr, "UN", "QUI", "QUINCAPRO", 3.20, 5, 6.40, 5.80, 0.30, "B"},
    {"SERRURE-PORT", "Serrure de portail en applique", "A", nullptr, "UN", "QUI", "QUINCAPRO", 42.00, 5, 79.00, 71.00, 1.20, "B"},
    {"BUTEE-SOL", "Butée de sol pour portail", "A", nullptr, "UN", "QUI", "QUINCAPRO", 9.80, 5, 18.90, 17.00, 0.90, "B"},
    {"VIS-M8X30", "Vis TH M8x30 zinguée (boîte de 100)", "A", nullptr, "BTE", "QUI", "QUINCAPRO", 11.50, 5, 21.90, 19.70, 1.10, "C"},
    {"CHEVILLE-M10", "Cheville chimique M10 (boîte de 10)", "A", nullptr, "BTE", "QUI", "QUINCAPRO", 18.90, 5, 34.50, 31.00, 0.60, "C"},
    {"FIL-SOUD08", "Fil de soudure acier 0,8 mm", "A", nullptr, "KG", "PEI", "QUINCAPRO", 5.60, 5, 10.90, 9.80, 1.00, "C"},
    {"DISQUE-125", "Disque à tronçonner 125 mm", "A", nullptr, "UN", "PEI", "QUINCAPRO", 1.45, 5, 2.90, 2.60, 0.06, "C"},
    {"PEINT-7016", "Peinture gris anthracite RAL 7016", "A", nullptr, "L", "PEI", "PEINTOUEST", 14.20, 5, 24.90, 22.40, 1.30, "B"},
    {"PEINT-9005", "Peinture noir foncé RAL 9005", "A", nullptr, "L", "PEI", "PEINTOUEST", 13.80, 5, 24.50, 22.00, 1.30, "B"},
    {"PRIMAIRE-ZN", "Primaire zinc anticorrosion", "A", nullptr, "L", "PEI", "PEINTOUEST", 16.50, 5, 29.00, 26.10, 1.50, "B"},
    {"DILUANT", "Diluant synthétique", "A", nullptr, "L", "PEI", "PEINTOUEST", 5.90, 5, 10.90, 9.80, 0.90, "C"},
    {"MASTIC-CAR", "Mastic de carrosserie polyester", "A", nullptr, "KG", "CAR", "CARPIECES", 12.40, 5, 22.90, 20.60, 1.00, "C"},
    {"AILE-AVG", "Aile avant gauche utilitaire", "A", nullptr, "UN", "CAR", "CARPIECES", 145.00, 5, 239.00, 215.00, 4.80, "A"},
    {"PARECHOC-AV", "Pare-chocs avant utilitaire", "A", nullptr, "UN", "CAR", "CARPIECES", 210.00, 5, 345.00, 310.00, 6.20, "A"},
    {"PORTAIL-300", "Portail battant deux vantaux 3 m", "F", "FIN", "UN", "FAB", nullptr, 612.00, 0, 1490.00, 1340.00, 96.00, "A"},
    {"VANTAIL-150", "Vantail de portail 1,50 m", "F", "SEM", "UN", "FAB", nullptr, 148.00, 0, 390.00, 350.00, 44.00, "A"},
    {"GARDE-CORPS-2M", "Garde-corps acier droit 2 m", "F", "FIN", "UN", "FAB", nullptr, 182.00, 0, 495.00, 445.00, 28.00, "A"},
    {"MAIN-COURANTE", "Main courante tube rond 2 m", "F", "SEM", "UN", "FAB", nullptr, 64.00, 0, 165.00, 149.00, 6.00, "A"},
    {"ESCALIER-DROIT", "Escalier droit acier 12 marches", "F", "FIN", "UN", "FAB", nullptr, 1390.00, 0, 3450.00, 3100.00, 310.00, "A"},
    {"LIMON-3M", "Limon acier 3 m", "F", "SEM", "UN", "FAB", nullptr, 212.00, 0, 520.00, 470.00, 68.00, "A"},
    {"PLATINE-ANC", "Platine d'ancrage de limon", "F", "SEM", "UN", "FAB", nullptr, 18.00, 0, 46.00, 41.00, 3.20, "A"},
};

// One line of a bill of materials, linking two articles by code. Both codes must exist in
// kArticles, and a parent must never be reached again through its own children, or a program that
// expands the bill would not come to an end.
struct Link {
    const char* parent;
    const char* child;
    // Position within the parent's bill; it starts again at 1 for each parent.
    int order;
    // Quantity for one parent, in the child's own unit. Quantities multiply down the levels: a
    // PORTAIL-300 takes 2 VANTAIL-150 at 6.2 ML of TUBE40X40X2 each, so 12.4 ML for one gate.
    double quantity;
};

// Two levels: a finished article holds a semi-finished one, which holds bought articles; three
// for the staircase, whose stringers hold their anchor plates. No bill holds its own article.
const Link kLinks[] = {
    {"PORTAIL-300", "VANTAIL-150", 1, 2},      {"PORTAIL-300", "GOND-16", 2, 4},
    {"PORTAIL-300", "SERRURE-PORT", 3, 1},     {"PORTAIL-300", "BUTEE-SOL", 4, 1},
    {"PORTAIL-300", "PRIMAIRE-ZN", 5, 1.5},    {"PORTAIL-300", "PEINT-7016", 6, 2.5},
    {"VANTAIL-150", "TUBE40X40X2", 1, 6.2},    {"VANTAIL-150", "TUBE20X20X15", 2, 9.5},
    {"VANTAIL-150", "PAUMELLE-120", 3, 2},     {"VANTAIL-150", "FIL-SOUD08", 4, 0.4},
    {"VANTAIL-150", "DISQUE-125", 5, 2},       {"GARDE-CORPS-2M", "MAIN-COURANTE", 1, 1},
    {"GARDE-CORPS-2M", "TUBE20X20X15", 2, 8},  {"GARDE-CORPS-2M", "FER-PLAT40X5", 3, 1.2},
    {"GARDE-CORPS-2M", "CHEVILLE-M10", 4, 0.4}, {"GARDE-CORPS-2M", "PEINT-9005", 5, 1},
    {"MAIN-COURANTE", "TUBERD33", 1, 2.1},     {"MAIN-COURANTE", "FER-PLAT40X5", 2, 0.3},
    {"MAIN-COURANTE", "FIL-SOUD08", 3, 0.15},  {"ESCALIER-DROIT", "LIMON-3M", 1, 2},
    {"ESCALIER-DROIT", "TOLE30-2000", 2, 1.5}, {"ESCALIER-DROIT", "CORNIERE40", 3, 4.8},
    {"ESCALIER-DROIT", "VIS-M8X30", 4, 0.5},   {"ESCALIER-DROIT", "PRIMAIRE-ZN", 5, 2},
    {"LIMON-3M", "TOLE30-2000", 1, 0.5},       {"LIMON-3M", "CORNIERE40", 2, 3},
    {"LIMON-3M", "FIL-SOUD08", 3, 0.3},       {"LIMON-3M", "PLATINE-ANC", 4, 2},
    {"PLATINE-ANC", "TOLE30-2000", 1, 0.05},   {"PLATINE-ANC", "VIS-M8X30", 2, 0.04},
};

// Fills the stock database from the constant tables above: first the labels and families, then the
// articles, their bills and a few material issues. The article loop also derives the values that
// the constant table does not hold, such as the minimum price and the quantities in stock.
void writeStock(const SuiteLayout& layout)
{
    auto database = data::createStockDatabase(layout.databaseFile(data::appli::Stock));

    // A temporary writer is enough for a table that gets a single row. The three LABART labels
    // name the free article fields USER1 to USER3 filled below, and LABIMP1 names the field in
    // which the material issues carry their job number.
    TableWriter(*database, data::TPARA::Table)
        .add({{data::TPARA::LABART1, QStringLiteral("Famille")},
              {data::TPARA::LABART2, QStringLiteral("Norme")},
              {data::TPARA::LABART3, QStringLiteral("Finition")},
              {data::TPARA::NBRDEC, 2},
              {data::TPARA::LABIMP1, QStringLiteral("Affaire")},
              {data::TPARA::LABIMP2, QStringLiteral("Atelier")},
              {data::TPARA::GestLots, false},
              {data::TPARA::MultiEmpl, false}});

    // The pairs are spelled out because a loop over a braced list needs elements of one type;
    // std::pair turns literals of different lengths into the same pair of pointers. The TUBE
    // family has no article in kArticles: it is there for the composed codes described next.
    TableWriter families(*database, data::TFAM::Table);
    for (const auto& [code, label] : {std::pair{"ACI", "Aciers et tubes"}, std::pair{"TOL", "Tôles"},
                                      std::pair{"QUI", "Quincaillerie"},
                                      std::pair{"PEI", "Peintures et consommables"},
                                      std::pair{"CAR", "Pièces de carrosserie"},
                                      std::pair{"FAB", "Ensembles fabriqués"}, std::pair{"TUBE", "Tubes sur mesure"}})
        families.add({{data::TFAM::CODE, QString::fromUtf8(code)}, {data::TFAM::LIB, QString::fromUtf8(label)}});

    // A family whose codes are composed: TUBE + section (3 digits) + "-" + thickness (2 digits).
    TableWriter segments(*database, data::TFAM_DETAIL::Table);
    // NUMORD orders the segments and starts again at 1 for each family, while LONG_ gives the
    // width of each. For TUBE the widths 3, 1 and 2 make six characters after the family code.
    segments.add({{data::TFAM_DETAIL::CODE, QStringLiteral("TUBE")}, {data::TFAM_DETAIL::NUMORD, 1},
                  {data::TFAM_DETAIL::TYPE, QStringLiteral("N")}, {data::TFAM_DETAIL::LONG_, 3},
                  {data::TFAM_DETAIL::NBRDEC, 0}, {data::TFAM_DETAIL::TITRE, QStringLiteral("Section (mm)")}});
    // In a segment of type K the title holds the fixed character itself, here the hyphen, and not
    // a caption for an input. Its length of 1 must match that text.
    segments.add({{data::TFAM_DETAIL::CODE, QStringLiteral("TUBE")}, {data::TFAM_DETAIL::NUMORD, 2},
                  {data::TFAM_DETAIL::TYPE, QStringLiteral("K")}, {data::TFAM_DETAIL::LONG_, 1},
                  {data::TFAM_DETAIL::NBRDEC, 0}, {data::TFAM_DETAIL::TITRE, QStringLiteral("-")}});
    // Two digits of which one is a decimal, unlike the section above, which has none.
    segments.add({{data::TFAM_DETAIL::CODE, QStringLiteral("TUBE")}, {data::TFAM_DETAIL::NUMORD, 3},
                  {data::TFAM_DETAIL::TYPE, QStringLiteral("N")}, {data::TFAM_DETAIL::LONG_, 2},
                  {data::TFAM_DETAIL::NBRDEC, 1}, {data::TFAM_DETAIL::TITRE, QStringLiteral("Epaisseur")}});
    // Hardware codes: QUI + a kind of four letters + "-" + a diameter of two digits.
    segments.add({{data::TFAM_DETAIL::CODE, QStringLiteral("QUI")}, {data::TFAM_DETAIL::NUMORD, 1},
                  {data::TFAM_DETAIL::TYPE, QStringLiteral("C")}, {data::TFAM_DETAIL::LONG_, 4},
                  {data::TFAM_DETAIL::NBRDEC, 0}, {data::TFAM_DETAIL::TITRE, QStringLiteral("Type (4 lettres)")}});
    // The hyphen between kind and diameter, a fixed character as in the TUBE family. With widths
    // 4, 1 and 2 a hardware code has seven characters after QUI.
    segments.add({{data::TFAM_DETAIL::CODE, QStringLiteral("QUI")}, {data::TFAM_DETAIL::NUMORD, 2},
                  {data::TFAM_DETAIL::TYPE, QStringLiteral("K")}, {data::TFAM_DETAIL::LONG_, 1},
                  {data::TFAM_DETAIL::NBRDEC, 0}, {data::TFAM_DETAIL::TITRE, QStringLiteral("-")}});
    segments.add({{data::TFAM_DETAIL::CODE, QStringLiteral("QUI")}, {data::TFAM_DETAIL::NUMORD, 3},
                  {data::TFAM_DETAIL::TYPE, QStringLiteral("N")}, {data::TFAM_DETAIL::LONG_, 2},
                  {data::TFAM_DETAIL::NBRDEC, 0}, {data::TFAM_DETAIL::TITRE, QStringLiteral("Diamètre (mm)")}});

    TableWriter articles(*database, data::TARTI::Table);
    // Position of the article, counted from 1. Quantities, aisle and bin are computed from it, so
    // the demo data look varied and yet come out the same at each run.
    int n = 0;
    for (const Article& a : kArticles) {
        ++n;
        // Compares the characters, not the pointers: a plain == between two const char* would
        // compare addresses. The flag then chooses between the values of a made article and those
        // of a bought one in the row below.
        const bool made = QLatin1String(a.type) == QLatin1String("F");
        // PVUMIN is the cost plus its percentage plus 10 percent, rounded to cents: for
        // TUBE40X40X2, 4.20 * 1.10 * 110 is 508.2, rounded to 508, so 5.08. Bought articles get 10
        // to 70 in stock and 0 to 2 reserved, so the reserved quantity stays below the stock. The
        // first article (n = 1) gets 20 available, 1 reserved, aisle A2 and bin 01; the seventh
        // gets 10, 1, A4 and 07. Made articles have no stock and no storage place.
        articles.add({
            {data::TARTI::CODART, QString::fromUtf8(a.code)},
            {data::TARTI::LIBART, QString::fromUtf8(a.label)},
            {data::TARTI::libart2, Null},
            {data::TARTI::Type, QString::fromUtf8(a.type)},
            {data::TARTI::Sous_Type, a.subType ? QVariant(QString::fromUtf8(a.subType)) : Null},
            {data::TARTI::UNST_LIB, QString::fromUtf8(a.unit)},
            {data::TARTI::UNACH_LIB, QString::fromUtf8(a.unit)},
            {data::TARTI::FOURN, a.supplier ? QVariant(QString::fromUtf8(a.supplier)) : Null},
            {data::TARTI::PMP, a.pmp},
            {data::TARTI::COEFFRG, a.coeffrg},
            {data::TARTI::COEFU1, made ? 140.0 : 80.0},
            {data::TARTI::COEFU2, made ? 120.0 : 62.0},
            {data::TARTI::PVU1, a.pvu1},
            {data::TARTI::PVU2, a.pvu2},
            {data::TARTI::PVUMIN, std::round(a.pmp * (1 + a.coeffrg / 100) * 110) / 100},
            {data::TARTI::POIDS, a.weight},
            {data::TARTI::QTE_LANC, made ? 1.0 : 0.0},
            {data::TARTI::QTEDISP, made ? 0.0 : double(10 * (n % 7 + 1))},
            {data::TARTI::QTERES, made ? 0.0 : double(n % 3)},
            {data::TARTI::CLREM, QString::fromUtf8(a.discountClass)},
            {data::TARTI::USER1, QString::fromUtf8(a.family)},
            {data::TARTI::USER2, made ? QVariant(QStringLiteral("NF EN 1090")) : Null},
            {data::TARTI::USER3, made ? QVariant(QStringLiteral("Thermolaqué")) : Null},
            {data::TARTI::USER4, Null},
            {data::TARTI::DESCR, made ? QVariant(QStringLiteral("Fabrication en atelier, soudure MIG, finition peinture.")) : Null},
            {data::TARTI::INFOS, Null},
            {data::TARTI::ALLEE, made ? Null : QVariant(QStringLiteral("A%1").arg(n % 4 + 1))},
            {data::TARTI::POSTE, made ? Null : QVariant(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')))},
            {data::TARTI::Desactive, false},
        });
    }

    // Both variant fields hold "00", the same value as the routings in the production database, so
    // a bill and a routing of one article carry matching variants. The two application fields stay
    // empty.
    TableWriter links(*database, data::TLIEN::Table);
    for (const Link& l : kLinks)
        links.add({{data::TLIEN::PERE, QString::fromUtf8(l.parent)},
                   {data::TLIEN::VARPERE, QStringLiteral("00")},
                   {data::TLIEN::FILS, QString::fromUtf8(l.child)},
                   {data::TLIEN::VARFILS, QStringLiteral("00")},
                   {data::TLIEN::NUMORD, l.order},
                   {data::TLIEN::QTEUNI, l.quantity},
                   {data::TLIEN::DebApplic, Null},
                   {data::TLIEN::FinApplic, Null}});

    // Issues of material to the job of dossier DUR 10, for the job statistics.
    TableWriter moves(*database, data::TMVTS::Table);
    // Quantity and unit price of three issues, worth 44.40, 15.12 and 49.50, so 109.02 in all for
    // the job. The prices equal the PMP of TUBE20X20X15, TUBERD33 and PRIMAIRE-ZN, but no article
    // code is stored; the job number in IMP1 is what ties the rows to the job.
    for (const auto& [qty, price] : {std::pair{24.0, 1.85}, std::pair{4.2, 3.60}, std::pair{3.0, 16.50}})
        moves.add({{data::TMVTS::IMP1, QStringLiteral("A26-0041")}, {data::TMVTS::QTE, qty},
                   {data::TMVTS::PU, price}, {data::TMVTS::CODMVT, QStringLiteral("S")}});
}

// ---------------------------------------------------------------------------------------------
// Production database: three sections with cost and sale rates, routings of the made articles

void writeProduction(const SuiteLayout& layout)
{
    // A database of its own, so the article codes used below point into the stock database by
    // value only.
    auto database = data::createProductionDatabase(layout.databaseFile(data::appli::Production));

    // The section codes are the keys used by the routing operations and by the hours spent. PEI is
    // also a family code in the stock database, but the two have nothing to do with each other.
    TableWriter sections(*database, data::TSEC::Table);
    sections.add({{data::TSEC::CODSEC, QStringLiteral("DEB")}, {data::TSEC::Libsec, QStringLiteral("Débit - usinage")},
                  {data::TSEC::CoutHRevient, 32.0}, {data::TSEC::COUTHVENTE, 46.0}});
    sections.add({{data::TSEC::CODSEC, QStringLiteral("SOU")}, {data::TSEC::Libsec, QStringLiteral("Soudure - assemblage")},
                  {data::TSEC::CoutHRevient, 38.0}, {data::TSEC::COUTHVENTE, 55.0}});
    sections.add({{data::TSEC::CODSEC, QStringLiteral("PEI")}, {data::TSEC::Libsec, QStringLiteral("Peinture")},
                  {data::TSEC::CoutHRevient, 35.0}, {data::TSEC::COUTHVENTE, 50.0}});

    // One operation of a routing, with preparation time and time per piece kept apart because they
    // go to separate fields.
    struct Op {
        const char* article;
        // Order within the article's routing. The numbers used are 1, 6 and 11, which leaves four
        // free between neighbours for an operation added later.
        int number;
        // Must be one of the three section codes written above, since the hourly rates are kept
        // there and not in the operation.
        const char* section;
        const char* label;
        double prep, perPiece;
    };
    // Each made article of kArticles has at least two operations here and no bought article has
    // one. A new article of type "F" needs its lines here to have a routing like the others.
    const Op ops[] = {
        {"PORTAIL-300", 1, "DEB", "Débit et préparation", 0.5, 1.0},
        {"PORTAIL-300", 6, "SOU", "Assemblage et soudure", 0.25, 3.5},
        {"PORTAIL-300", 11, "PEI", "Primaire et deux couches de finition", 0.5, 2.0},
        {"VANTAIL-150", 1, "DEB", "Débit des tubes", 0.25, 1.5},
        {"VANTAIL-150", 6, "SOU", "Soudure du cadre et des barreaux", 0, 2.5},
        {"GARDE-CORPS-2M", 1, "DEB", "Débit et perçage des platines", 0.25, 1.0},
        {"GARDE-CORPS-2M", 6, "SOU", "Assemblage et soudure", 0, 2.0},
        {"GARDE-CORPS-2M", 11, "PEI", "Peinture", 0.25, 0.75},
        {"MAIN-COURANTE", 1, "DEB", "Cintrage et débit", 0, 0.5},
        {"MAIN-COURANTE", 6, "SOU", "Soudure des supports", 0, 0.75},
        {"ESCALIER-DROIT", 1, "DEB", "Débit des marches", 0.5, 2.0},
        {"ESCALIER-DROIT", 6, "SOU", "Assemblage des marches sur limons", 0.5, 6.0},
        {"ESCALIER-DROIT", 11, "PEI", "Primaire anticorrosion", 0.5, 1.5},
        {"LIMON-3M", 1, "DEB", "Découpe et perçage", 0.25, 1.0},
        {"LIMON-3M", 6, "SOU", "Soudure des cornières", 0, 1.5},
        {"PLATINE-ANC", 1, "DEB", "Découpe et perçage de la platine", 0.25, 0.2},
        {"PLATINE-ANC", 6, "SOU", "Soudure des goujons", 0, 0.3},
    };
    // The variant "00" matches the one in the bills of materials, and neither note nor supplier is
    // set.
    TableWriter routing(*database, data::TGAM::Table);
    for (const Op& op : ops)
        routing.add({{data::TGAM::Codart, QString::fromUtf8(op.article)},
                     {data::TGAM::Vargam, QStringLiteral("00")},
                     {data::TGAM::Numope, op.number},
                     {data::TGAM::CodSec, QString::fromUtf8(op.section)},
                     {data::TGAM::Libope, QString::fromUtf8(op.label)},
                     {data::TGAM::TmpPrep, op.prep},
                     {data::TGAM::TmpPie, op.perPiece},
                     {data::TGAM::Note, Null},
                     {data::TGAM::CodFourn, Null}});

    // Hours spent on the job, one row per section. NbrHRea is passed as text with a decimal point,
    // unlike the numeric fields around it. The three rows add up to 23.75 hours; at the cost rates
    // above that is 208 + 532 + 113.75 = 853.75.
    TableWriter hours(*database, data::THEU::Table);
    hours.add({{data::THEU::NumAff, QStringLiteral("A26-0041")}, {data::THEU::CodSec, QStringLiteral("DEB")},
               {data::THEU::NbrHRea, QStringLiteral("6.5")}});
    hours.add({{data::THEU::NumAff, QStringLiteral("A26-0041")}, {data::THEU::CodSec, QStringLiteral("SOU")},
               {data::THEU::NbrHRea, QStringLiteral("14")}});
    hours.add({{data::THEU::NumAff, QStringLiteral("A26-0041")}, {data::THEU::CodSec, QStringLiteral("PEI")},
               {data::THEU::NbrHRea, QStringLiteral("3.25")}});
}

// ---------------------------------------------------------------------------------------------
// Purchasing database: suppliers, tariff lines of stock articles and non-stock lines ("*")

void writePurchasing(const SuiteLayout& layout)
{
    // The suppliers and the tariff live apart from the stock database, so both repeat the article
    // and supplier codes.
    auto database = data::createPurchasingDatabase(layout.databaseFile(data::appli::Purchasing));

    // These codes cover every supplier named in kArticles and in the tariff lines. GALVAEST and
    // LOCAGRUE supply lines of non-stock articles only.
    TableWriter suppliers(*database, data::TFOU::Table);
    for (const auto& [code, name] :
         {std::pair{"ACINORD", "Aciers du Nord"}, std::pair{"QUINCAPRO", "Quincaillerie Pro"},
          std::pair{"PEINTOUEST", "Peintures de l'Ouest"}, std::pair{"GALVAEST", "Galvanisation de l'Est"},
          std::pair{"CARPIECES", "Carrosserie Pièces Auto"}, std::pair{"LOCAGRUE", "Loca Grue Services"}})
        suppliers.add({{data::TFOU::CodFourn, QString::fromUtf8(code)}, {data::TFOU::RSfourn, QString::fromUtf8(name)}});

    struct Line {
        const char* article;  // "*" for a line of a non-stock article
        // Supplier's reference, which has to be unique in this list: the updates below find their
        // row by it, as the article code "*" is shared by several lines.
        const char* reference;
        const char* label;
        const char* unit;
        const char* supplier;
        // For a stock article the sale price is the same as its PVU1 in kArticles, so a change of
        // price has to be made in both places.
        double purchase, sale;
        // Only month and day vary; the year is fixed where the date is built.
        int month, day;
        bool noDiscount;
    };
    // Six lines belong to stock articles and six are non-stock lines. The purchase price of a
    // stock line lies a little under the article's PMP, for instance 4.05 against 4.20 for
    // TUBE40X40X2.
    const Line lines[] = {
        {"TUBE40X40X2", "TC40-2", "Tube carré 40x40x2 barre de 6 m", "ML", "ACINORD", 4.05, 7.90, 1, 12, false},
        {"TUBE20X20X15", "TC20-15", "Tube carré 20x20x1,5 barre de 6 m", "ML", "ACINORD", 1.80, 3.60, 1, 12, false},
        {"TOLE30-2000", "TL3-1020", "Tôle noire 3 mm 1000x2000", "UN", "ACINORD", 72.50, 129.00, 2, 3, false},
        {"GOND-16", "GS16", "Gond à sceller D16", "UN", "QUINCAPRO", 6.20, 12.50, 2, 17, false},
        {"SERRURE-PORT", "SP-APPL", "Serrure applique portail", "UN", "QUINCAPRO", 41.00, 79.00, 2, 17, false},
        {"PEINT-7016", "RAL7016-5L", "Laque RAL 7016 pot de 5 L", "L", "PEINTOUEST", 13.90, 24.90, 3, 2, false},
        {"*", "MOT-B24", "Motorisation portail battant 24 V", "UN", "QUINCAPRO", 385.00, 690.00, 2, 17, false},
        {"*", "TELECO-4C", "Télécommande 4 canaux", "UN", "QUINCAPRO", 24.00, 45.00, 2, 17, false},
        {"*", "GALVA-KG", "Galvanisation à chaud (au kg)", "KG", "GALVAEST", 0.95, 1.60, 1, 5, true},
        {"*", "THERMO-M2", "Thermolaquage (au m2)", "M2", "GALVAEST", 14.00, 24.00, 1, 5, true},
        {"*", "GRUE25-DJ", "Grue 25 t avec chauffeur (demi-journée)", "UN", "LOCAGRUE", 420.00, 560.00, 3, 9, true},
        {"*", "VERRE-442", "Vitrage feuilleté 44.2 (au m2)", "M2", "QUINCAPRO", 58.00, 98.00, 3, 9, false},
    };
    // Every line starts with empty memos and a VAT rate of 20; the exceptions are then set by
    // updates. The rows must therefore be inserted first, since an update that finds no row
    // changes nothing.
    TableWriter tariff(*database, data::TTRF::Table);
    for (const Line& l : lines)
        tariff.add({{data::TTRF::CODART, QString::fromUtf8(l.article)},
                    {data::TTRF::REFFOURN, QString::fromUtf8(l.reference)},
                    {data::TTRF::LIBART, QString::fromUtf8(l.label)},
                    {data::TTRF::UN, QString::fromUtf8(l.unit)},
                    {data::TTRF::CODFOURN, QString::fromUtf8(l.supplier)},
                    {data::TTRF::PUnit, l.purchase},
                    {data::TTRF::PrixVen, l.sale},
                    {data::TTRF::DatMaj, QDate(2026, l.month, l.day)},
                    {data::TTRF::DELAI, QStringLiteral("8 jours")},
                    {data::TTRF::Memo, Null},
                    {data::TTRF::Memo2, Null},
                    {data::TTRF::TauxTVA, 20.0},
                    {data::TTRF::PasDeRemise, l.noDiscount}});
    // Descriptive texts of a tariff line, and a line without its own VAT rate (it takes the
    // quote's).
    database->Execute(QStringLiteral("UPDATE TTRF SET TTRF_Memo = ?, TTRF_Memo2 = ? WHERE TTRF_REFFOURN = ?"), 0,
                      {QStringLiteral("Motorisation à bras articulés, fin de course électronique."),
                       QStringLiteral("Garantie 2 ans pièces et main d'oeuvre."), QStringLiteral("MOT-B24")});
    // The rate is set to 0, not to an empty field. The reference is bound as a parameter, as in
    // the statement above, so its text needs no quoting.
    database->Execute(QStringLiteral("UPDATE TTRF SET TTRF_TauxTVA = 0 WHERE TTRF_REFFOURN = ?"), 0,
                      {QStringLiteral("VERRE-442")});

    // The header ties the order to the job; the line below refers to the order number only. Going
    // from job to purchases thus takes both tables.
    TableWriter(*database, data::TCMD::Table)
        .add({{data::TCMD::NumAff, QStringLiteral("A26-0041")}, {data::TCMD::NumCmde, QStringLiteral("C26-0077")}});
    // With the discount taken as a percentage, 18 at 1.80 make 32.40, and less 5 percent 30.78.
    // Price and reference are those of the TC20-15 tariff line.
    TableWriter(*database, data::TCMD_DETAIL::Table)
        .add({{data::TCMD_DETAIL::NumCmde, QStringLiteral("C26-0077")}, {data::TCMD_DETAIL::Qte, 18.0},
              {data::TCMD_DETAIL::PrixUnit, 1.80}, {data::TCMD_DETAIL::PCRemise, 5.0},
              {data::TCMD_DETAIL::RefFourn, QStringLiteral("TC20-15")}});
}

// ---------------------------------------------------------------------------------------------
// Commercial database: customers and prospects, contacts, categories, payment conditions,
// salesmen, price bands, discount rates, vehicles, visits, jobs

struct Customer {
    // Key by which dossiers, vehicles and visits name the customer. The mail address is derived
    // from it too, so a code has to stay usable as a domain name once its hyphens are removed.
    const char* code;
    const char* name;
    const char* address1;
    // Second address line; null leaves the field empty.
    const char* address2;
    const char* postcode;
    const char* town;
    const char* country;
    const char* phone;
    // One of the codes from writeReferenceTables. It also selects the row of the discount grid,
    // and PAR keeps the customer from getting a VAT number.
    const char* category;
    // One of the payment condition codes from writeReferenceTables. The payment mode after it has
    // no such table here.
    const char* condition;
    const char* mode;
    bool validated;  // false: a prospect
    double discount;
    // Always needed: it is written without a test for null, both in the customer row and as
    // contact number 1.
    const char* contact;
    const char* function;
    // Null when there is no second contact, and then no second contact row is written.
    const char* contact2;
    const char* function2;
};

// The position decides the VAT number, so a customer inserted in the middle changes the numbers of
// those after it. The contact names are repeated word for word in the dossiers and visits, which
// refer to a contact by name and not by a key.
const Customer kCustomers[] = {
    {"MAIRIE-STLO", "Mairie de Saint-Lô", "Place du Général de Gaulle", nullptr, "50000", "SAINT-LO", "F",
     "02 33 77 60 00", "COL", "60N", "VIR", true, 0, "Sophie Marchand", "Services techniques", "Alain Roussel", "Adjoint travaux"},
    {"BTPNORMAND", "BTP Normandie Construction", "ZA des Fourches", "12 rue de l'Industrie", "14000", "CAEN", "F",
     "02 31 45 12 80", "IND", "30F", "VIR", true, 5, "Marc Lebrun", "Conduct. de travaux", "Nadia Caron", "Achats"},
    {"DUPUIS", "M. et Mme Dupuis", "8 chemin des Vergers", nullptr, "50180", "HEBECREVON", "F",
     "06 12 34 56 78", "PAR", "CPT", "CHQ", false, 0, "Jacques Dupuis", nullptr, nullptr, nullptr},
    {"GARAGELEROY", "Garage Leroy", "45 avenue de Paris", nullptr, "50000", "SAINT-LO", "F",
     "02 33 57 21 09", "GAR", "30F", "TRT", true, 8, "Didier Leroy", "Gérant", nullptr, nullptr},
    {"TRANSMARTIN", "Transports Martin", "Zone portuaire", "Quai Est", "50100", "CHERBOURG", "F",
     "02 33 20 44 10", "IND", "45F", "LCR", true, 5, "Eric Martin", "Directeur", "Julie Pasquier", "Parc véhicules"},
    {"LEFEBVRE", "Mme Lefebvre Claire", "3 rue des Tilleuls", nullptr, "50200", "COUTANCES", "F",
     "06 98 76 54 32", "PAR", "CPT", "CBL", true, 0, "Claire Lefebvre", nullptr, nullptr, nullptr},
    {"SCI-LESPINS", "SCI Les Pins", "17 boulevard Maritime", nullptr, "50400", "GRANVILLE", "F",
     "02 33 50 11 22", "IND", "30F", "VIR", false, 0, "Hélène Vasseur", "Gérante", nullptr, nullptr},
    {"COLLEGEHUGO", "Collège Victor Hugo", "Rue Victor Hugo", nullptr, "50000", "SAINT-LO", "F",
     "02 33 72 40 40", "COL", "60N", "VIA", true, 0, "Pierre Gautier", "Gestionnaire", nullptr, nullptr},
    {"AGRIOUEST", "Coopérative Agri Ouest", "Route de Villedieu", nullptr, "50800", "VILLEDIEU", "F",
     "02 33 61 80 00", "IND", "45F", "VIR", true, 3, "Bruno Lemaître", "Resp. entretien", nullptr, nullptr},
    {"MOREAU", "M. Moreau Julien", "22 rue du Bocage", nullptr, "50620", "CAVIGNY", "F",
     "07 11 22 33 44", "PAR", "CPT", "CHQ", false, 0, "Julien Moreau", nullptr, nullptr, nullptr},
    {"CARROSS-BEL", "Carrosserie Bellevue", "Rue de Herve 210", nullptr, "4030", "LIEGE", "B",
     "+32 4 343 12 12", "GAR", "30F", "VIR", true, 10, "Luc Dumont", "Chef d'atelier", nullptr, nullptr},
    {"HOTELDUPORT", "Hôtel du Port", "1 quai Général Leclerc", nullptr, "50550", "SAINT-VAAST", "F",
     "02 33 54 40 02", "IND", "30F", "CHQ", true, 0, "Agnès Renard", "Directrice", nullptr, nullptr},
};

// Writes customer categories and payment conditions into an open database that already has both
// tables. The commercial and the quote writer both call it, so the two databases hold identical
// lists and a new code has to be added only here.
void writeReferenceTables(db::Database& database)
{
    // These four codes are repeated in the discount grid of writeCommercial, where they set the
    // order of the rows.
    TableWriter categories(database, data::TCAT::Table);
    for (const auto& [code, label] : {std::pair{"COL", "Collectivités"}, std::pair{"GAR", "Garages"},
                                      std::pair{"IND", "Entreprises"}, std::pair{"PAR", "Particuliers"}})
        categories.add({{data::TCAT::CODE, QString::fromUtf8(code)}, {data::TCAT::LIBELLE, QString::fromUtf8(label)}});

    // Conditions are matched by code alone, so each code used in kCustomers must be in this list.
    TableWriter conditions(database, data::TCDP::Table);
    for (const auto& [code, label] :
         {std::pair{"30F", "30 jours fin de mois"}, std::pair{"45F", "45 jours fin de mois"},
          std::pair{"60N", "60 jours net"}, std::pair{"CPT", "Comptant à réception"}})
        conditions.add({{data::TCDP::CODE, QString::fromUtf8(code)}, {data::TCDP::libelle, QString::fromUtf8(label)}});
}

// Writes each customer together with one or two contact rows. The main contact is stored twice, in
// the customer row and as contact number 1, so both must come from the same source fields.
void writeCustomers(db::Database& database)
{
    TableWriter customers(database, data::TCLI::Table);
    TableWriter contacts(database, data::TCLI_CONTACT::Table);
    // Counts every customer, including those who get no VAT number, so a change of category or
    // status does not shift the numbers of the others. It is 64 bits wide because the numbers
    // built from it do not fit in 32 bits.
    qulonglong sequence = 0;
    for (const Customer& c : kCustomers) {
        ++sequence;
        const QString code = QString::fromUtf8(c.code);
        // The code in lower case without hyphens, so MAIRIE-STLO gives the domain name mairiestlo.
        // The change is made on a temporary copy; the code itself is stored unchanged.
        const QString email = QStringLiteral("contact@%1.fr").arg(code.toLower().remove('-'));
        // A VAT number goes only to validated customers outside the category PAR. It is FR
        // followed by eleven digits: the first customer gets 40000000000 + 123456789, so
        // FR40123456789. With twelve customers the sum stays under 42 thousand million, so the
        // length does not change. A prospect is marked in two ways, by Valide being false and by
        // the word in Notes1.
        customers.add({
            {data::TCLI::CODE, code},
            {data::TCLI::RS, QString::fromUtf8(c.name)},
            {data::TCLI::ADR1, QString::fromUtf8(c.address1)},
            {data::TCLI::ADR2, c.address2 ? QVariant(QString::fromUtf8(c.address2)) : Null},
            {data::TCLI::ADR3, Null},
            {data::TCLI::CODP, QString::fromUtf8(c.postcode)},
            {data::TCLI::VILLE, QString::fromUtf8(c.town)},
            {data::TCLI::Pays, QString::fromUtf8(c.country)},
            {data::TCLI::TEL1, QString::fromUtf8(c.phone)},
            {data::TCLI::FAX1, Null},
            {data::TCLI::EMAIL, email},
            {data::TCLI::Notes1, c.validated ? Null : QVariant(QStringLiteral("Prospect"))},
            {data::TCLI::PCRemise, c.discount},
            {data::TCLI::Categ, QString::fromUtf8(c.category)},
            {data::TCLI::CondPaie, QString::fromUtf8(c.condition)},
            {data::TCLI::ModPaie, QString::fromUtf8(c.mode)},
            {data::TCLI::Valide, c.validated},
            {data::TCLI::CONTACT1, QString::fromUtf8(c.contact)},
            {data::TCLI::FONCT1, c.function ? QVariant(QString::fromUtf8(c.function)) : Null},
            {data::TCLI::Portab1, Null},
            {data::TCLI::EMail1, Null},
            {data::TCLI::TVAIntra, c.validated && QLatin1String(c.category) != QLatin1String("PAR")
                                       ? QVariant(QStringLiteral("FR%1").arg(40000000000ULL + 123456789ULL * sequence))
                                       : Null},
            {data::TCLI::TauxMDO, 0.0},
        });
        // Contact number 1 takes the customer's own phone and mail, since the constant table has
        // none per person.
        contacts.add({{data::TCLI_CONTACT::CodCli, code},
                      {data::TCLI_CONTACT::Num, 1},
                      {data::TCLI_CONTACT::Nom, QString::fromUtf8(c.contact)},
                      {data::TCLI_CONTACT::Fonct, c.function ? QVariant(QString::fromUtf8(c.function)) : Null},
                      {data::TCLI_CONTACT::Tel, QString::fromUtf8(c.phone)},
                      {data::TCLI_CONTACT::mail, email}});
        // The second contact gets no phone or mail. Its function is converted without a test, so
        // an entry with a second name should have a second function as well; a null pointer would
        // give a null string there and not the shared empty value.
        if (c.contact2)
            contacts.add({{data::TCLI_CONTACT::CodCli, code},
                          {data::TCLI_CONTACT::Num, 2},
                          {data::TCLI_CONTACT::Nom, QString::fromUtf8(c.contact2)},
                          {data::TCLI_CONTACT::Fonct, QString::fromUtf8(c.function2)}});
    }
}

// Fills the commercial database: first the shared lists and the customers, then the tables that
// refer to them by code. The job, order and invoice numbers at the end repeat values written by
// the other writers.
void writeCommercial(const SuiteLayout& layout)
{
    // One open database serves the whole function; the two helpers receive it by reference and do
    // not open the file again.
    auto database = data::createCommercialDatabase(layout.databaseFile(data::appli::Commercial));
    writeReferenceTables(*database);
    writeCustomers(*database);

    TableWriter countries(*database, data::TPAYS::Table);
    // The codes of the vehicle plates, as the customer file has them: the quote's VAT rule
    // treats "F" as the home country.
    for (const auto& [code, label] : {std::pair{"B", "Belgique"}, std::pair{"CH", "Suisse"},
                                      std::pair{"D", "Allemagne"}, std::pair{"E", "Espagne"},
                                      std::pair{"F", "France"}, std::pair{"L", "Luxembourg"}})
        countries.add({{data::TPAYS::CODE, QString::fromUtf8(code)}, {data::TPAYS::LIBELLE, QString::fromUtf8(label)}});

    // The codes used by the visits and the dossiers. The phone numbers and the mail addresses,
    // built from the code in lower case, are kept only here.
    TableWriter salesmen(*database, data::TCAL::Table);
    for (const auto& [code, name, phone] :
         {std::tuple{"JD", "Jean Dupont", "06 20 30 40 50"}, std::tuple{"MB", "Marie Bernard", "06 21 31 41 51"},
          std::tuple{"PL", "Paul Lefèvre", "06 22 32 42 52"}})
        salesmen.add({{data::TCAL::CODE, QString::fromUtf8(code)},
                      {data::TCAL::NOM, QString::fromUtf8(name)},
                      {data::TCAL::TEL, QString::fromUtf8(phone)},
                      {data::TCAL::MAIL, QStringLiteral("%1@durand-metallerie.fr").arg(QString::fromUtf8(code).toLower())}});

    // Quantity bands: the price applies up to the band's quantity.
    TableWriter bands(*database, data::TPRIX::Table);
    // One price band of an article. The bands of an article must have increasing limits, because a
    // band's lower end is given only by the limit of the one before.
    struct Band {
        const char* article;
        double upTo, price1, price2;
    };
    // 60 ML of TUBE40X40X2 is over 50 and within 200, so the price is 7.40, while exactly 50 still
    // costs 7.90. The limit 99999 makes the last band practically open-ended. The first band of
    // each article repeats PVU1 and PVU2 of kArticles.
    for (const Band& b : {Band{"TUBE40X40X2", 50, 7.90, 7.10}, Band{"TUBE40X40X2", 200, 7.40, 6.70},
                          Band{"TUBE40X40X2", 99999, 6.90, 6.20}, Band{"PEINT-7016", 10, 24.90, 22.40},
                          Band{"PEINT-7016", 50, 22.90, 20.60}, Band{"PEINT-7016", 99999, 21.50, 19.30},
                          Band{"VIS-M8X30", 5, 21.90, 19.70}, Band{"VIS-M8X30", 99999, 19.90, 17.90}})
        bands.add({{data::TPRIX::CODART, QString::fromUtf8(b.article)}, {data::TPRIX::MAXTRANCHE, b.upTo},
                   {data::TPRIX::PUV1, b.price1}, {data::TPRIX::PUV2, b.price2}});

    // Discount rates per customer category and article discount class.
    TableWriter discounts(*database, data::TREMI::Table);
    // The order of these codes is the order of the rows in the grid, and that of the classes is
    // the order of the columns. Moving a code without moving its figures would give customers the
    // wrong rates.
    const char* categories[] = {"COL", "GAR", "IND", "PAR"};
    const char* classes[] = {"A", "B", "C"};
    // Row by category, column by class: GAR with class C is row 1, column 2, so 20. The sizes 4
    // and 3 appear again in the loops, so a new category or class has to be added in the codes, in
    // the grid and in the loop limits.
    const double rate1[4][3] = {{5, 8, 10}, {10, 15, 20}, {5, 10, 12}, {0, 0, 5}};
    // Writes all twelve combinations, including those with a rate of 0, so each pair of codes has
    // its row. The second rate is half the first and keeps its fraction because the grid is of
    // type double: 5 gives 2.5.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            discounts.add({{data::TREMI::CATEG, QString::fromUtf8(categories[i])},
                           {data::TREMI::CLREM, QString::fromUtf8(classes[j])},
                           {data::TREMI::PC1, rate1[i][j]},
                           {data::TREMI::PC2, rate1[i][j] / 2}});

    TableWriter vehicles(*database, data::TVEH::Table);
    // A vehicle of a customer; the owner is a customer code from kCustomers.
    struct Vehicle {
        const char* plate;
        const char* chassis;
        const char* make;
        const char* owner;
        const char* model;
    };
    // The plates named in the two CAR dossiers of the quote database are among these, with the
    // same owner and make, so the vehicle of a dossier can be found here. The model goes to free
    // field 4 and free field 3 stays empty.
    for (const Vehicle& v : {Vehicle{"AB-123-CD", "VF1MA000012345678", "Renault", "TRANSMARTIN", "Master L3H2"},
                             Vehicle{"EF-456-GH", "ZCFC35A0005123456", "Iveco", "TRANSMARTIN", "Daily 35C"},
                             Vehicle{"GH-789-JK", "VF3YB000098765432", "Peugeot", "GARAGELEROY", "Boxer"},
                             Vehicle{"KL-012-MN", "VF7YC000011223344", "Citroën", "AGRIOUEST", "Jumper"}})
        vehicles.add({{data::TVEH::IMMAT, QString::fromUtf8(v.plate)},
                      {data::TVEH::ComplIdent, QString::fromUtf8(v.chassis)},
                      {data::TVEH::MARQUE, QString::fromUtf8(v.make)},
                      {data::TVEH::CODCLI, QString::fromUtf8(v.owner)},
                      {data::TVEH::USER(3), Null},
                      {data::TVEH::USER(4), QString::fromUtf8(v.model)}});

    // Planned and done visits share one table; whether the done date is filled tells them apart.
    TableWriter visits(*database, data::TVIS::Table);
    struct Visit {
        const char* customer;
        QDate planned;
        // An invalid date means that the visit has not taken place; it is turned into an empty
        // field below, as an invalid QDate is no date to store.
        QDate done;
        const char* summary;
        const char* salesman;
        const char* contact;
    };
    // Two visits are done on the planned day and two are still open, so both cases can be shown.
    // Salesman codes and contact names must match the tables above.
    for (const Visit& v : {Visit{"MAIRIE-STLO", QDate(2026, 2, 10), QDate(2026, 2, 10), "Relevé de côtes escalier mairie", "JD", "Sophie Marchand"},
                           Visit{"DUPUIS", QDate(2026, 3, 4), QDate(), "Présentation portail et motorisation", "MB", "Jacques Dupuis"},
                           Visit{"BTPNORMAND", QDate(2026, 3, 18), QDate(2026, 3, 18), "Visite chantier atelier", "JD", "Marc Lebrun"},
                           Visit{"SCI-LESPINS", QDate(2026, 4, 7), QDate(), "Premier contact garde-corps", "PL", "Hélène Vasseur"}})
        visits.add({{data::TVIS::CodCli, QString::fromUtf8(v.customer)},
                    {data::TVIS::DatePrev, v.planned},
                    {data::TVIS::Resume, QString::fromUtf8(v.summary)},
                    {data::TVIS::DateRea, v.done.isValid() ? QVariant(v.done) : Null},
                    {data::TVIS::Cal, QString::fromUtf8(v.salesman)},
                    {data::TVIS::Contact, QString::fromUtf8(v.contact)},
                    {data::TVIS::Detail, Null}});

    // The job made from dossier DUR 10, and its invoice.
    TableWriter(*database, data::TAFF::Table)
        .add({{data::TAFF::NUMDEV, QStringLiteral("DUR00010-01")}, {data::TAFF::NUMAFF, QStringLiteral("A26-0041")},
              {data::TAFF::NomClient, QStringLiteral("Mairie de Saint-Lô")}, {data::TAFF::DatCrea, QDate(2026, 3, 2)},
              {data::TAFF::QTE, 1.0}, {data::TAFF::DatMaj, QDate(2026, 4, 15)},
              {data::TAFF::TYPTRAV, QStringLiteral("MET")}, {data::TAFF::Etat, QStringLiteral("F")}});
    // The quote number is the company code, the dossier number in five digits, a hyphen and the
    // version in two digits: DUR00012-00 is version 0 of dossier DUR 12. It is written out by hand
    // here and has to match a row of writeDossiers.
    TableWriter(*database, data::TAFS::Table)
        .add({{data::TAFS::NUMDEV, QStringLiteral("DUR00012-00")}, {data::TAFS::NUMAFF, QStringLiteral("S26-0007")},
              {data::TAFS::DATCREA, QDate(2026, 4, 20)}});
    // The invoiced amount equals the amount of version 1 of dossier DUR 10, the version named in
    // the job row above. If one of the two amounts changes, the other should follow.
    TableWriter(*database, data::TFAC::Table)
        .add({{data::TFAC::NumAff, QStringLiteral("A26-0041")}, {data::TFAC::NumFact, QStringLiteral("FA26-0112")},
              {data::TFAC::MtHT, 4180.0}});
}

// ---------------------------------------------------------------------------------------------
// Quote database: parameters, companies, quote types, options, dossiers and versions

void writeParameters(db::Database& database, const SuiteLayout& layout)
{
    // The Excel folder must fit its field; a deep suite folder falls back to the path from the
    // working folder.
    QString excel = layout.excelFolder;
    // Compares the length with the declared size of the field; a path exactly as long as the field
    // still fits. The fallback is right only for a program started in the work folder: from
    // KORVANEX, "../EXCEL/" leads to the EXCEL folder beside it.
    if (excel.size() > data::tables::TPAR().field(data::TPAR::PATH_EXCEL)->size)
        excel = QStringLiteral("../EXCEL/");
    // The parameter row is put together in memory, as the free fields below add their columns to
    // it before it is written once. COEFFDEV is the fixed number of francs to the euro, so 100 EUR
    // are 655.957 FRF.
    Row row{
        {data::TPAR::Ver, QString::fromLatin1(ProgramVersion)},
        {data::TPAR::DOCINIT, true},
        {data::TPAR::LIBDEV1, QStringLiteral("EUR")},
        {data::TPAR::LIBDEV2, QStringLiteral("FRF")},
        {data::TPAR::COEFFDEV, 6.55957},
        {data::TPAR::TxTVADef, 20.0},
        {data::TPAR::TYP_TARIF_MAT, QStringLiteral("V")},
        {data::TPAR::TYP_TARIF_MO, QStringLiteral("V")},
        {data::TPAR::PATH_EXCEL, excel},
        {data::TPAR::NOMFICH_EXCEL, QStringLiteral("*.xlt")},
        {data::TPAR::Word_Rapide, false},
    };
    // Free dossier fields: a text with a choice list, a number and a date; the others unused.
    struct FreeField {
        const char* label;
        // "C" is a text, "N" a number and "D" a date, as the three entries below show; length and
        // decimals go with it.
        const char* type;
        int length, decimals;
        // Name of the choice table, or null when the field is typed in freely.
        const char* table;
    };
    // The first field takes its values from the table filled by writeChoices, and writeDossiers
    // stores one of those texts in USER(1). The order here is the number of the free field, so
    // swapping two entries would give the stored texts a wrong label.
    const FreeField used[] = {
        {"Délai", "C", 15, 0, ChoiceTable},
        {"Budget client", "N", 15, 2, nullptr},
        {"Livraison", "D", 10, 0, nullptr},
    };
    // Runs over every free field the table has, not only those in use, so that no column is left
    // without a value. Field numbers start at 1, and so do the column names built from them.
    for (int n = 1; n <= data::TPAR::UserFields; ++n) {
        // The limit must equal the number of entries in the array above: a higher one would read
        // past its end, a lower one would leave the last entry out.
        if (n <= 3) {
            // Field 1 is entry 0 of the array.
            const FreeField& f = used[n - 1];
            row += {{data::TPAR::LIBUSER(n), QString::fromUtf8(f.label)},
                    {data::TPAR::USER_TYP(n), QString::fromLatin1(f.type)},
                    {data::TPAR::USER_LNG(n), f.length},
                    {data::TPAR::USER_DEC(n), f.decimals},
                    {data::TPAR::USER_TAB(n), f.table ? QVariant(QString::fromLatin1(f.table)) : Null}};
        } else {
            // An unused field has no label, type or table, and its length and decimals are 0.
            row += {{data::TPAR::LIBUSER(n), Null}, {data::TPAR::USER_TYP(n), Null},
                    {data::TPAR::USER_LNG(n), 0},   {data::TPAR::USER_DEC(n), 0},
                    {data::TPAR::USER_TAB(n), Null}};
        }
    }
    // The whole set of parameters is a single row; free fields are columns of it, not rows of
    // their own.
    TableWriter(database, data::TPAR::Table).add(row);
}

// Writes the quote types with their tariff letters and print flags. One boolean per type drives a
// whole group of flags, so the types differ in a few values and the remaining flags are the same
// for each.
void writeQuoteTypes(db::Database& database)
{
    struct Type {
        const char* code;
        const char* label;
        bool inactive;
        const char* material;
        const char* labour;
        // Switches on the descriptions, the title flags and the title size together; only MET has
        // it set.
        bool descriptions;
    };
    TableWriter types(database, data::TTYP::Table);
    // STD, MET and CAR are used by the dossiers. OLD is inactive and no dossier names it, so it
    // shows how a withdrawn type looks without affecting a quote.
    for (const Type& t : {Type{"STD", "Devis standard", false, "V", "V", false},
                          Type{"MET", "Devis métallerie", false, "V", "V", true},
                          Type{"CAR", "Devis carrosserie", false, "P", "V", false},
                          Type{"OLD", "Ancien modèle 2019", true, "R", "R", false}}) {
        // The fields that differ by type are set first; the flag columns are appended by the two
        // loops below, and the row is added once it is complete.
        Row row{{data::TTYP::CODE, QString::fromUtf8(t.code)},
                {data::TTYP::LIB, QString::fromUtf8(t.label)},
                {data::TTYP::Desactive, t.inactive},
                {data::TTYP::TARMAT, QString::fromUtf8(t.material)},
                {data::TTYP::TARMO, QString::fromUtf8(t.labour)}};
        // The constants are column names, so looping over them gives each column the same value. A
        // column belongs in just one of the two loops, or it would be in the row twice.
        for (const char* flag : {data::TTYP::DART1A, data::TTYP::DART1F, data::TTYP::DART1A_HT, data::TTYP::DART1F_HT,
                                 data::TTYP::LibEnTitre, data::TTYP::TitreEnGras})
            row += {QString::fromLatin1(flag), t.descriptions};
        // These flags are off for each type, whatever its description setting.
        for (const char* flag : {data::TTYP::DART2A, data::TTYP::DART2F, data::TTYP::DTRF1, data::TTYP::DTRF2,
                                 data::TTYP::MaskET1, data::TTYP::MaskET2, data::TTYP::DART2A_HT,
                                 data::TTYP::DART2F_HT, data::TTYP::DTRF1_HT, data::TTYP::DTRF2_HT,
                                 data::TTYP::MaskHT1, data::TTYP::MaskHT2, data::TTYP::TitreSouligne})
            row += {QString::fromLatin1(flag), false};
        // The title size is stored as text, and only for a type with descriptions; for the others
        // it stays empty.
        row += {data::TTYP::TitreCorps, t.descriptions ? QVariant(QStringLiteral("11")) : Null};
        types.add(row);
    }
}

// Writes the companies, their dossiers and the versions of each dossier. A dossier is identified
// by company and number, and a version adds its own sequence number; the tables are joined by
// these values alone.
void writeDossiers(db::Database& database)
{
    // NSEQ equals the highest dossier number of the company below: 12 here and 5 for the second
    // company. Adding a dossier with a higher number means raising it too. The company codes are
    // constants here but literals in the rows below, and both must agree.
    TableWriter companies(database, data::TSOC::Table);
    companies.add({{data::TSOC::CODE, QString::fromLatin1(DefaultCompany)},
                   {data::TSOC::LIB, QStringLiteral("Durand Métallerie")},
                   {data::TSOC::NSEQ, 12},
                   {data::TSOC::Desactive, false}});
    companies.add({{data::TSOC::CODE, QString::fromLatin1(SecondCompany)},
                   {data::TSOC::LIB, QStringLiteral("Durand Carrosserie")},
                   {data::TSOC::NSEQ, 5},
                   {data::TSOC::Desactive, false}});

    struct Dossier {
        const char* company;
        // Unique within its company only, so every reference needs the company code beside it.
        int number;
        // A customer code from the commercial database; the contact after it is one of that
        // customer's names, stored as text.
        const char* customer;
        const char* contact;
        const char* type;
        const char* salesman;
        const char* summary;
        // Plate and make are set for the CAR dossiers and null for the others, which leaves both
        // vehicle fields empty.
        const char* plate;
        const char* make;
        const char* delay;  // free field 1, from the choice list
    };
    // Each dossier has at least one line in the versions below. A new one needs a version as well,
    // since date, amount and hours are stored there and not in the dossier.
    const Dossier dossiers[] = {
        {"DUR", 10, "MAIRIE-STLO", "Sophie Marchand", "MET", "JD", "Garde-corps escalier de la mairie", nullptr, nullptr, "1 mois"},
        {"DUR", 11, "DUPUIS", "Jacques Dupuis", "STD", "MB", "Portail battant 3 m motorisé", nullptr, nullptr, "2 semaines"},
        {"DUR", 12, "BTPNORMAND", "Marc Lebrun", "MET", "JD", "Escalier droit atelier", nullptr, nullptr, "A convenir"},
        {"CAR", 4, "TRANSMARTIN", "Julie Pasquier", "CAR", "PL", "Réparation aile avant gauche", "AB-123-CD", "Renault", "1 semaine"},
        {"CAR", 5, "GARAGELEROY", "Didier Leroy", "CAR", "PL", "Remplacement pare-chocs avant", "GH-789-JK", "Peugeot", "1 semaine"},
    };
    TableWriter dossierRows(database, data::TDOS::Table);
    // The delay goes to free field 1, whose label and choice table are set in writeParameters. Its
    // text must be spelled as in the choice list, as no key connects the two.
    for (const Dossier& d : dossiers) {
        Row row{{data::TDOS::SOC, QString::fromUtf8(d.company)},
                {data::TDOS::NUMDOSS, d.number},
                {data::TDOS::CLIENT, QString::fromUtf8(d.customer)},
                {data::TDOS::CONTACT, QString::fromUtf8(d.contact)},
                {data::TDOS::TYPE, QString::fromUtf8(d.type)},
                {data::TDOS::CAL, QString::fromUtf8(d.salesman)},
                {data::TDOS::CM, Null},
                {data::TDOS::RESUME, QString::fromUtf8(d.summary)},
                {data::TDOS::STYPTRAV, Null},
                {data::TDOS::NATVEH, d.make ? QVariant(QString::fromUtf8(d.make)) : Null},
                {data::TDOS::IMMAT, d.plate ? QVariant(QString::fromUtf8(d.plate)) : Null},
                {data::TDOS::ComplIdent, Null},
                {data::TDOS::USER(1), QString::fromUtf8(d.delay)}};
        dossierRows.add(row);
    }

    // One version of a quote, numbered from 0 within its dossier. Amount and hours belong to the
    // version, so an earlier offer keeps its figures when a new one is made.
    struct Version {
        const char* company;
        int number, version;
        QDate date;
        QDate reminder;  // invalid: no reminder
        double amount, hours;
        const char* material;
    };
    // DUR 10 has two versions: the second lowers the amount from 4620 to 4180 and the hours from
    // 18.5 to 17. The tariff letter belongs to the version and need not be that of the quote type:
    // DUR 12 has "P" although its type MET has "V".
    const Version versions[] = {
        {"DUR", 10, 0, QDate(2026, 1, 20), QDate(), 4620.00, 18.5, "V"},
        {"DUR", 10, 1, QDate(2026, 2, 12), QDate(2100, 1, 1), 4180.00, 17.0, "V"},
        {"DUR", 11, 0, QDate(2026, 3, 6), QDate(2026, 3, 20), 2830.00, 9.5, "V"},
        {"DUR", 12, 0, QDate(2026, 3, 25), QDate(2026, 4, 8), 5960.00, 26.0, "P"},
        {"CAR", 4, 0, QDate(2026, 2, 2), QDate(), 612.50, 6.0, "P"},
        {"CAR", 5, 0, QDate(2026, 4, 14), QDate(2026, 4, 28), 845.00, 5.5, "P"},
    };
    // An invalid reminder date becomes an empty field, so a version without a reminder does not
    // carry a date that a sorted list would pick up.
    TableWriter versionRows(database, data::TDEV::Table);
    for (const Version& v : versions)
        versionRows.add({{data::TDEV::SOC, QString::fromUtf8(v.company)},
                         {data::TDEV::NUMDOSS, v.number},
                         {data::TDEV::NSEQ, v.version},
                         {data::TDEV::DATE, v.date},
                         {data::TDEV::DATREL, v.reminder.isValid() ? QVariant(v.reminder) : Null},
                         {data::TDEV::MONTANT, v.amount},
                         {data::TDEV::TEMPS, v.hours},
                         {data::TDEV::TXTVA, 20.0},
                         {data::TDEV::TARMAT, QString::fromUtf8(v.material)},
                         {data::TDEV::TARMO, QStringLiteral("V")},
                         {data::TDEV::NOTE, Null}});
}

// Creates the quote database, lets the three helpers fill their tables through the same open
// handle, and adds the options, a macro and the small choice lists itself.
void writeQuote(const SuiteLayout& layout)
{
    auto database = data::createQuoteDatabase(layout.databaseFile(data::appli::Quote));
    writeParameters(*database, layout);
    writeQuoteTypes(*database);
    writeDossiers(*database);

    // Options offered with a quote, each found by its code.
    TableWriter options(*database, data::TPRO::Table);
    options.add({{data::TPRO::CODE, QStringLiteral("LIVRAISON")},
                 {data::TPRO::LIB, QStringLiteral("Livraison sur site dans un rayon de 50 km")},
                 {data::TPRO::PU, 85.0}});
    // The line break inside the text is part of the label, so a reader of this field has to cope
    // with more than one line.
    options.add({{data::TPRO::CODE, QStringLiteral("POSE")},
                 {data::TPRO::LIB, QStringLiteral("Pose sur site par deux compagnons\r\nscellement chimique compris")},
                 {data::TPRO::PU, 420.0}});
    // The price is left empty, which is not the same as 0: this option has no fixed price, while a
    // 0 would read as free of charge.
    options.add({{data::TPRO::CODE, QStringLiteral("GALVA")},
                 {data::TPRO::LIB, QStringLiteral("Galvanisation à chaud en lieu et place de la peinture")},
                 {data::TPRO::PU, Null}});
    options.add({{data::TPRO::CODE, QStringLiteral("GARANTIE5")},
                 {data::TPRO::LIB, QStringLiteral("Extension de garantie à 5 ans")},
                 {data::TPRO::PU, 150.0}});

    TableWriter(*database, data::TMACRO::Table)
        .add({{data::TMACRO::NomMacro, QStringLiteral("Enregistrer")},
              {data::TMACRO::Form, QStringLiteral("*")},
              {data::TMACRO::Detail, QStringLiteral("{F10}")}});

    // The TBUSER_ tables have their columns in common, so the names come from TBUSER and only the
    // table name differs.
    TableWriter operations(*database, data::TBUSER_LIBOPE::Table);
    // Raised before use, so the first entry gets 1.
    int order = 0;
    for (const char* label : {"Fabrication de portail", "Garde-corps et rampes", "Escalier métallique",
                              "Réparation de carrosserie", "Peinture de véhicule", "Dépannage atelier"})
        operations.add({{data::TBUSER::Ordre, ++order}, {data::TBUSER::Libelle, QString::fromUtf8(label)}});
    TableWriter makes(*database, data::TBUSER_NATVEH::Table);
    // Back to 0 so that the second list is numbered from 1 again.
    order = 0;
    for (const char* label : {"Citroën", "Iveco", "Mercedes", "Peugeot", "Renault"})
        makes.add({{data::TBUSER::Ordre, ++order}, {data::TBUSER::Libelle, QString::fromUtf8(label)}});

    // With a commercial database the customers live there; the quote database keeps the
    // categories and conditions so that a suite run without it still has its lists.
    writeReferenceTables(*database);
}

// ---------------------------------------------------------------------------------------------
// Translation, free-field choices, document links, evolution list

void writeTranslations(const SuiteLayout& layout)
{
    // Filled from French source texts that serve as keys, each with an English and a German
    // translation in numbered columns.
    auto database = data::createTranslationDatabase(layout.dataFile(data::files::TranslationDatabase));
    struct Text {
        const char* french;
        const char* english;
        const char* german;
    };
    TableWriter w(*database, data::TTRAD::Table);
    // Leading and trailing spaces belong to the key: such texts are pieces of a message put
    // together around a name or a version number. Removing a space would break the match with the
    // text asked for and run the words together. The ampersands of the menu texts must be kept as
    // well.
    for (const Text& t : {Text{"Cette application est déjà ouverte !", "This application is already open!", "Diese Anwendung ist bereits geöffnet!"},
                          Text{"Base de données ", "Database ", "Datenbank "},
                          Text{" introuvable.", " not found.", " nicht gefunden."},
                          Text{"Table de conditions de paiement vide.", "Payment terms table is empty.", "Tabelle der Zahlungsbedingungen ist leer."},
                          Text{"Voulez-vous enregistrer votre saisie ?", "Do you want to save your input?", nullptr},
                          Text{"Ce programme est en version ", "This program is version ", "Dieses Programm hat die Version "},
                          Text{" et la base de données en version ", " and the database version ", " und die Datenbank die Version "},
                          Text{"&Fichier", "&File", "&Datei"},
                          Text{"&Tables", "&Tables", "&Tabellen"}}) {
        // TRAD(1) is English and TRAD(2) German. A missing German text is passed as a null string
        // and not as the untyped empty value used elsewhere.
        w.add({{data::TTRAD::VALEUR, QString::fromUtf8(t.french)},
               {data::TTRAD::TRAD(1), QString::fromUtf8(t.english)},
               {data::TTRAD::TRAD(2), t.german ? QVariant(QString::fromUtf8(t.german)) : QVariant(QString())}});
    }
}

void writeChoices(const SuiteLayout& layout)
{
    // The tables of this database have no fixed names: they are created from the list passed here.
    // The same constant is stored as the choice table of free field 1 in writeParameters, which is
    // how the field finds its list.
    auto database = data::createChoiceDatabase(layout.dataFile(data::files::ChoiceDatabase),
                                               {QString::fromLatin1(ChoiceTable)});
    TableWriter w(*database, QString::fromLatin1(ChoiceTable));
    // These are the texts that the dossiers store in free field 1. Changing one here leaves the
    // dossiers with a text that is no longer in the list.
    for (const char* label : {"1 semaine", "2 semaines", "1 mois", "A convenir"})
        w.add({{data::TBUSER::Libelle, QString::fromUtf8(label)}});
}

// A small picture, as the document-link viewer's users link photos: an uncompressed 24-bit
// bitmap of one colour (written by hand: the demo needs no picture library).
QByteArray bitmap(int width, int height, quint8 red, quint8 green, quint8 blue)
{
    // Bitmap rows are padded to a multiple of four bytes, and the integer division rounds up to
    // it: a width of 160 gives 480 bytes and no padding, a width of 3 gives 9 bytes and a row of
    // 12.
    const int rowSize = (width * 3 + 3) / 4 * 4;
    const quint32 dataSize = quint32(rowSize * height);
    QByteArray out;
    // Writes the low byte first, as the bitmap format demands, whatever the byte order of the
    // machine.
    auto u16 = [&](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    // Built from two 16-bit halves, the low one first, so the four bytes come out in little-endian
    // order.
    auto u32 = [&](quint32 v) { u16(quint16(v & 0xFFFF)); u16(quint16(v >> 16)); };
    out.append("BM");
    // Size of the whole file: 14 bytes of file header, 40 of picture header and the pixels. For
    // 160 by 120 the pixels take 480 * 120 = 57600 bytes and the file 57654.
    u32(54 + dataSize);
    u32(0);
    // Offset of the first pixel. It is right only while the two headers keep their sizes and no
    // palette is put between them and the pixels.
    u32(54);
    u32(40);
    u32(quint32(width));
    // A positive height means that the rows are stored from bottom to top. With a single colour
    // this cannot be seen, but a real picture written this way would need its rows reversed.
    u32(quint32(height));
    u16(1);
    // Three bytes per pixel; the row size above and the pixel loop below rest on this.
    u16(24);
    u32(0);
    u32(dataSize);
    // Pixels per metre across and then down, about 72 per inch.
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = 0; y < height; ++y) {
        // The format stores blue, green, red, the reverse of the order of the parameters.
        for (int x = 0; x < width; ++x)
            out.append(char(blue)).append(char(green)).append(char(red));
        // Fills the row up to rowSize; without it a picture whose width is not a multiple of 4
        // would appear slanted. For such a multiple the array is empty and nothing is added.
        out.append(QByteArray(rowSize - width * 3, '\0'));
    }
    return out;
}

void writeDocumentLinks(const SuiteLayout& layout)
{
    // The document-link database lies in the stock database's folder.
    auto database = data::createDocumentLinkDatabase(layout.dataFile(data::files::DocumentLinkDatabase));
    // Names the quote database, the query in it and the field whose value identifies a quote; the
    // two further fields are the customer and the summary.
    TableWriter projects(*database, data::TPROJ::Table);
    projects.add({{data::TPROJ::PROJET, QStringLiteral("PLOVIR-DEVIS")},
                  {data::TPROJ::PATHBASE, layout.dataFolder},
                  {data::TPROJ::NOMBASE, QString::fromLatin1(data::files::QuoteDatabase)},
                  {data::TPROJ::NomTable, QString::fromLatin1(data::RDOS::Query)},
                  {data::TPROJ::Nomchamp, QString::fromLatin1(data::RDOS::NUMDEV)},
                  {data::TPROJ::Nomchamp2, QString::fromLatin1(data::TDOS::CLIENT)},
                  {data::TPROJ::Nomchamp3, QString::fromLatin1(data::TDOS::RESUME)}});

    // Two documents linked to an article: a photo and a data sheet (the composition's documents
    // button shows them).
    const QString folder = layout.dataFolder + QStringLiteral("DOCUMENTS/");
    // Must come before the files are written, because this folder is not among those made by
    // writeDemoSuite.
    QDir().mkpath(folder);
    // The contents are made in memory before any file is opened. The data sheet keeps the bytes of
    // the literal, so its accents are stored in the encoding of the source text.
    const std::pair<const char*, QByteArray> documents[] = {
        {"tube-40x40.bmp", bitmap(160, 120, 0x60, 0x70, 0x80)},
        {"tube-40x40-fiche.txt", QByteArrayLiteral("Tube carré acier 40x40 ép. 2\r\nNuance S235, longueur 6 m\r\n")},
    };
    // Each document is one row, so an article can have several. Folder and file name are separate
    // fields, and the folder keeps its final slash so that joining the two gives the path.
    TableWriter details(*database, data::TPROJ_DETAIL::Table);
    for (const auto& [name, content] : documents) {
        QSaveFile file(folder + QString::fromLatin1(name));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content);
            file.commit();
        }
        // The value is the article code itself and has to match an entry of kArticles letter for
        // letter.
        details.add({{data::TPROJ_DETAIL::PROJET, QStringLiteral("PLOVIR-ARTICLES")},
                     {data::TPROJ_DETAIL::VALCHAMP, QStringLiteral("TUBE40X40X2")},
                     {data::TPROJ_DETAIL::PATHDOC, folder},
                     {data::TPROJ_DETAIL::NOMDOC, QString::fromLatin1(name)}});
    }
}

void writeEvolution(const SuiteLayout& layout)
{
    // Lies in the folder that stands in for a directory of drive C, away from the other databases.
    // The name is simply appended, which works because evolutionFolder ends with a slash.
    auto database = data::createEvolutionDatabase(layout.evolutionFolder + QLatin1String(data::files::EvolutionDatabase));
    TableWriter modules(*database, data::TNUMAPPLI::Table);
    // The numbers are the keys of the change list: 4 is KORVANEX, the module to which all the
    // changes below belong.
    for (const auto& [number, name] : {std::pair{1, "BRELANCO"}, std::pair{4, "KORVANEX"}})
        modules.add({{data::TNUMAPPLI::NUMAPPLI, number}, {data::TNUMAPPLI::MODULE, QString::fromUtf8(name)}});
    TableWriter list(*database, data::TEVOLUTION::Table);
    struct Change {
        int revision;
        QDate date;
        const char* detail;
    };
    // A revision can have several changes, each in its own row with the date repeated; revision 2
    // has two.
    for (const Change& c : {Change{1, QDate(2025, 9, 15), "Première version 9.5"},
                            Change{2, QDate(2025, 11, 3), "Champs paramétrables des dossiers : liste de choix"},
                            Change{2, QDate(2025, 11, 3), "Relances : tri par date de relance"},
                            Change{3, QDate(2026, 1, 12), "Duplication de dossier vers une autre société"}})
        list.add({{data::TEVOLUTION::NUMAPPLI, 4}, {data::TEVOLUTION::REVISION, c.revision},
                  {data::TEVOLUTION::DATE, c.date}, {data::TEVOLUTION::DETAIL, QString::fromUtf8(c.detail)}});
}

// Word models (VIDE.DOT and one model per quote type, in the texts folder) and the calculation
// workbooks (templates in the Excel folder) are written here once the office link can make them.
void writeDocuments(const SuiteLayout&) {}

// Creates missing parents too and succeeds when the folder is already there, so overlapping paths
// can be passed in any order. A failure is turned into a DemoError, which sets off the cleanup in
// writeDemoSuite.
void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        throw DemoError(QStringLiteral("cannot create the folder %1").arg(path));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

SuiteLayout SuiteLayout::of(const QString& folder)
{
    // Only computes names and does not touch the disk, so it can also be used to find the files of
    // a suite written earlier.
    SuiteLayout l;
    // A relative folder is resolved against the current directory at this moment, so a later
    // change of directory does not move the suite. Cleaning removes parts such as ".." and a final
    // slash, which is why each name below starts with its own slash.
    l.root = QDir::cleanPath(QDir(folder).absolutePath());
    l.workFolder = l.root + QStringLiteral("/KORVANEX");
    // The data, documents, Excel and evolution folders end with a slash, while the root, the work
    // folder and driveC do not. Code that appends a file name has to respect this difference.
    l.dataFolder = l.root + QStringLiteral("/DONNEES/");
    l.documentsFolder = l.dataFolder + QStringLiteral("DOC_KORVANEX/");
    l.excelFolder = l.root + QStringLiteral("/EXCEL/");
    l.driveC = l.root + QStringLiteral("/C");
    l.evolutionFolder = l.driveC + QStringLiteral("/muraldis/");
    return l;
}

QString SuiteLayout::settingsFile() const { return root + '/' + QLatin1String(data::files::SettingsFile); }
QString SuiteLayout::pathDatabase() const { return root + '/' + QLatin1String(data::files::PathDatabase); }
// Adds a missing slash, so it still works if a caller has replaced dataFolder by a path without
// one.
QString SuiteLayout::dataFile(const QString& name) const { return withSlash(dataFolder) + name; }

QString SuiteLayout::databaseFile(int appli) const
{
    // The single place that maps an application number to its file. The writers and the path
    // database both go through it, so a number listed there always leads to the file written.
    switch (appli) {
    case data::appli::Stock: return dataFile(data::files::StockDatabase);
    case data::appli::Commercial: return dataFile(data::files::CommercialDatabase);
    case data::appli::Production: return dataFile(data::files::ProductionDatabase);
    case data::appli::Quote: return dataFile(data::files::QuoteDatabase);
    case data::appli::Purchasing: return dataFile(data::files::PurchasingDatabase);
    // Reached by any number without a case; throwing keeps a wrong number from turning into an
    // empty path.
    default: throw DemoError(QStringLiteral("no application %1 in the suite").arg(appli));
    }
}

// Writes the whole suite into a new or empty folder and returns its layout. A folder with content
// is refused before anything is changed; after a later failure the folder is put back as it was
// and the exception goes on to the caller.
SuiteLayout writeDemoSuite(const QString& folder)
{
    const SuiteLayout layout = SuiteLayout::of(folder);
    QDir root(layout.root);
    // Must be noted before the folders are made, as the cleanup depends on it: an existing folder
    // is only emptied, a new one is removed.
    const bool existed = root.exists();
    // Hidden and system entries count as well. This matters because the cleanup deletes everything
    // inside the folder, so a file overlooked here would be lost after a failure.
    if (existed && !root.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        throw DemoError(QStringLiteral("the folder %1 is not empty: choose a new folder or remove it first")
                            .arg(layout.root));
    try {
        // The folders come before the writers, which create files in them. DriveC is not listed
        // because mkpath makes it as the parent of the evolution folder.
        for (const QString& f : {layout.root, layout.workFolder, layout.dataFolder, layout.documentsFolder,
                                 layout.excelFolder, layout.evolutionFolder})
            makeFolder(f);
        writeSettings(layout);
        writePathDatabase(layout);
        writeStock(layout);
        writeCommercial(layout);
        writeProduction(layout);
        writeQuote(layout);
        writePurchasing(layout);
        writeTranslations(layout);
        writeChoices(layout);
        writeDocumentLinks(layout);
        writeEvolution(layout);
        writeDocuments(layout);
    } catch (...) {
        // Whole or nothing: leave the folder as it was found.
        if (existed) {
            // As the folder was empty at the start, whatever is found now comes from this run and
            // can go. The filter is the same as in the test above, so nothing counted there is
            // left behind here.
            for (const QFileInfo& entry : root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
                // A link to a folder is removed as a link. Treating it as a folder could delete
                // files outside the suite.
                if (entry.isDir() && !entry.isSymLink())
                    QDir(entry.absoluteFilePath()).removeRecursively();
                else
                    QFile::remove(entry.absoluteFilePath());
            }
        } else {
            // Removes the suite's root and its content. Parent folders that mkpath had to create
            // above the root are left in place.
            root.removeRecursively();
        }
        // Passes on the original exception with its own type, not only a DemoError, so the caller
        // learns the real cause. The databases opened by the writer that failed are local to it
        // and were released before the cleanup began.
        throw;
    }
    return layout;
}

}  // namespace demo
