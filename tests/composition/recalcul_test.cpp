// The totalisation on small quote texts made through the office link: the collection and its
// re-pricing, the rows and sub-totals written back, the total bookmarks, the VAT, the second
// currency, the splits, the messages, and a second run that changes nothing.
#include "recalcul_fixture.h"

#include "data/names.h"
#include "platform/office/office_env.h"
#include "platform/ui/app.h"
#include "services/formats.h"

#include <gtest/gtest.h>

using composition::FinRecalcul;
using composition::Recalcul;
using kxtest::Ligne;
using kxtest::RecalculTest;

static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {

const QString B = QStringLiteral(" ");

// A stock article, a tariff line, a labour line, a decomposition line, an empty row and a code
// found nowhere.
QVector<Ligne> lignesMelangees()
{
    return {
        {{"CODART", "A1"}, {"LIBART", "Vis"}, {"QTE", "3"}, {"UNITE", "pce"}, {"PUBRUT", "19,99"}, {"PCREM", "10"}},
        {{"CODART", "R-100"}, {"LIBART", "Marteau"}, {"QTE", "1"}, {"UNITE", "U"}, {"PUBRUT", "25,00"}, {"CODFOURN", "ACME"}},
        {{"CODART", "MO*12"}, {"LIBART", "Soudure"}, {"QTE", "2"}, {"UNITE", "H"}, {"PUBRUT", "40,00"}},
        {{"CODART", "   A1"}, {"LIBART", "Vis du kit"}, {"QTE", "1"}, {"PUBRUT", "5,00"}, {"PCREM", "50"}},
        {},
        {{"CODART", "XYZ"}, {"LIBART", "Texte libre"}, {"QTE", "1"}, {"PUBRUT", "3,00"}},
    };
}

}  // namespace

// Every row's cells and every total bookmark of a quote of stock, tariff, labour, decomposition,
// empty and unknown lines, with its VAT column.
TEST_F(RecalculTest, QuoteOfEveryKindOfLineIsTotalled)
{
    texte({lignesMelangees()});
    Recalcul run(entree());
    ASSERT_EQ(run.lance(), FinRecalcul::Complet);
    EXPECT_EQ(ui::mousePointer(), ui::vbDefault);

    struct Attendu {
        int ligne;
        const char* code;
        QString texte;
    };
    const Attendu cellules[] = {
        // The stock article: its cost price from PMP and overheads, the cell's gross price,
        // 10 % discount on 19.99 x 3, its weight.
        {1, "PDR", "12,00"}, {1, "PUBRUT", "19,99"}, {1, "PCREM", "10,00"}, {1, "PUNET", "17,99"},
        {1, "MTBRUT", "59,97"}, {1, "MTNET", "53,97"}, {1, "MTREM", "6,00"}, {1, "MTPDR", "36,00"},
        {1, "POIDS", "1,500"}, {1, "POIDSTOT", "4,500"}, {1, "UNITE", "pce"}, {1, "QTE", "3"},
        // The tariff line: its cost price from the supplier's tariff, its gross price from the cell.
        {2, "PDR", "8,00"}, {2, "PUBRUT", "25,00"}, {2, "PCREM", B}, {2, "MTNET", "25,00"}, {2, "MTPDR", "8,00"},
        {2, "POIDS", B}, {2, "CODFOURN", "ACME"},
        // The labour line: the section's cost rate.
        {3, "PDR", "30,00"}, {3, "MTBRUT", "80,00"}, {3, "MTNET", "80,00"}, {3, "MTPDR", "60,00"},
        // The decomposition line: its prices and gross amount only.
        {4, "PDR", "12,00"}, {4, "PUBRUT", "5,00"}, {4, "MTBRUT", "5,00"}, {4, "PCREM", B}, {4, "PUNET", B},
        {4, "MTNET", B}, {4, "MTPDR", B}, {4, "MTREM", B}, {4, "POIDS", B}, {4, "POIDSTOT", B},
        // The empty row: a single blank in every price, amount and weight cell.
        {5, "PDR", B}, {5, "PUBRUT", B}, {5, "PCREM", B}, {5, "PUNET", B}, {5, "MTNET", B}, {5, "MTBRUT", B},
        {5, "MTPDR", B}, {5, "MTREM", B}, {5, "POIDS", B}, {5, "POIDSTOT", B},
        // The code found nowhere keeps the prices of its cells.
        {6, "PDR", "0,00"}, {6, "PUBRUT", "3,00"}, {6, "MTNET", "3,00"}, {6, "LIBART", "Texte libre"},
    };
    for (const Attendu& a : cellules)
        EXPECT_EQ(cellule(3, a.ligne, QLatin1String(a.code)), a.texte) << "line " << a.ligne << " " << a.code;

    const std::pair<const char*, QString> totaux[] = {
        {"SMTBRUT", "167,97"}, {"SMTREM", "6,00"},   {"SMTNET", "161,97"}, {"STXTVA1", "20,00"},
        {"SMTTVA1", "32,39"},  {"STXTVA2", B},       {"SMTTVA2", B},       {"STXTVA", ""},
        {"SMTTVA", "32,39"},   {"STTC", "194,36"},   {"DEVISE", ""},       {"SPDRMAT", "56,00"},
        {"SPDRMO", "60,00"},   {"SPDRTOT", "116,00"}, {"SMARGE", "45,97"}, {"SPCMARGE", "39,63"},
        {"SPOIDS", "4,500"},   {"PCPLUS", "0"},      {"MTPLUS", "0,00"},   {"SMTNETPLUS", "161,97"},
    };
    for (const auto& [nom, valeur] : totaux)
        EXPECT_EQ(signet(QLatin1String(nom)), valeur) << nom;
    EXPECT_DOUBLE_EQ(run.totaux.heures, 2);
    EXPECT_TRUE(run.etat.Fl_NonRef);
    EXPECT_FALSE(app.ActiveWindow().ActivePane().View().ShowAll()) << "hidden text is shown only while the run reads";

    // The work table holds one record per row, in document order.
    const auto lignes = composition::travail::toutes(*loc);
    ASSERT_EQ(lignes.size(), 6);
    EXPECT_EQ(lignes[0].type, QStringLiteral("A"));
    EXPECT_EQ(lignes[0].unite, QStringLiteral("U"));
    EXPECT_EQ(lignes[1].type, QString());
    EXPECT_EQ(lignes[2].type, QStringLiteral("M"));
    EXPECT_EQ(lignes[3].niveau, 1);
    EXPECT_EQ(lignes[3].codart, QStringLiteral("A1"));
    EXPECT_EQ(lignes[5].txtva, QStringLiteral("20"));
    for (const auto& l : lignes)
        EXPECT_EQ(l.numtab, 3);
}

// A second "Totalisation" on the text the first one left: no further split, the same figures.
TEST_F(RecalculTest, SecondRunChangesNothing)
{
    QVector<Ligne> lignes = lignesMelangees();
    lignes.append(Ligne{{"STOT", "STOT1"}});
    texte({lignes, {{{"CODART", "A1"}, {"QTE", "1"}, {"PUBRUT", "2,00"}}}});
    ASSERT_EQ(Recalcul(entree()).lance(), FinRecalcul::Complet);
    const int tables = doc.Tables().Count();
    QVector<QVector<QStringList>> avant;
    for (int n = 1; n <= tables; ++n)
        avant << tableau(n);
    QStringList signets;
    for (const QString& s : kxtest::signetsDuTotal())
        signets << signet(s);

    ASSERT_EQ(Recalcul(entree()).lance(), FinRecalcul::Complet);
    ASSERT_EQ(doc.Tables().Count(), tables);
    for (int n = 1; n <= tables; ++n)
        EXPECT_EQ(tableau(n), avant[n - 1]) << "table " << n;
    for (int i = 0; i < signets.size(); ++i)
        EXPECT_EQ(signet(kxtest::signetsDuTotal()[i]), signets[i]) << kxtest::signetsDuTotal()[i].toStdString();
}
