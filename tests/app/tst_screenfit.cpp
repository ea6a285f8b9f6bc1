// Every window and dialog the program opens fits a 1366x768 screen with a task bar: the main
// window with all its sheets, each window its openers show, and the dialogs opened from inside them.
#include "TestSupport.h"

#include "accounts/UDRBG.h"
#include "accounts/UDREXECEL.h"
#include "accounts/UFrmWLDW.h"
#include "accounts/UGHSqkhk.h"
#include "accounts/UHK.h"
#include "accounts/UHdlx.h"
#include "accounts/Uckgl.h"
#include "app/about.h"
#include "app/tallbook.h"
#include "app/uniLogin.h"
#include "data/U_database.h"
#include "data/UGssz.h"
#include "data/UXTsz.h"
#include "data/Udataconn.h"
#include "data/Ukcdd.h"
#include "ledger/FindCodedb.h"
#include "ledger/JHFindCode.h"
#include "ledger/UJMCSSZ.h"
#include "report/GridPrinter.h"
#include "report/GridPrinterPreview.h"
#include "report/Report.h"
#include "report/ReportDesigner.h"
#include "report/ReportPreview.h"
#include "shell/Openers.h"
#include "sms/UCYDX.h"
#include "sms/UQFDXPT.h"
#include "widgets/GlobalWindows.h"

#include <QDialog>
#include <QTimer>
#include <QtTest>

namespace {

// A window's inside on that screen: the task bar, a title bar and the frame's borders taken off.
constexpr int TaskBar = 40, TitleBar = 30, Border = 4;
const QSize Inside(1366 - 2 * Border, 768 - TaskBar - TitleBar - Border);

QString tooBig(QWidget *w)
{
    const QSize size = w->size().expandedTo(w->minimumSize()).expandedTo(w->minimumSizeHint());
    if (size.width() <= Inside.width() && size.height() <= Inside.height())
        return {};
    return QStringLiteral("%1 (%2): %3x%4")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(size.width())
        .arg(size.height());
}

QString shownTooBig(QWidget *w)
{
    w->show();
    QCoreApplication::processEvents();
    const QString problem = tooBig(w);
    w->hide();
    return problem;
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> home;

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        U_database::PrepareDatabase();
    }

    void cleanup()
    {
        GlobalWindows::tearDown();
        Udataconn::close();
        home.reset();
    }

    void mainWindowAndEveryOpenedWindowFit()
    {
        GlobalWindows::make(Frm_dudizuzuva, QStringLiteral("超级用户"));
        TFrm_dudizuzuva *w = Frm_dudizuzuva;
        w->show();
        QCoreApplication::processEvents();
        QStringList problems;
        // The stack of pages is as large as its largest sheet, so this covers every sheet.
        if (const QString p = tooBig(w); !p.isEmpty())
            problems << p;

        // Each modal window an opener shows is measured, then closed.
        QTimer watch;
        watch.setInterval(10);
        int seen = 0;
        connect(&watch, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++seen;
                if (const QString p = tooBig(dialog); !p.isEmpty())
                    problems << p;
                dialog->reject();
            }
        });
        watch.start();
        for (const OpenerRule &rule : OpenerTable()) {
            if (rule.opener == Opener::NZXSJ)
                continue; // goes to the network
            w->open(rule.opener);
            QCoreApplication::processEvents();
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top != w && top->isVisible() && !top->inherits("QMenu")) {
                    if (const QString p = tooBig(top); !p.isEmpty())
                        problems << p;
                    top->close();
                }
            }
        }
        QVERIFY(seen > 5);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    void dialogsOpenedFromWindowsFit()
    {
        Report report;
        GridPrintData data;
        data.titles = QStringList{ QStringLiteral("品名"), QStringLiteral("数量") };
        data.widths = { 120, 80 };
        GridPrinter printer(data);
        TFrmHdmc names;
        const std::vector<std::function<QWidget *()>> makers = {
            [] { return new Tfrmjxclogin; },
            [] { return new TFrmabout; },
            [&] { return new ReportDesigner(report); },
            [&] { return new ReportPreview(report); },
            [&] { return new GridPrinterPreview(printer); },
            [] { return new TFrmCYDX; },
            [] { return new TFrmQFDXPT; },
            [] { return new TFrm_findcode; },
            [] { return new TJH_findcode; },
            [] { return new TFrmJMCSSZ; },
            [] { return new TFrmXTSZ; },
            [] { return new TFrmGSSZ; },
            [] { return new TFrmKCDD; },
            [] { return new TFrmHdmc; },
            [&] { return new TFrmHdlx(&names); },
            [] { return new TFrmckgl; },
            [] { return new TFrmDRBG(nullptr); },
            [] { return new TFrmDREXECEL(nullptr); },
            [] { return new TFrmWLDW; },
            [] { return new TFrmHK; },
            [] { return new TFrmQkhk(true); },
            [] { return new TFrmQkhk(false); },
        };
        QStringList problems;
        for (const auto &make : makers) {
            std::unique_ptr<QWidget> w(make());
            if (const QString p = shownTooBig(w.get()); !p.isEmpty())
                problems << p;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
