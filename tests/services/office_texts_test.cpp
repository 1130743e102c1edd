// The office's failures reach the user in French: the layers' own texts with what they name, and
// anything the office said in its own words replaced by a French sentence.
#include "services/office_texts.h"

#include "platform/sys/error.h"

#include <gtest/gtest.h>

using namespace services;

TEST(OfficeTexts, EveryOfficeFailureIsGivenInFrench)
{
    const struct {
        int number;
        QString english, french;
    } cases[] = {
        {kWordErrorNumber, QStringLiteral("The requested member of the collection does not exist."),
         QStringLiteral("L'élément demandé n'existe pas dans le texte.")},
        {kWordErrorNumber,
         QStringLiteral("The document is no longer open in Word: it was closed outside the program, or Word stopped. Open it again."),
         QStringLiteral("Le texte n'est plus ouvert dans le traitement de texte : il a été fermé hors du programme, ou le "
                        "traitement de texte s'est arrêté. Ouvrez-le de nouveau.")},
        // What a text names is kept in its place.
        {kWordErrorNumber, QStringLiteral("The cell B7 does not exist in this table (its cells may be merged or split)."),
         QStringLiteral("La cellule B7 n'existe pas dans ce tableau (ses cellules sont peut-être fusionnées ou scindées).")},
        {kWordErrorNumber, QStringLiteral("This file could not be found.\n(/srv/devis/00012_00.SOC)"),
         QStringLiteral("Ce fichier est introuvable.\n(/srv/devis/00012_00.SOC)")},
        {kWordErrorNumber, QStringLiteral("The page range 4-2 is not valid."), QStringLiteral("Les pages 4 à 2 ne sont pas valides.")},
        {kSpreadsheetErrorNumber, QStringLiteral("The name PRIX1 refers to no cell."),
         QStringLiteral("Le nom PRIX1 ne désigne aucune cellule.")},
        {kOfficeErrorNumber, QStringLiteral("The office did not answer within 90 seconds."),
         QStringLiteral("La suite bureautique n'a pas répondu dans les 90 secondes.")},
        // The office's own words never show: the program says what could not be done.
        {kWordErrorNumber, QStringLiteral("SwXTextTable: table is not in the document"),
         QStringLiteral("Le traitement de texte n'a pas pu exécuter la commande.")},
        {kSpreadsheetErrorNumber, QStringLiteral("Illegal name"), QStringLiteral("Le tableur n'a pas pu exécuter la commande.")},
        {kOfficeErrorNumber, QStringLiteral("Binary URP bridge disposed during call"),
         QStringLiteral("La suite bureautique n'a pas pu exécuter la commande.")},
        // The program's own French texts passed on through the layers stay as they are.
        {kWordErrorNumber, QStringLiteral("Le document composé n'est plus ouvert dans le traitement de texte."),
         QStringLiteral("Le document composé n'est plus ouvert dans le traitement de texte.")},
        {kSpreadsheetErrorNumber, QStringLiteral("Panne"), QStringLiteral("Panne")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frenchOfficeText(c.number, c.english), c.french) << c.english.toStdString();
        EXPECT_EQ(userDescription(sys::PlatformError(c.number, c.english)), c.french) << c.english.toStdString();
    }
}

TEST(OfficeTexts, OtherFailuresKeepTheirOwnWords)
{
    // The program's other layers already speak French.
    const sys::Error file(QStringLiteral("Le fichier est introuvable."));
    EXPECT_EQ(userDescription(file), QStringLiteral("Le fichier est introuvable."));
    EXPECT_FALSE(isOfficeFailure(file.number()));
    for (int n : {kWordErrorNumber, kSpreadsheetErrorNumber, kOfficeErrorNumber})
        EXPECT_TRUE(isOfficeFailure(n));
}
