/*
 * Turns a failure of the word processor, the spreadsheet or the office link into the sentence a
 * user reads. userDescription looks at the error number first and passes a description through
 * untouched when the number belongs to none of the three. Otherwise frenchOfficeText tries the
 * text against a table of known English sentences, compiled once into anchored expressions, and
 * puts the captured names and numbers into the French. When nothing matches, a word test decides
 * between a general French sentence and the description as it came.
 */
#include "services/office_texts.h"

#include <QRegularExpression>
#include <QVector>

namespace services {

namespace {

// The layers' own texts and their French; %1 and %2 stand for the names, paths and numbers the
// text carries, given back in the same places.
struct Known {
    // Matched whole and with its case, so a missing full stop is enough to miss the entry. %1 must
    // come before %2 here, because the captures are numbered by their place in the sentence.
    const char* english;
    // The markers may stand in any order here, since they are replaced by number. One may also be
    // left out, as in the sentence for components that could not be loaded: the captured detail is
    // then dropped.
    const char* french;
};

// Searched from top to bottom, the first match winning, so an entry with a wide marker has to
// stand after a more exact one that it would also cover. Two English sentences may share one
// French sentence, as those for no open workbook do. When a layer changes the wording of a
// message, its entry must change with it, or the user gets only a general sentence.
const Known kKnown[] = {
    // The word processor.
    {"The requested member of the collection does not exist.", "L'élément demandé n'existe pas dans le texte."},
    {"The document is no longer open in Word: it was closed outside the program, or Word stopped. Open it again.",
     "Le texte n'est plus ouvert dans le traitement de texte : il a été fermé hors du programme, ou le traitement de "
     "texte s'est arrêté. Ouvrez-le de nouveau."},
    {"Word stopped: the documents it had open were closed with it. Open the document again.",
     "Le traitement de texte s'est arrêté : les textes qu'il avait ouverts ont été fermés avec lui. Ouvrez le texte "
     "de nouveau."},
    {"This command is not available because no document is open.",
     "Cette commande n'est pas disponible : aucun texte n'est ouvert."},
    {"Word could not carry out the command.", "Le traitement de texte n'a pas pu exécuter la commande."},
    {"Word could not carry out the command at the cursor's place.",
     "Le traitement de texte n'a pas pu exécuter la commande à l'endroit du curseur."},
    {"Word could not open the document.", "Le traitement de texte n'a pas pu ouvrir le texte."},
    {"Word could not read the order of the tables of the document.",
     "Le traitement de texte n'a pas pu lire l'ordre des tableaux du texte."},
    {"Word cannot place the cursor there: the text may be hidden.",
     "Le traitement de texte ne peut pas placer le curseur à cet endroit : le texte est peut-être masqué."},
    {"Word could not add the bookmark %1 here.", "Le traitement de texte n'a pas pu poser le signet %1 à cet endroit."},
    {"Word cannot open the document: the user does not have access privileges (%1).",
     "Le traitement de texte ne peut pas ouvrir le texte : l'utilisateur n'a pas les droits d'accès (%1)."},
    {"Object variable not set: Word was not started.", "Le traitement de texte n'a pas été lancé."},
    {"Object variable or With block variable not set", "Le traitement de texte n'a pas été lancé."},
    {"Object variable not set: no document.", "Aucun texte n'est ouvert."},
    {"Object variable not set: no range.", "Aucune partie du texte n'est désignée."},
    {"This command is not available because the selection is not in a table.",
     "Cette commande n'est pas disponible : le curseur n'est pas dans un tableau."},
    {"This command is not available for a range of several cells.",
     "Cette commande n'est pas disponible pour plusieurs cellules à la fois."},
    {"The selection is not in a table.", "Le curseur n'est pas dans un tableau."},
    {"No cell is selected.", "Aucune cellule n'est sélectionnée."},
    {"No cells were found.", "Aucune cellule n'a été trouvée."},
    {"A row needs at least one cell.", "Une ligne doit avoir au moins une cellule."},
    {"The row has fewer than %1 cells.", "La ligne a moins de %1 cellules."},
    {"The row could not be copied there.", "La ligne n'a pas pu être copiée à cet endroit."},
    {"The cell %1 does not exist in this table (its cells may be merged or split).",
     "La cellule %1 n'existe pas dans ce tableau (ses cellules sont peut-être fusionnées ou scindées)."},
    {"The cells %1 to %2 do not exist in this table (its cells may be merged or split).",
     "Les cellules %1 à %2 n'existent pas dans ce tableau (ses cellules sont peut-être fusionnées ou scindées)."},
    {"The cells %1 are not in the table.", "Les cellules %1 ne sont pas dans le tableau."},
    {"The cells cannot be shifted left in this table: delete whole rows or columns.",
     "Les cellules de ce tableau ne peuvent pas être décalées vers la gauche : supprimez des lignes ou des colonnes "
     "entières."},
    {"The cells cannot be shifted up in this table: delete whole rows or columns.",
     "Les cellules de ce tableau ne peuvent pas être décalées vers le haut : supprimez des lignes ou des colonnes "
     "entières."},
    {"Cannot access individual columns in this collection because the table has mixed cell widths.",
     "Les colonnes de ce tableau ne sont pas accessibles une à une : ses cellules ont des largeurs différentes."},
    {"Word could not split the table.", "Le traitement de texte n'a pas pu scinder le tableau."},
    {"The table cannot be split at its first row.", "Le tableau ne peut pas être scindé à sa première ligne."},
    {"The table is not in the main text.", "Le tableau n'est pas dans le corps du texte."},
    {"A table can only be placed in the main text of its document.",
     "Un tableau ne peut être placé que dans le corps de son texte."},
    {"A table cannot be added inside a table here.", "Un tableau ne peut pas être ajouté dans un tableau à cet endroit."},
    {"The ranges are not in the same document.", "Les deux parties ne sont pas dans le même texte."},
    {"Bad bookmark name.", "Nom de signet incorrect."},
    {"Bad file name.", "Nom de fichier incorrect."},
    {"That name is already taken. Try a different one.", "Ce nom est déjà pris : choisissez-en un autre."},
    {"The clipboard is empty.", "Le presse-papiers est vide."},
    {"This page has no header.", "Cette page n'a pas d'en-tête."},
    {"This page has no footer.", "Cette page n'a pas de pied de page."},
    {"This GoTo item is not available.", "Ce déplacement n'est pas disponible."},
    {"Information type %1 is not available.", "L'information %1 n'est pas disponible."},
    {"Information type %1 is only available for the selection.",
     "L'information %1 n'est disponible que pour la sélection."},
    {"Bad parameter: unit %1.", "Paramètre incorrect : unité %1."},
    {"Bad parameter: which %1.", "Paramètre incorrect : %1."},
    {"The font size must be between 1 and 1638 points.", "La taille de police doit être comprise entre 1 et 1638 points."},
    {"The colour index %1 is not available.", "La couleur %1 n'est pas disponible."},
    {"The page range %1-%2 is not valid.", "Les pages %1 à %2 ne sont pas valides."},
    {"Only the PDF format can be exported.", "Seul le format PDF peut être exporté."},
    {"The file format %1 is not supported.", "Le format de fichier %1 n'est pas pris en charge."},
    {"The file is not a text document.", "Le fichier n'est pas un texte."},
    {"The document %1 has never been saved: save it under a name first.",
     "Le texte %1 n'a jamais été enregistré : enregistrez-le d'abord sous un nom."},
    {"This file is read-only: %1. Save it under another name.",
     "Ce fichier est en lecture seule : %1. Enregistrez-le sous un autre nom."},
    {"This file could not be found.\n(%1)", "Ce fichier est introuvable.\n(%1)"},
    {"Application-defined or object-defined error: cell %1,%2.", "Erreur sur la cellule %1,%2."},
    {"Subscript out of range.", "L'indice est hors limites."},
    {"Value out of range.", "La valeur est hors limites."},
    {"The value %1 is out of range.", "La valeur %1 est hors limites."},
    {"The number must be between 1 and 63.", "Le nombre doit être compris entre 1 et 63."},
    // The spreadsheet.
    {"The workbook is no longer open in the spreadsheet: it was closed outside the program, or the spreadsheet "
     "stopped. Open it again.",
     "Le classeur n'est plus ouvert dans le tableur : il a été fermé hors du programme, ou le tableur s'est arrêté. "
     "Ouvrez-le de nouveau."},
    {"The spreadsheet stopped: the workbooks it had open were closed with it. Open the workbook again.",
     "Le tableur s'est arrêté : les classeurs qu'il avait ouverts ont été fermés avec lui. Ouvrez le classeur de "
     "nouveau."},
    {"No workbook is open.", "Aucun classeur n'est ouvert."},
    {"Object variable not set: no workbook.", "Aucun classeur n'est ouvert."},
    {"Object variable not set: the spreadsheet was not started.", "Le tableur n'a pas été lancé."},
    {"The spreadsheet could not carry out the command.", "Le tableur n'a pas pu exécuter la commande."},
    {"The spreadsheet refused the command.", "Le tableur a refusé la commande."},
    {"The spreadsheet could not open the workbook.", "Le tableur n'a pas pu ouvrir le classeur."},
    {"The file is not a workbook.", "Le fichier n'est pas un classeur."},
    {"The workbook %1 has never been saved: save it under a name first.",
     "Le classeur %1 n'a jamais été enregistré : enregistrez-le d'abord sous un nom."},
    {"The workbook %1 is read-only.", "Le classeur %1 est en lecture seule."},
    {"The name %1 refers to no cell.", "Le nom %1 ne désigne aucune cellule."},
    {"The name refers to a sheet that no longer exists.", "Le nom désigne une feuille qui n'existe plus."},
    {"The sheet %1 cannot be activated: it is hidden.", "La feuille %1 ne peut pas être activée : elle est masquée."},
    {"Unable to set the Visible property: a workbook must keep at least one visible sheet.",
     "Un classeur doit garder au moins une feuille visible."},
    // The office link.
    {"The office components could not be loaded (%1).", "Les composants de la suite bureautique n'ont pas pu être chargés."},
    {"The office could not be started (%1).", "La suite bureautique n'a pas pu être lancée (%1)."},
    {"The office did not accept the connection (%1).", "La suite bureautique n'a pas accepté la connexion."},
    {"The office did not answer within %1 seconds.", "La suite bureautique n'a pas répondu dans les %1 secondes."},
    {"The office is no longer running: it was closed or stopped.",
     "La suite bureautique ne fonctionne plus : elle a été fermée ou s'est arrêtée."},
    {"The office stopped while starting.", "La suite bureautique s'est arrêtée pendant son démarrage."},
    {"The office was closed.", "La suite bureautique a été fermée."},
    {"The office wrote nothing to %1.", "La suite bureautique n'a rien écrit dans %1."},
    {"The folder %1 does not exist.", "Le dossier %1 n'existe pas."},
    {"The file %1 is read-only.", "Le fichier %1 est en lecture seule."},
    {"The file %1 could not be written.", "Le fichier %1 n'a pas pu être écrit."},
};

struct Pattern {
    QRegularExpression english;
    QString french;
};

// Compiles the table at the first call and gives back the same list afterwards, so the cost of
// building the expressions is paid once. The order of the table is kept, because frenchOfficeText
// stops at the first match.
const QVector<Pattern>& patterns()
{
    static const QVector<Pattern> all = [] {
        QVector<Pattern> out;
        for (const Known& k : kKnown) {
            // Escaping comes before the markers are opened up, so that the full stops and
            // parentheses of a sentence match only themselves. In the other order the (.*) groups
            // would be escaped as well and would capture nothing.
            QString rx = QRegularExpression::escape(QString::fromUtf8(k.english));
            // escape() turns "%1" into "\%1" on some versions and leaves it on others.
            for (const char* n : {"1", "2"}) {
                // The escaped form has to go first. Replacing the bare "%1" inside "\%1" would
                // leave "\(.*)", where the opening parenthesis is a literal sign and the closing
                // one has no partner, and the expression would not compile.
                rx.replace(QStringLiteral("\\%") + QLatin1String(n), QStringLiteral("(.*)"));
                rx.replace(QStringLiteral("%") + QLatin1String(n), QStringLiteral("(.*)"));
            }
            // The anchors make the whole text match, so a known sentence quoted inside a longer
            // message is not taken for it. The dot option lets a group run over line breaks. In
            // "cell 3,5." the two groups take "3" and "5".
            out.append({QRegularExpression(QStringLiteral("^") + rx + QStringLiteral("$"),
                                           QRegularExpression::DotMatchesEverythingOption),
                        QString::fromUtf8(k.french)});
        }
        return out;
    }();
    return all;
}

// Whether a text is in English (the office's own words): it has English words and no French ones.
// The program's own texts passed on through these layers are French, and stay as they are.
bool looksEnglish(const QString& text)
{
    // Accented letters or short French words mark a French text. The single letters n, l and d are
    // there for the elided forms, since in "l'index" the apostrophe ends the word.
    static const QRegularExpression french(
        QStringLiteral("[àâçéèêëîïôùûœ]|\\b(le|la|les|de|des|du|un|une|est|sont|pas|ne|n|l|d|dans|pour|sur|aucun|aucune|et|ou|au|aux)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Some of these words are French too, such as "on", "index" and "argument", so a match here
    // proves nothing until the French expression has failed. The Unicode option keeps "for" from
    // being found inside "forêt", where the ê would otherwise count as the end of a word.
    static const QRegularExpression english(
        QStringLiteral("\\b(the|is|are|was|were|not|no|of|to|in|at|on|for|with|from|by|this|that|could|cannot|can|does|did|"
                       "has|have|be|been|an|and|or|invalid|illegal|error|failed|failure|unknown|missing|wrong|bad|"
                       "exception|disposed|null|out|range|index|property|argument|value|found|allowed|supported)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Worked cases: "Invalid argument" has two listed English words and no French one, so it is
    // English. "Erreur sur l'argument" also has "argument", but "sur" and "l" make it French. A
    // text with no listed word at all is not taken for English either.
    return english.match(text).hasMatch() && !french.match(text).hasMatch();
}

// What the program could not do, when the office said it in its own words.
QString fallback(int number)
{
    // The default serves the word processor and also a number of no layer, because
    // frenchOfficeText does not check the number it is given.
    switch (number) {
    case kSpreadsheetErrorNumber: return QStringLiteral("Le tableur n'a pas pu exécuter la commande.");
    case kOfficeErrorNumber: return QStringLiteral("La suite bureautique n'a pas pu exécuter la commande.");
    default: return QStringLiteral("Le traitement de texte n'a pas pu exécuter la commande.");
    }
}

}  // namespace

// The number alone tells an office failure apart; the text is not looked at. The number of a new
// layer has to be added here and given its sentence in fallback(), or its English would pass
// through unchanged.
bool isOfficeFailure(int number)
{
    return number == kWordErrorNumber || number == kSpreadsheetErrorNumber || number == kOfficeErrorNumber;
}

// Example: for "The folder C:\Docs does not exist." the group captures "C:\Docs", the loop puts it
// in place of %1, and the result is "Le dossier C:\Docs n'existe pas."
QString frenchOfficeText(int number, const QString& description)
{
    // Blanks around the text would make the anchored expressions miss, so the search uses a
    // trimmed copy. A text passed on at the end keeps its own spacing.
    const QString text = description.trimmed();
    // The known sentences are tried before the word test, because a captured path may contain
    // French words: "The file C:\le plan.doc is read-only." would be left as it is by
    // looksEnglish.
    for (const Pattern& p : patterns()) {
        const auto m = p.english.match(text);
        if (!m.hasMatch())
            continue;
        QString out = p.french;
        // Groups count from 1, group 0 being the whole match; a sentence without markers has a
        // last index of 0 and skips the loop. This replace() works on plain text, so the
        // backslashes of a captured path go in as they are.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            out.replace(QStringLiteral("%") + QString::number(i), m.captured(i));
        return out;
    }
    // The number only chooses the general sentence; it plays no part in the search above, so a
    // known sentence is translated whichever layer raised it.
    return looksEnglish(text) ? fallback(number) : description;
}

QString userDescription(const sys::PlatformError& error)
{
    return isOfficeFailure(error.number()) ? frenchOfficeText(error.number(), error.description()) : error.description();
}

}  // namespace services
