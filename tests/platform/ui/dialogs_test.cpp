/*
 * Checks the `ui` dialog functions against two services: a scripted one that answers from a queue
 * of expectations without opening a window, and the real Qt one, whose boxes are answered by code.
 * A scripted test queues its expectations first, then calls the `ui` functions and reads back what
 * was recorded. Several tests provoke a failure on purpose and catch it with gtest's own tools.
 * The Qt tests must post a zero-delay timer before the call that opens the box, because that call
 * blocks and the timer runs inside the box's own event loop. The service in use is shared by the
 * whole process, so each test puts it back through a destructor.
 */
#include "platform/ui/dialogs.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// A style is a sum of independent fields: 4 for Yes/No, 32 for the question icon and 256 for the
// second button as default make 292. Each accessor must give back its own field whatever the other
// two hold.
TEST(DialogStyle, PartsOfAStyleValue) {
    const int style = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;
    EXPECT_EQ(style, 292);
    EXPECT_EQ(ui::buttonsOf(style), ui::vbYesNo);
    EXPECT_EQ(ui::iconOf(style), ui::vbQuestion);
    // The default button is counted from zero, so `vbDefaultButton2` gives 1, and a style that
    // names no default gives 0.
    EXPECT_EQ(ui::defaultButtonOf(style), 1);
    // The exclamation value 48 contains the bits of critical (16) and question (32), so the icon
    // has to be read as one masked value; testing single bits would confuse the three.
    EXPECT_EQ(ui::iconOf(ui::vbOKCancel | ui::vbExclamation), ui::vbExclamation);
    EXPECT_EQ(ui::iconOf(ui::vbCritical), ui::vbCritical);
    EXPECT_EQ(ui::defaultButtonOf(ui::vbYesNoCancel), 0);
}

TEST(ScriptedDialogs, AnswersExpectedBoxesInOrderAndRecordsThem) {
    kxtest::ScriptedDialogs boxes;
    // No answer is given here, and the call below gets `vbOK`, the default for a scripted message
    // box.
    boxes.expectMsgBox(QStringLiteral("Base de données introuvable."));
    boxes.expectMsgBox(QStringLiteral("Voulez-vous enregistrer ?"), ui::vbNo)
        .withTitle(QStringLiteral("Enregistrement"))
        .withStyle(ui::vbYesNo | ui::vbQuestion);
    boxes.expectInputBox(QStringLiteral("Code société ?"), QStringLiteral("01"));
    // `std::nullopt` scripts a cancelled input box, as opposed to a string, which scripts an
    // accepted one.
    boxes.expectInputBox(QStringLiteral("Nouveau nom"), std::nullopt);
    // `containing()` relaxes the match from the whole text to a part of it, which suits messages
    // that carry a variable prefix or error details.
    boxes.expectMsgBox(QStringLiteral("Erreur n°"), ui::vbOK).containing();

    EXPECT_EQ(ui::MsgBox(QStringLiteral("Base de données introuvable.")), ui::vbOK);
    EXPECT_EQ(ui::MsgBox(QStringLiteral("Voulez-vous enregistrer ?"), ui::vbYesNo | ui::vbQuestion,
                         QStringLiteral("Enregistrement")),
              ui::vbNo);
    // The default text "99" is recorded but does not become the answer: the script's "01" wins.
    // The position is passed in twips and is recorded unchanged.
    EXPECT_EQ(ui::InputBox(QStringLiteral("Code société ?"), QString(), QStringLiteral("99"),
                           QPoint(3000, 1200)),
              QStringLiteral("01"));
    // Cancel reads as an empty answer; askText tells them apart.
    EXPECT_EQ(ui::InputBox(QStringLiteral("Nouveau nom")), QString());
    EXPECT_EQ(ui::MsgBox(QStringLiteral("Procédure X : Erreur n° 3021\r\nAucun enregistrement")),
              ui::vbOK);
    EXPECT_EQ(boxes.pending(), 0u);

    const auto& seen = boxes.recorded();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].title, QStringLiteral("KORVANEX"));  // no title given: the program's
    EXPECT_EQ(seen[0].style, ui::vbOKOnly);
    EXPECT_EQ(seen[1].title, QStringLiteral("Enregistrement"));
    EXPECT_EQ(seen[1].answer, ui::vbNo);
    EXPECT_EQ(seen[2].kind, kxtest::RecordedBox::Kind::Input);
    EXPECT_EQ(seen[2].defaultText, QStringLiteral("99"));
    EXPECT_EQ(seen[2].positionTwips, std::optional<QPoint>(QPoint(3000, 1200)));
    EXPECT_EQ(seen[2].title, QStringLiteral("KORVANEX"));
    // The record keeps the cancel as `nullopt` although `InputBox` handed its caller an empty
    // string.
    EXPECT_EQ(seen[3].answerText, std::nullopt);
    EXPECT_EQ(seen[4].text, QStringLiteral("Procédure X : Erreur n° 3021\r\nAucun enregistrement"));
    // Input boxes are left out of `messageTexts()`: five boxes were recorded, two of them inputs,
    // which leaves three.
    EXPECT_EQ(boxes.messageTexts().size(), 3u);
}

TEST(ScriptedDialogs, AskTextTellsCancelFromAnEmptyAnswer) {
    kxtest::ScriptedDialogs boxes;
    boxes.expectInputBox(QStringLiteral("Nom"), QString());
    boxes.expectInputBox(QStringLiteral("Nom"), std::nullopt);
    // An accepted empty answer is an optional that holds an empty string. It compares unequal to
    // `nullopt`, so a caller can leave a value alone on cancel and clear it on an empty answer.
    EXPECT_EQ(ui::askText(QStringLiteral("Nom")), std::optional<QString>(QString()));
    EXPECT_EQ(ui::askText(QStringLiteral("Nom")), std::nullopt);
}

// Each of these must fail the test that runs it: checked with gtest's own failure catcher.
TEST(ScriptedDialogs, BoxNobodyExpectedFailsTheTest) {
    // The macro demands exactly one non-fatal failure whose message contains the given text. The
    // refused call therefore has to do two things: record that failure, and throw so that the
    // calling code does not go on with an invented answer.
    EXPECT_NONFATAL_FAILURE(
        {
            kxtest::ScriptedDialogs boxes;
            EXPECT_THROW(ui::MsgBox(QStringLiteral("Surprise")), ui::UnexpectedDialog);
        },
        "Surprise");
}

TEST(ScriptedDialogs, BoxOtherThanTheExpectedOneFailsTheTest) {
    // After a mismatch the expectation is still unmet, yet `verifyAllShown()` and the destructor
    // must not report it again: a second failure inside the block would break the macro's count of
    // one.
    EXPECT_NONFATAL_FAILURE(
        {
            kxtest::ScriptedDialogs boxes;
            boxes.expectMsgBox(QStringLiteral("Texte attendu"));
            EXPECT_THROW(ui::MsgBox(QStringLiteral("Autre texte")), ui::UnexpectedDialog);
            boxes.verifyAllShown();
        },
        "Autre texte");
    // The text matches but the call passes no title, so the box carries the program's default one,
    // which differs from "Titre".
    EXPECT_NONFATAL_FAILURE(
        {
            kxtest::ScriptedDialogs boxes;
            boxes.expectMsgBox(QStringLiteral("Texte"), ui::vbYes).withTitle(QStringLiteral("Titre"));
            EXPECT_THROW(ui::MsgBox(QStringLiteral("Texte"), ui::vbYesNo), ui::UnexpectedDialog);
            boxes.verifyAllShown();
        },
        "expected title");
    EXPECT_NONFATAL_FAILURE(
        {
            kxtest::ScriptedDialogs boxes;
            boxes.expectMsgBox(QStringLiteral("Texte"), ui::vbYes).withStyle(ui::vbYesNo);
            EXPECT_THROW(ui::MsgBox(QStringLiteral("Texte"), ui::vbOKCancel), ui::UnexpectedDialog);
            boxes.verifyAllShown();
        },
        "expected style");
    // The same text is not enough for a match: a message box cannot use up an expectation queued
    // for an input box.
    EXPECT_NONFATAL_FAILURE(
        {
            kxtest::ScriptedDialogs boxes;
            boxes.expectInputBox(QStringLiteral("Code"), QStringLiteral("1"));
            EXPECT_THROW(ui::MsgBox(QStringLiteral("Code")), ui::UnexpectedDialog);
            boxes.verifyAllShown();
        },
        "an input box was expected");
}

TEST(ScriptedDialogs, ExpectedBoxNeverShownFailsTheTest) {
    // The block does nothing after queuing, so the failure has to come from the destructor of
    // `boxes` at the closing brace.
    EXPECT_NONFATAL_FAILURE(
        {
            kxtest::ScriptedDialogs boxes;
            boxes.expectMsgBox(QStringLiteral("Jamais montré"));
        },
        "never shown");
}

TEST(ScriptedDialogs, PreviousServiceComesBack) {
    {
        kxtest::ScriptedDialogs outer;
        outer.expectMsgBox(QStringLiteral("dehors"));
        {
            // While `inner` lives it takes the calls, and its destructor must bring back `outer`,
            // not an empty service. The queues stay separate: "dedans" is not recorded in `outer`,
            // hence the count of 1 below.
            kxtest::ScriptedDialogs inner;
            inner.expectMsgBox(QStringLiteral("dedans"));
            ui::MsgBox(QStringLiteral("dedans"));
        }
        ui::MsgBox(QStringLiteral("dehors"));
        EXPECT_EQ(outer.recorded().size(), 1u);
    }
    // Nothing installed any more: a box is refused, never shown.
    EXPECT_THROW(ui::MsgBox(QStringLiteral("personne")), ui::UnexpectedDialog);
    EXPECT_THROW(ui::InputBox(QStringLiteral("personne")), ui::UnexpectedDialog);
}

// The program's own service: real Qt boxes, answered by clicking their buttons.
namespace {

// Clicks, once the box is up, the button whose caption is Caption (or presses Escape when
// Caption is empty).
void answerNextBox(const QString& caption) {
    // The timer cannot fire until an event loop runs, and the next one to run is the box's own.
    // The caption is captured by value because this function has returned by then.
    QTimer::singleShot(0, [caption] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            ADD_FAILURE() << "no box is shown";
            return;
        }
        // A box with an escape button set gets a click on it; a dialog of another kind, or a box
        // without one, is closed as a window.
        if (caption.isEmpty()) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box != nullptr && box->escapeButton() != nullptr)
                box->escapeButton()->click();
            else
                modal->close();
            return;
        }
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
            // Captions are compared exactly, mnemonic mark included: the Yes button is "&Oui", not
            // "Oui". The function returns straight after the click, since that click ends the box
            // whose buttons are being walked.
            if (b->text() == caption) {
                b->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << caption.toStdString();
        modal->close();
    });
}

// Installs the real Qt service for one test. The application object has to exist before any widget
// is built, so it is requested first. The destructor removes the service, so a box opened by a
// later test without a service is refused and does not wait on screen for a user.
struct QtDialogsInstalled {
    QtDialogsInstalled() {
        kxtest::application();
        ui::installQtDialogs();
    }
    ~QtDialogsInstalled() { ui::installDialogs(nullptr); }
};

}  // namespace

TEST(QtDialogs, MessageBoxButtonsGiveTheirValues) {
    QtDialogsInstalled installed;
    struct Case {
        int style;
        QString click;  // empty: Escape
        int result;
    };
    // Escape gives `vbCancel` where there is a Cancel button, and `vbOK` on a box that has nothing
    // but OK. The icon and default-button fields are mixed in to show that they do not change the
    // value a button returns.
    const Case cases[] = {
        {ui::vbOKOnly, QStringLiteral("OK"), ui::vbOK},
        {ui::vbOKOnly | ui::vbInformation, QString(), ui::vbOK},
        {ui::vbOKCancel, QStringLiteral("Annuler"), ui::vbCancel},
        {ui::vbOKCancel | ui::vbExclamation, QString(), ui::vbCancel},
        {ui::vbYesNo | ui::vbQuestion, QStringLiteral("&Oui"), ui::vbYes},
        {ui::vbYesNo | ui::vbDefaultButton2, QStringLiteral("&Non"), ui::vbNo},
        {ui::vbYesNoCancel | ui::vbCritical, QStringLiteral("&Non"), ui::vbNo},
        {ui::vbYesNoCancel, QString(), ui::vbCancel},
    };
    for (const Case& c : cases) {
        // Must precede `MsgBox`, which does not return until something answers the box.
        answerNextBox(c.click);
        EXPECT_EQ(ui::MsgBox(QStringLiteral("Ligne 1\r\nLigne 2"), c.style), c.result)
            << "style " << c.style << " click " << c.click.toStdString();
    }
}

TEST(QtDialogs, BoxShowsTitleTextAndDefaultButton) {
    QtDialogsInstalled installed;
    QString title, text, defaultCaption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    // The box exists only while `MsgBox` is blocked, so its properties are copied out here and
    // compared afterwards. Capturing by reference works because these locals outlive that blocked
    // call.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
        // Clicking whichever button is the default ties the style to the result: the second of Yes
        // and No is No, so the call returns `vbNo`.
        box->defaultButton()->click();
    });
    EXPECT_EQ(ui::MsgBox(QStringLiteral("Supprimer ?\r\nDéfinitivement."),
                         ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2),
              ui::vbNo);
    EXPECT_EQ(title, QStringLiteral("KORVANEX"));
    // Qt breaks lines on a single newline, so the carriage return of each "\r\n" pair is dropped
    // before display.
    EXPECT_EQ(text, QStringLiteral("Supprimer ?\nDéfinitivement."));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(defaultCaption, QStringLiteral("&Non"));
    // Plain text keeps Qt from guessing the format, which could turn a message containing angle
    // brackets into markup.
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(QtDialogs, InputBoxGivesTheTextOrNothingOnCancel) {
    QtDialogsInstalled installed;
    QString shownDefault;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Read before it is overwritten on the next line, otherwise the default text offered to
        // the user would be lost.
        shownDefault = dialog->textValue();
        dialog->setTextValue(QStringLiteral("Dupont"));
        dialog->accept();
    });
    EXPECT_EQ(ui::askText(QStringLiteral("Nom du client"), QStringLiteral("Client"),
                          QStringLiteral("X")),
              std::optional<QString>(QStringLiteral("Dupont")));
    EXPECT_EQ(shownDefault, QStringLiteral("X"));

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    });
    // `InputBox` flattens the rejected dialog to an empty string, as it does with the scripted
    // service.
    EXPECT_EQ(ui::InputBox(QStringLiteral("Nom du client")), QString());
}

// A short question under a long title: the box is wide enough for the desktop to show the whole
// title in its bold face beside the title bar's buttons.
TEST(QtDialogs, AnInputBoxIsAsWideAsItsTitle) {
    QtDialogsInstalled installed;
    const QString title = QStringLiteral("Insérer un sous-total au tableau");
    int width = 0, needs = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QFont bold = dialog->font();
        bold.setBold(true);
        // The bold width of the title plus 72 pixels (3 * 24) for the buttons. Measuring with the
        // dialog's own font keeps the limit valid whatever font the test machine has.
        needs = QFontMetrics(bold).horizontalAdvance(title) + 3 * 24;
        width = dialog->width();
        dialog->reject();
    });
    ui::askText(QStringLiteral("Titre du sous-total"), title);
    EXPECT_GE(width, needs);
}

TEST(ScriptedDialogs, FileChoicesAreScriptedToo) {
    kxtest::ScriptedDialogs boxes;
    // A file choice is matched by the chooser's title. The scripted path is returned as it is, and
    // `nullopt` stands for a cancelled chooser.
    boxes.expectFileChoice(QStringLiteral("Exporter la liste"), QStringLiteral("/tmp/liste.xlsx"));
    boxes.expectFileChoice(QStringLiteral("Ouvrir"), std::nullopt);
    EXPECT_EQ(ui::chooseSaveFile(QStringLiteral("Exporter la liste"), QStringLiteral("/tmp"),
                                 QStringLiteral("liste.xlsx"), QStringLiteral("Classeurs (*.xlsx)")),
              std::optional<QString>(QStringLiteral("/tmp/liste.xlsx")));
    EXPECT_EQ(ui::chooseOpenFile(QStringLiteral("Ouvrir")), std::nullopt);
    ASSERT_EQ(boxes.recorded().size(), 2u);
    EXPECT_TRUE(boxes.recorded()[0].saving);
    // For a save chooser the recorded text is the proposed file name, not the title or the folder.
    EXPECT_EQ(boxes.recorded()[0].text, QStringLiteral("liste.xlsx"));
    EXPECT_FALSE(boxes.recorded()[1].saving);
}

TEST(ScriptedDialogs, UnexpectedBoxInsideAnEventHandlerIsAnsweredAndStillFails) {
    EXPECT_NONFATAL_FAILURE(
        {
            kxtest::ScriptedDialogs boxes;
            boxes.answerUnexpectedWith(ui::vbNo);
            EXPECT_EQ(ui::MsgBox(QStringLiteral("Dans un gestionnaire"), ui::vbYesNo), ui::vbNo);
        },
        "Dans un gestionnaire");
}
