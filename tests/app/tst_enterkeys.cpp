// Enter in a dialog's text box: a box no Enter chain takes must not press a button it has nothing
// to do with (Qt's dialogs press their default, or first auto-default, push button). The import
// windows have no box to type in (their path and field list are read-only).
#include "HostDouble.h"
#include "TestBooks.h"

#include "accounts/UFrmWLDW.h"
#include "accounts/UGHSqkhk.h"
#include "accounts/UHK.h"
#include "accounts/UHdlx.h"
#include "accounts/UYGTC.h"
#include "accounts/Uck.h"
#include "accounts/Uckdb.h"
#include "accounts/Uckgl.h"
#include "data/FindCodedb.h"
#include "data/JHFindCode.h"
#include "data/UGssz.h"
#include "sms/UCYDX.h"
#include "sms/UQFDXPT.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// The boxes a user types into, in the order they were made.
QList<QWidget *> textBoxes(QDialog *dialog)
{
    QList<QWidget *> boxes;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The line edit of a combo or spin box is reached through its owner.
            if (!edit->isReadOnly() && !qobject_cast<QComboBox *>(w->parent()) && !qobject_cast<QAbstractSpinBox *>(w->parent()))
                boxes << w;
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            if (!memo->isReadOnly())
                boxes << w;
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->isEditable())
                boxes << w;
        }
    }
    return boxes;
}

QString buttonName(QPushButton *b)
{
    return b->text().remove(QLatin1Char('&'));
}

using Maker = std::function<QDialog *(HostDouble &)>;

} // namespace

Q_DECLARE_METATYPE(Maker)

class TestEnterKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    std::unique_ptr<HostDouble> host;

    // "box: button" for each text box of the window where Enter presses a button; `opens` names
    // the page and buttons that show a search panel first. `boxCount` is how many boxes it has.
    QStringList enterPresses(const Maker &make, const QStringList &opens, int &boxCount)
    {
        QStringList seen;
        for (int i = 0;; ++i) {
            std::unique_ptr<QDialog> dialog(make(*host));
            dialog->show();
            QApplication::setActiveWindow(dialog.get());
            for (const QString &name : opens) {
                if (auto *pages = dialog->findChild<QTabWidget *>(name))
                    pages->setCurrentIndex(1);
                else
                    dialog->findChild<QPushButton *>(name)->click();
            }
            QCoreApplication::processEvents();
            const QList<QWidget *> boxes = textBoxes(dialog.get());
            boxCount = int(boxes.size());
            if (i >= boxes.size())
                return seen;
            QWidget *box = boxes[i];
            box->setFocus(Qt::MouseFocusReason);
            QString pressed;
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                connect(b, &QPushButton::clicked, dialog.get(), [&pressed, b] { pressed = buttonName(b); });
            ModalAnswerer answer; // whatever the press opens is cancelled
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (!pressed.isEmpty())
                seen << box->objectName() + QStringLiteral(": ") + pressed;
        }
    }

private slots:
    void init()
    {
        home = std::make_unique<TestBooks>();
        host = std::make_unique<HostDouble>(QStringLiteral("超级用户"));
        host->show();
    }

    void cleanup()
    {
        host.reset();
        home.reset();
    }

    void enterPressesNoUnrelatedButton_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<QStringList>("opens");
        QTest::addColumn<QStringList>("expected");
        auto row = [](const char *name, Maker make, QStringList expected, QStringList opens = {}) {
            QTest::newRow(name) << make << opens << expected;
        };
        // Search boxes, memos and entry boxes press nothing; their own keys and buttons stay.
        row("FrmCK", [](HostDouble &h) { return new TFrmCK(h); }, {}, { "SBKHGLQuery" });
        row("FrmCKDB", [](HostDouble &h) { return new TFrmCKDB(h); }, {});
        // A small entry window saves from its last box, the other boxes pass the focus on.
        row("Frmckgl", [](HostDouble &) { return new TFrmckgl; }, { "edbz: 保存(F5)" });
        row("FrmHdmc", [](HostDouble &) { return new TFrmHdmc; }, {});
        row("FrmQkhk arrears", [](HostDouble &) { return new TFrmQkhk(true); }, {}, { "spSkinButton10" });
        row("FrmQkhk history", [](HostDouble &) { return new TFrmQkhk(false); }, {}, { "spSkinPageControl1", "spSkinButton3" });
        row("FrmHK", [](HostDouble &) { return new TFrmHK; }, {});
        row("FrmCYDX", [](HostDouble &) { return new TFrmCYDX; }, {});
        row("FrmQFDXPT", [](HostDouble &) { return new TFrmQFDXPT; }, {});
        row("FrmGSSZ", [](HostDouble &) { return new TFrmGSSZ; }, { "edtop1: 确定", "edtop2: 确定", "edtop3: 确定" });
        row("JH_findcode", [](HostDouble &) { return new TJH_findcode; }, {});
        row("Frm_findcode", [](HostDouble &) { return new TFrm_findcode; }, {});
        row("FrmYGTC", [](HostDouble &h) { return new TFrmYGTC(h); }, {});
        row("FrmWLDW", [](HostDouble &) { return new TFrmWLDW; }, {});
    }

    void enterPressesNoUnrelatedButton()
    {
        QFETCH(Maker, make);
        QFETCH(QStringList, opens);
        QFETCH(QStringList, expected);
        int boxes = 0;
        const QStringList seen = enterPresses(make, opens, boxes);
        QVERIFY(boxes > 0);
        QCOMPARE(seen, expected);
    }
};

QTEST_MAIN(TestEnterKeys)
#include "tst_enterkeys.moc"
