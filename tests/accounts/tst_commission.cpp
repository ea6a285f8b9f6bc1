// Staff commission: the one statement on each basis and warehouse (sales, profit by the cost chain,
// repayments of every kind), the rounding of the sums before the rate, and the window with its kept
// settings, its refusal of a rate that is not a number, its captions, keys and export.
#include "Books.h"
#include "XlsxRead.h"
#include "SheetFixture.h"
#include "ModalAction.h"

#include "accounts/UYGTC.h"
#include "data/OLEExpExcel.h"
#include "data/UPeriodSelector.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "ini/IniFile.h"
#include "prompt/Prompt.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

ProfitPeriod june()
{
    ProfitPeriod p;
    p.range = MonthRange(2024, 6);
    p.endBefore = p.range->to;
    return p;
}

QString text(const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15); }

// Each row as 员工|员工名|销售金额合计|员工利润|还款金额|提成金额, empty for null.
QStringList rows(const Commission::Request &r)
{
    const SqlPiece s = Commission::Build(r);
    Db::Query q(s.sql, s.values);
    q.exec();
    QStringList out;
    while (q.next())
        out << QStringList{ q.value("员工").toString(), q.value("员工名").toString(), text(q.value("销售金额合计")),
                            text(q.value("员工利润")), text(q.value("还款金额")), text(q.value("提成金额")) }
                   .join('|');
    return out;
}

} // namespace

class TestCommission : public QObject
{
    Q_OBJECT

    SheetFixture<> f;

    // 张三 sells in June in two warehouses, 李四 only takes repayments, 超级用户 sold in July only.
    void books()
    {
        Db::exec("INSERT INTO userinfo (userId, userPass, userName) VALUES ('张三', '', '张三丰')");
        Books::buy().coded("p").qty(10).total(50).paid(50).owed(0).on("2024-06-01").add();   // the product key compares without case
        Books::sell().coded("P").qty(4).total(32).paid(30).owed(2).on("2024-06-10").by("张三").add();
        Books::sell().coded("Q").qty(1).total(8).paid(8).owed(0).on("2024-06-11").warehouse("北仓").by("张三").add();   // never bought: all of it is profit
        Books::repay("某单位", 100, "还供货商款").bill("").on("2024-06-12").by("李四").add();
        Books::repay("某单位", 50, "客户还款").bill("").on("2024-06-30 18:00:00").by("李四").add();
        Books::repay("某单位", 30, "客户还款").bill("").on("2024-07-01").by("李四").add();
        Books::sell().coded("P").qty(1).total(9).paid(9).owed(0).on("2024-07-02").by("超级用户").add();
    }

private slots:
    // The rate reads by the amount boxes' rule, save that it may carry more than four decimals.
    void rateRefusal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("rate");
        QTest::newRow("five per cent") << "0.05" << "" << 0.05;
        QTest::newRow("a fine rate") << "0.00125" << "" << 0.00125;
        QTest::newRow("exponent") << "1e2" << "提成比例有误,应为数字！" << 0.0;
        QTest::newRow("per cent sign") << "5%" << "提成比例有误,应为数字！" << 0.0;
        QTest::newRow("minus") << "-0.05" << "提成比例输入有误,不能为负数！" << 0.0;
        QTest::newRow("thirteen digits") << "1000000000000" << "提成比例超出范围,整数部分最多12位！" << 0.0;
    }

    void rateRefusal()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(double, rate);
        double got = 0;
        QCOMPARE(Commission::RateRefusal(text, &got), refusal);
        if (refusal.isEmpty())
            QCOMPARE(got, rate);
    }

    void init() { f.openBooks(); }
    void cleanup() { f.closeAll(); }

    void statement_data()
    {
        QTest::addColumn<int>("basis");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("expected");
        using namespace Commission;
        QTest::newRow("sales amount") << int(SalesAmount) << "总仓库"
                                      << QStringList{ "超级用户|||||", "李四||||150|", "张三|张三丰|32|12||3.2" };
        QTest::newRow("paid") << int(PaidAmount) << "总仓库" << QStringList{ "超级用户|||||", "李四||||150|", "张三|张三丰|32|12||3" };
        QTest::newRow("profit") << int(Profit) << "总仓库" << QStringList{ "超级用户|||||", "李四||||150|", "张三|张三丰|32|12||1.2" };
        QTest::newRow("quantity") << int(SalesQuantity) << "总仓库"
                                  << QStringList{ "超级用户|||||", "李四||||150|", "张三|张三丰|32|12||0.4" };
        QTest::newRow("repayments") << int(Repayments) << "总仓库"
                                    << QStringList{ "超级用户|||||", "李四||||150|15", "张三|张三丰|32|12||" };
        QTest::newRow("other warehouse") << int(Repayments) << " 北仓 "
                                         << QStringList{ "超级用户|||||", "李四||||150|15", "张三|张三丰|8|8||" };
        QTest::newRow("all warehouses") << int(SalesAmount) << "所有仓库"
                                        << QStringList{ "超级用户|||||", "李四||||150|", "张三|张三丰|40|20||4" };
        QTest::newRow("empty box") << int(Repayments) << ""
                                   << QStringList{ "超级用户|||||", "李四||||150|15", "张三|张三丰||||" };
    }
    // Every seller and repayment handler of any time is listed, by name descending; the repayment
    // column ignores the warehouse and adds supplier payments and customer repayments.
    void statement()
    {
        QFETCH(int, basis);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, expected);
        books();
        QCOMPARE(rows({ basis, 0.1, june(), warehouse }), expected);
    }

    // The sums are taken to three places before the rate; the commission to five.
    void salesSumRoundedBeforeTheRate()
    {
        Books::sell().coded("P").qty(1).total(1000.1234).paid(0).owed(1000.1234).on("2024-06-01").by("王五").add();
        Books::sell().coded("P").qty(1).total(234.4444).paid(0).owed(234.4444).on("2024-06-30").by("王五").add();
        QCOMPARE(rows({ Commission::SalesAmount, 0.05, june(), "总仓库" }), QStringList{ "王五||1234.568|1234.5678||61.7284" });
    }

    // The window reads its settings when it opens and computes; a rate that is not a number is
    // refused and nothing is kept; Enter computes and keeps the basis, rate and period; F8 exports
    // under the list's title; Esc closes.
    void windowKeepsItsSettings()
    {
        books();
        {
            IniFile ini(Usettings::iniPath());
            ini.writeInteger("Sys", "RBYGTC", 4);
            ini.writeString("Sys", "EdYGTCBL", "0.1");
            ini.writeInteger("Sys", "RBYGTCSJD", 4);
        }
        f.openWindow();
        new TFrmYGTC(*f.w);
        QStringList opened;
        TOLEExcel::setTestHook(f.home->file("export"), [&](const QString &file) { opened << file; });
        ModalAction step([&](QDialog *d) {
            auto *w = qobject_cast<TFrmYGTC *>(d);
            QVERIFY(w);
            QCOMPARE(w->basis(), int(Commission::Repayments));
            QCOMPARE(w->RateEdit->text(), QString("0.1"));
            QCOMPARE(w->Period->item(), int(TPeriodSelector::AllTime));
            QCOMPARE(w->WarehouseBox->currentText(), QString("总仓库"));
            QCOMPARE(w->ResultBox->title(), QString("所有时间员工销售业绩提成表"));
            QCOMPARE(w->Grid->columns()[7].title, QString("所有时间按还款金额提成金额"));
            QCOMPARE(w->Grid->rowCount(), 3);
            QCOMPARE(w->Grid->value(1, "提成金额").toDouble(), 18.0);   // 李四: 180 in all

            w->RateEdit->setText("5%");
            QTest::keyClick(w->RateEdit, Qt::Key_Return);
            QCOMPARE(Prompt::texts(), QStringList{ "提成比例有误,应为数字！" });
            QCOMPARE(Usettings::read(IniFile(Usettings::iniPath()), Usettings::EdYGTCBL), QString("0.1"));
            QCOMPARE(w->Grid->rowCount(), 3);

            w->RateEdit->setText("0.05");
            w->BasisItems[Commission::SalesAmount]->click();
            w->Period->setItem(TPeriodSelector::ByMonth);
            w->Period->MonthBox->setEditText("6");
            w->Period->YearBox->setEditText("2024");
            QTest::keyClick(w->RateEdit, Qt::Key_Return);
            QCOMPARE(w->ResultBox->title(), QString("6月员工销售业绩提成表"));
            QCOMPARE(w->Grid->columns()[5].title, QString("6月员工业绩(利润)"));
            QCOMPARE(w->Grid->columns()[7].title, QString("6月按销售额提成金额"));
            QCOMPARE(w->Grid->value(2, "提成金额").toDouble(), 1.6);
            QCOMPARE(w->Grid->footerText("销售金额合计"), QString("32"));
            // Amounts and profit show the books' four decimals at most, footers too.
            for (int c = 2; c <= 5; ++c)
                QCOMPARE(w->Grid->columns()[c].maxDecimals, 4);
            const IniFile ini(Usettings::iniPath());
            QCOMPARE(Usettings::read(ini, Usettings::RBYGTC), 0);
            QCOMPARE(Usettings::read(ini, Usettings::EdYGTCBL), QString("0.05"));
            QCOMPARE(Usettings::read(ini, Usettings::RBYGTCSJD), 1);

            QTest::keyClick(w->Grid->view(), Qt::Key_F8);
            QTest::keyClick(w->Grid->view(), Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        });
        QVERIFY(f.w->open(Opener::StaffCommission));
        TOLEExcel::setTestHook(QString(), {});
        QVERIFY(step.ran());
        QCOMPARE(opened.size(), 1);
        const auto cells = XlsxRead::firstSheet(opened.first());
        QCOMPARE(cells.value("B1").value, QString("6月员工销售业绩提成表"));
        QCOMPARE(cells.value("A3").value, QString("员工"));
    }
};

QTEST_MAIN(TestCommission)
#include "tst_commission.moc"
