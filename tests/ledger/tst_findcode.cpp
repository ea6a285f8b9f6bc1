// The two product lookup windows: their product sets, the linked lists, the typed code, the
// free-text search, what "确定" hands back or refuses, and their keys.
#include "Books.h"
#include "TestBooks.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "data/FindCodedb.h"
#include "data/JHFindCode.h"
#include "prompt/Prompt.h"
#include "widgets/GlobalWindows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace {

QStringList gridCodes(DataGrid *grid)
{
    grid->fetchAll();
    QStringList codes;
    for (int r = 0; r < grid->rowCount(); ++r)
        codes << grid->value(r, QStringLiteral("商品编码")).toString();
    return codes;
}

QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

QString keyText(const ProductKey &k)
{
    return QStringList{ k.cls, k.name, k.spec, k.code }.join(QLatin1Char('/'));
}

// The row of the grid that holds this class and code.
int rowOf(DataGrid *grid, const QString &cls, const QString &code)
{
    const QStringList codes = gridCodes(grid);
    for (int r = 0; r < codes.size(); ++r)
        if (codes[r] == code && grid->value(r, QStringLiteral("商品大类")).toString() == cls)
            return r;
    return -1;
}

} // namespace

class TestFindCode : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;

    void choose(QComboBox *box, const QString &text)
    {
        box->setCurrentIndex(box->findText(text));
        QVERIFY2(box->currentIndex() >= 0, qPrintable(text));
    }

private slots:
    void init()
    {
        home = std::make_unique<TestBooks>();
        // GX belongs to two products; 文具/铅笔/HB/QB1 also came by transfer; DSJ only by transfer; SP only by sale.
        // The texts with %, _ and a quote have look-alikes that a pattern read as wildcards would also find.
        Db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 入库日期, 仓库) VALUES "
                 "('文具', '铅笔', 'HB', 'QB1', 1, '2026-01-01', '总仓库'), "
                 "('文具', '铅笔', 'HB', 'QB2', 1, '2026-01-01', '总仓库'), "
                 "('文具', '铅笔', '2B', 'QB3', 1, '2026-01-01', '总仓库'), "
                 "('文具', '橡皮', '大', 'XP', 1, '2026-01-01', '总仓库'), "
                 "('饮料', '可乐', '500ml', 'KL', 1, '2026-01-01', '总仓库'), "
                 "('饮料', '可乐', '500ml', 'KL', 2, '2026-01-02', '总仓库'), "
                 "('文具', '钢笔', '黑', 'GX', 1, '2026-01-01', '总仓库'), "
                 "('办公', '钢笔', '蓝', 'GX', 1, '2026-01-01', '总仓库'), "
                 "('布料', '100%棉', NULL, 'M1', 1, '2026-01-01', '总仓库'), "
                 "('布料', '100棉', NULL, 'M2', 1, '2026-01-01', '总仓库'), "
                 "('杂货', 'O''Brien', '杯', 'OB', 1, '2026-01-01', '总仓库'), "
                 "('杂货', 'A_1', '件', 'A1', 1, '2026-01-01', '总仓库'), "
                 "('杂货', 'AB1', '件', 'AB', 1, '2026-01-01', '总仓库')");
        Books::transfer("总仓库", "二号仓").product("文具", "铅笔", "HB", "QB1").qty(1).on("2026-01-03").add();
        Books::transfer("总仓库", "二号仓").product("家电", "电视", "32寸", "DSJ").qty(1).on("2026-01-03").add();
        Books::sell().product("零食", "薯片", "大", "SP").qty(1).on("2026-01-04").add();
        Prompt::clearRecords();
    }

    void cleanup()
    {
        home.reset();
    }

    // The grid follows the product index in both windows: no sort or distinct pass over the whole ledger.
    void productSetStreamsFromTheIndex()
    {
        for (ProductSource source : { ProductSource::GoodsIn, ProductSource::GoodsInAndTransfers }) {
            const ProductSetQuery q = ProductSetAll(source);
            Db::Query plan(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.values);
            plan.exec();
            QStringList steps;
            while (plan.next())
                steps << plan.value(3).toString();
            QVERIFY2(!steps.join('\n').contains("TEMP B-TREE"), qPrintable(steps.join('\n')));
        }
    }

    void lookupOpensOnEveryBoughtOrTransferredProduct()
    {
        GlobalWindows::make(Frm_findcode);
        auto *f = Frm_findcode;
        f->SearchEdit->setText("残留");   // left from an earlier showing, found nothing
        f->FormShow();
        const QStringList codes = gridCodes(f->ProductGrid);
        QCOMPARE(codes.size(), 13);
        QVERIFY(codes.contains("DSJ"));
        QVERIFY(!codes.contains("SP"));
        QCOMPARE(codes.count("QB1"), 1);
        QCOMPARE(codes.first(), QStringLiteral("KL"));   // class descending, as the arrow shows
        QCOMPARE(items(f->ClassBox),
                 (QStringList{ "办公", "家电", "布料", "文具", "杂货", "饮料" }));
        // Emptying the kept search text listed everything, so the first product is ready to take.
        QCOMPARE(keyText(f->boxes()), QStringLiteral("饮料/可乐/500ml/KL"));
        QVERIFY(f->Found);
        QVERIFY(f->SearchEdit->text().isEmpty());

        // A plain opening starts with empty boxes and nothing to take.
        f->FormShow();
        QCOMPARE(keyText(f->boxes()), QStringLiteral("///"));
        QVERIFY(!f->Found);
        QCOMPARE(f->ProductBox->count(), 0);
    }

    void linkedListsFillEachLevelWithItsFirstItem()
    {
        GlobalWindows::make(Frm_findcode);
        auto *f = Frm_findcode;
        f->FormShow();
        choose(f->ClassBox, "文具");
        f->ClassClick();
        QCOMPARE(items(f->ProductBox), (QStringList{ "橡皮", "钢笔", "铅笔" }));
        QCOMPARE(keyText(f->boxes()), QStringLiteral("文具/橡皮/大/XP"));
        QVERIFY(f->Found);

        choose(f->ProductBox, "铅笔");
        f->ProductClick();
        QCOMPARE(items(f->ModelBox), (QStringList{ "2B", "HB" }));
        QCOMPARE(keyText(f->boxes()), QStringLiteral("文具/铅笔/2B/QB3"));

        choose(f->ModelBox, "HB");
        f->ModelClick();
        QCOMPARE(items(f->CodeBox), (QStringList{ "QB1", "QB2" }));
        QCOMPARE(f->CodeBox->currentText(), QStringLiteral("QB1"));
        QVERIFY(f->Found);

        // A class known only from transfers, and a specification stored as nothing.
        choose(f->ClassBox, "家电");
        f->ClassClick();
        QCOMPARE(keyText(f->boxes()), QStringLiteral("家电/电视/32寸/DSJ"));
        choose(f->ClassBox, "布料");
        f->ClassClick();
        choose(f->ProductBox, "100%棉");
        f->ProductClick();
        QCOMPARE(items(f->ModelBox), QStringList{ "" });
        QCOMPARE(keyText(f->boxes()), QStringLiteral("布料/100%棉//M1"));
        QVERIFY(f->Found);
    }

    void typedCodeFillsTheBoxesOnlyWithoutASpecification()
    {
        GlobalWindows::make(Frm_findcode);
        auto *f = Frm_findcode;
        f->FormShow();

        // Fresh lists: the code's product fills the boxes and the typed code stays.
        f->CodeBox->setEditText("QB2");
        QCOMPARE(keyText(f->boxes()), QStringLiteral("文具/铅笔/HB/QB2"));
        QVERIFY(f->Found);
        QCOMPARE(items(f->ModelBox), (QStringList{ "2B", "HB" }));

        // With a specification shown, typing a code looks nothing up.
        f->CodeBox->setEditText("DSJ");
        QCOMPARE(keyText(f->boxes()), QStringLiteral("文具/铅笔/HB/DSJ"));
        QVERIFY(!f->Found);

        // Emptied first, the specification is chosen from its list and brings its first code.
        f->ModelBox->setEditText("");
        f->CodeBox->setEditText("QB2");
        QCOMPARE(keyText(f->boxes()), QStringLiteral("文具/铅笔/HB/QB1"));
        QVERIFY(f->Found);

        // A code known only from transfers is found; an unknown one changes nothing.
        f->ModelBox->setEditText("");
        f->CodeBox->setEditText("DSJ");
        QCOMPARE(keyText(f->boxes()), QStringLiteral("家电/电视/32寸/DSJ"));
        QVERIFY(f->Found);
        f->ModelBox->setEditText("");
        f->CodeBox->setEditText("SP");
        QCOMPARE(keyText(f->boxes()), QStringLiteral("家电/电视//SP"));
        QVERIFY(!f->Found);
    }

    void freeTextSearchIsLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lookup");   // codes in the lookup window
        QTest::addColumn<QStringList>("quick");    // codes in the quick entry window
        QTest::newRow("percent") << "100%" << QStringList{ "M1" } << QStringList{ "M1" };
        QTest::newRow("underscore") << "A_1" << QStringList{ "A1" } << QStringList{ "A1" };
        QTest::newRow("quote") << "O'B" << QStringList{ "OB" } << QStringList{ "OB" };
        QTest::newRow("backslash") << "\\" << QStringList{} << QStringList{};
        QTest::newRow("any column") << "qb" << QStringList{ "QB2", "QB1", "QB3" } << QStringList{ "QB2", "QB1", "QB3" };
        QTest::newRow("transfer only") << "电视" << QStringList{ "DSJ" } << QStringList{};
        QTest::newRow("sale only") << "薯片" << QStringList{} << QStringList{};
    }

    void freeTextSearchIsLiteral()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lookup);
        QFETCH(QStringList, quick);
        GlobalWindows::make(Frm_findcode);
        auto *f = Frm_findcode;
        f->FormShow();
        f->ProductBox->setEditText("x");
        f->SearchEdit->setText(text);
        QCOMPARE(gridCodes(f->ProductGrid), lookup);
        // The first product found is in the boxes; none found empties them.
        QCOMPARE(f->CodeBox->currentText(), lookup.value(0));
        QCOMPARE(f->ProductBox->currentText().isEmpty(), lookup.isEmpty());
        QCOMPARE(f->Found, !lookup.isEmpty());

        GlobalWindows::make(JH_findcode);
        auto *j = JH_findcode;
        j->FormShow();
        j->CodeEdit->setText("KL");
        j->SearchEdit->setText(text);
        QCOMPARE(gridCodes(j->ProductGrid), quick);
        QCOMPARE(j->CodeEdit->text(), quick.value(0));
    }

    void lookupSureSearchesByTheBoxesUntilAProductIsTaken()
    {
        GlobalWindows::make(Frm_findcode);
        auto *f = Frm_findcode;
        QList<ProductKey> handed;
        connect(f, &TFrm_findcode::productChosen, this, [&](const ProductKey &k) { handed << k; });
        f->FormShow();
        f->setResult(-1);

        f->ProductBox->setEditText("铅");
        f->OkClick();
        QCOMPARE(gridCodes(f->ProductGrid), (QStringList{ "QB2", "QB1", "QB3" }));
        QCOMPARE(keyText(f->boxes()), QStringLiteral("///"));
        QVERIFY(!f->Found);
        f->ProductBox->setEditText("铅");
        f->CodeBox->setEditText("XQ");
        f->OkClick();
        QVERIFY(f->ProductGrid->isEmpty());
        QCOMPARE(Prompt::texts(), (QStringList{ "请从下表中双击选中要销售的商品！", "未找到商品，请重新输入！" }));
        QCOMPARE(Prompt::records().last().caption, QStringLiteral("提示"));
        QVERIFY(handed.isEmpty());
        QCOMPARE(f->result(), -1);

        // A double click on a row takes it.
        f->SearchEdit->setText("钢笔");
        f->ProductGrid->setCurrentRow(rowOf(f->ProductGrid, "办公", "GX"));
        f->GridDoubleClick();
        QCOMPARE(handed.size(), 1);
        QCOMPARE(keyText(handed.first()), QStringLiteral("办公/钢笔/蓝/GX"));
        QCOMPARE(keyText(f->Chosen), keyText(handed.first()));
        QCOMPARE(f->result(), int(QDialog::Accepted));
    }

    void lookupKeys()
    {
        GlobalWindows::make(Frm_findcode);
        auto *f = Frm_findcode;
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QCOMPARE(QApplication::focusWidget(), f->SearchEdit);

        QTest::keyClick(f->SearchEdit, Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), f->ClassBox);
        QTest::keyClick(f->ClassBox, Qt::Key_F5);
        QCOMPARE(QApplication::focusWidget(), f->SearchEdit);
        QTest::keyClick(f->SearchEdit, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), f->ProductGrid->view());
        QCOMPARE(keyText(f->boxes()), QStringLiteral("饮料/可乐/500ml/KL"));

        // Enter in a list is "确定" and nothing else: the list must not take it as a choice afterwards.
        f->FormShow();
        f->ClassBox->setEditText("饮料");
        f->ClassBox->setFocus();
        QTest::keyClick(f->ClassBox, Qt::Key_Return);
        QCOMPARE(Prompt::texts(), QStringList{ "请从下表中双击选中要销售的商品！" });
        QCOMPARE(keyText(f->boxes()), QStringLiteral("///"));
        QVERIFY(f->isVisible());
        f->SearchEdit->setText("O'Brien");
        f->ClassBox->setFocus();
        QTest::keyClick(f->ClassBox, Qt::Key_Return);
        QVERIFY(!f->isVisible());
        QCOMPARE(keyText(f->Chosen), QStringLiteral("杂货/O'Brien/杯/OB"));
        QCOMPARE(keyText(f->boxes()), keyText(f->Chosen));

        f->show();
        f->SearchEdit->setText("QB1");
        QTest::keyClick(f->SearchEdit, Qt::Key_F6);
        QTest::keyClick(f->ProductGrid->view(), Qt::Key_Return);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QCOMPARE(keyText(f->Chosen), QStringLiteral("文具/铅笔/HB/QB1"));

        // Esc closes once: the dialog's own Esc must not reject a second time.
        f->show();
        QSignalSpy finished(f, &QDialog::finished);
        QTest::keyClick(f->SearchEdit, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), int(QDialog::Rejected));
        QCOMPARE(finished.size(), 1);
    }

    void quickEntryLooksUpTypedCodesInGoodsIn()
    {
        GlobalWindows::make(JH_findcode);
        auto *j = JH_findcode;
        j->FormShow();
        QCOMPARE(gridCodes(j->ProductGrid).size(), 12);
        QVERIFY(!gridCodes(j->ProductGrid).contains("DSJ"));
        QCOMPARE(j->CodeEdit->text(), QString());
        QCOMPARE(j->ClassLabel->text(), QString());

        // A code of two products: the first stored gives class and name, both give specifications.
        j->CodeEdit->setText("GX");
        QCOMPARE(j->ClassLabel->text(), QStringLiteral("文具"));
        QCOMPARE(j->ProductLabel->text(), QStringLiteral("钢笔"));
        QCOMPARE(items(j->ModelBox), (QStringList{ "黑", "蓝" }));
        QCOMPARE(j->ModelBox->currentText(), QStringLiteral("黑"));

        // Codes not bought in empty the labels and the choice.
        for (const char *code : { "DSJ", "SP", "gx1" }) {
            j->CodeEdit->setText(QString::fromUtf8(code));
            QCOMPARE(j->ClassLabel->text(), QString());
            QCOMPARE(j->ProductLabel->text(), QString());
            QCOMPARE(j->ModelBox->currentIndex(), -1);
        }
    }

    void quickEntrySureHandsOverOrRefuses()
    {
        GlobalWindows::make(JH_findcode);
        auto *j = JH_findcode;
        QList<ProductKey> handed;
        connect(j, &TJH_findcode::productChosen, this, [&](const ProductKey &k) { handed << k; });
        j->show();
        QVERIFY(QTest::qWaitForWindowExposed(j));

        for (const char *code : { "DSJ", "SP" }) {
            j->CodeEdit->setText(QString::fromUtf8(code));
            j->OkClick();
            QVERIFY(j->isVisible());
        }
        QCOMPARE(Prompt::texts(), (QStringList{ "在已录入的商品采购纪录中未找到该商品编码！", "在已录入的商品采购纪录中未找到该商品编码！" }));
        QCOMPARE(Prompt::records().last().caption, QStringLiteral("提示"));

        j->CodeEdit->setText("GX");
        j->ModelBox->setCurrentIndex(1);
        j->OkClick();
        QVERIFY(!j->isVisible());
        QCOMPARE(handed.size(), 1);
        QCOMPARE(keyText(handed.first()), QStringLiteral("文具/钢笔/蓝/GX"));

        // An empty code box only closes.
        j->show();
        QCOMPARE(j->CodeEdit->text(), QString());
        j->OkClick();
        QVERIFY(!j->isVisible());
        QCOMPARE(handed.size(), 1);
        QCOMPARE(Prompt::texts().size(), 2);
    }

    void quickEntryGridRowsFillTheCode()
    {
        GlobalWindows::make(JH_findcode);
        auto *j = JH_findcode;
        QList<ProductKey> handed;
        connect(j, &TJH_findcode::productChosen, this, [&](const ProductKey &k) { handed << k; });
        j->FormShow();

        // The row's own product is shown, also for a code that another product holds first.
        j->ProductGrid->setCurrentRow(rowOf(j->ProductGrid, "办公", "GX"));
        QCOMPARE(j->ProductGrid->currentValue("商品大类").toString(), QStringLiteral("办公"));
        j->GridClick();
        QCOMPARE(j->CodeEdit->text(), QStringLiteral("GX"));
        QCOMPARE(j->ClassLabel->text(), QStringLiteral("办公"));
        QCOMPARE(j->ModelBox->currentText(), QStringLiteral("蓝"));

        // A row without a specification takes the first one of its code.
        j->ProductGrid->setCurrentRow(rowOf(j->ProductGrid, "布料", "M2"));
        j->GridDoubleClick();
        QCOMPARE(handed.size(), 1);
        QCOMPARE(keyText(handed.first()), QStringLiteral("布料/100棉//M2"));
    }

    void quickEntryKeys()
    {
        GlobalWindows::make(JH_findcode);
        auto *j = JH_findcode;
        QList<ProductKey> handed;
        connect(j, &TJH_findcode::productChosen, this, [&](const ProductKey &k) { handed << k; });
        j->show();
        j->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(j));
        QCOMPARE(QApplication::focusWidget(), j->CodeEdit);

        QTest::keyClick(j->CodeEdit, Qt::Key_F5);
        QCOMPARE(QApplication::focusWidget(), j->SearchEdit);
        QTest::keyClick(j->SearchEdit, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), j->ProductGrid->view());
        QCOMPARE(j->CodeEdit->text(), QStringLiteral("KL"));
        QTest::keyClick(j->ProductGrid->view(), Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), j->CodeEdit);

        // Enter in the specification list takes the product without moving the list first.
        j->CodeEdit->setText("QB1");
        j->ModelBox->setFocus();
        QTest::keyClick(j->ModelBox, Qt::Key_Return);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(keyText(handed.first()), QStringLiteral("文具/铅笔/HB/QB1"));
        QVERIFY(!j->isVisible());

        j->show();
        QTest::keyClick(j->SearchEdit, Qt::Key_Escape);
        QVERIFY(!j->isVisible());
        QCOMPARE(handed.size(), 1);
    }
};

QTEST_MAIN(TestFindCode)
#include "tst_findcode.moc"
