// Tests of the workbook reader: the same cells read from .xlsx, .ods and .xls give the same
// texts, the format comes from the bytes, and damaged files give a message instead of a crash.
#include "Errors.h"
#include "excel/Workbook.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The cells of the committed .ods and .xls files, made from this same workbook.
void writeCells(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "S1");
    lxw_format *custom = workbook_add_format(wb);
    format_set_num_format(custom, "yyyy-mm-dd");
    lxw_format *builtin = workbook_add_format(wb);
    format_set_num_format_index(builtin, 14);
    lxw_format *withTime = workbook_add_format(wb);
    format_set_num_format(withTime, "yyyy/m/d h:mm:ss");
    worksheet_write_string(ws, 0, 0, "标题", nullptr);
    worksheet_write_string(ws, 2, 0, "001234", nullptr);
    worksheet_write_number(ws, 2, 1, 6901234567890.0, nullptr);
    worksheet_write_number(ws, 2, 2, 0.1 + 0.2, nullptr);
    lxw_datetime day = { 2015, 9, 8, 0, 0, 0 };
    worksheet_write_datetime(ws, 2, 3, &day, custom);
    worksheet_write_datetime(ws, 2, 4, &day, builtin);
    lxw_datetime moment = { 2015, 9, 8, 13, 45, 30.0004 };
    worksheet_write_datetime(ws, 2, 5, &moment, withTime);
    worksheet_write_formula_num(ws, 2, 6, "=B3*2", nullptr, 13802469135780.0);
    worksheet_write_formula(ws, 2, 7, "=1/0", nullptr);
    worksheet_write_boolean(ws, 2, 8, 1, nullptr);
    worksheet_write_formula_str(ws, 2, 9, "=\"a\"&\"b\"", nullptr, "ab");
    worksheet_write_number(ws, 2, 10, 1234567.125, nullptr);
    worksheet_write_number(ws, 2, 11, -5, nullptr);
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
}

} // namespace

class TstWorkbook : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString xlsx;

private slots:
    void initTestCase()
    {
        xlsx = dir.filePath("cells.xlsx");
        writeCells(xlsx);
    }

    void sameCellsInEveryFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("row3");
        QTest::addColumn<QList<int>>("errors");
        // Columns: text code, long number, binary noise, custom date, built-in date, date and time,
        // formula, 1/0, Boolean, text formula, fraction, negative.
        QTest::newRow("xlsx") << "" << QStringList{ "001234", "6901234567890", "0.3", "2015-09-08", "2015-09-08",
                                                    "2015-09-08 13:45:30", "13802469135780", "0", "True", "ab",
                                                    "1234567.125", "-5" }
                              << QList<int>{};  // the writer stored 0 as the result of 1/0
        QTest::newRow("ods") << "cells.ods" << QStringList{ "001234", "6901234567890", "0.3", "2015-09-08", "2015-09-08",
                                                            "2015-09-08 13:45:30", "13802469135780", "#DIV/0!", "1", "ab",
                                                            "1234567.125", "-5" }
                             << QList<int>{ 8 };
        // FreeXL gives no formula results and no Booleans: those cells read empty.
        QTest::newRow("xls") << "cells.xls" << QStringList{ "001234", "6901234567890", "0.3", "2015-09-08", "2015-09-08",
                                                            "2015-09-08 13:45:30", "", "", "", "", "1234567.125", "-5" }
                             << QList<int>{};
    }

    void sameCellsInEveryFormat()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, row3);
        QFETCH(QList<int>, errors);
        const QString path = file.isEmpty() ? xlsx : QFINDTESTDATA("workbooks/" + file);
        QVERIFY(!path.isEmpty());
        const Workbook::Sheet sheet = Workbook::readFirstSheet(path);
        QCOMPARE(sheet.rows, 3);
        QCOMPARE(sheet.columns, 12);
        QCOMPARE(sheet.text(1, 1), QStringLiteral("标题"));
        QVERIFY(sheet.text(2, 1).isEmpty());
        QStringList got;
        for (int c = 1; c <= 12; ++c) {
            if (sheet.isError(3, c) != errors.contains(c))
                QFAIL(qPrintable(QStringLiteral("error flag of column %1").arg(c)));
            // An error cell's text may be any of the error names; the flag is what counts.
            got << (sheet.isError(3, c) ? row3[c - 1] : sheet.text(3, c));
        }
        QCOMPARE(got, row3);
    }

    // The first bytes decide: a workbook under another name is read, other files are refused.
    void formatFromBytes()
    {
        const QString renamed = dir.filePath("really-xlsx.xls");
        QVERIFY(QFile::copy(xlsx, renamed));
        QCOMPARE(Workbook::readFirstSheet(renamed).text(3, 1), QStringLiteral("001234"));
        QCOMPARE(Workbook::detect(bytesOf(QFINDTESTDATA("workbooks/cells.ods"))), Workbook::Format::Ods);
        QCOMPARE(Workbook::detect(bytesOf(QFINDTESTDATA("workbooks/cells.xls"))), Workbook::Format::Xls);

        const struct {
            const char *name;
            QByteArray bytes;
        } refused[] = { { "text.xlsx", "商品编码,数量\n001,2\n" }, { "empty.xls", "" },
                        { "zip-not-workbook.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(40, '\0') } };
        for (const auto &r : refused) {
            QFile f(dir.filePath(r.name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(r.bytes);
            f.close();
            QVERIFY_THROWS_EXCEPTION(FileError, Workbook::readFirstSheet(f.fileName()));
        }
        try {
            Workbook::readFirstSheet(dir.filePath("missing.xlsx"));
            QFAIL("a missing file was read");
        } catch (const FileError &e) {
            QVERIFY(e.text().startsWith(QStringLiteral("无法读取该EXCEL文件：")));
        }
    }

    void dateTexts_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<QString>("text");
        QTest::newRow("day") << 42255.0 << "2015-09-08";
        QTest::newRow("time rounded to the second") << 42255.0 + 59.6 / 86400 << "2015-09-08 00:01:00";
        QTest::newRow("last second rounds into the next day") << 42255.0 + 86399.7 / 86400 << "2015-09-09";
        QTest::newRow("time alone") << 0.5 << "12:00:00";
        QTest::newRow("beyond 9999 is no date") << 3e6 << "";
        QTest::newRow("negative is no date") << -1.0 << "";
    }

    void dateTexts()
    {
        QFETCH(double, serial);
        QFETCH(QString, text);
        QCOMPARE(Workbook::serialDateText(serial), text);
    }

    void dateFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("date");
        QTest::newRow("built-in 14") << 14 << "" << true;
        QTest::newRow("built-in CJK 57") << 57 << "" << true;
        QTest::newRow("general") << 0 << "General" << false;
        QTest::newRow("custom date") << 164 << "yyyy\"年\"m\"月\"d\"日\"" << true;
        QTest::newRow("quoted letters only") << 165 << "0.00\" days\"" << false;
        QTest::newRow("colour and escapes") << 166 << "[Red]#,##0.00_);\\d0" << false;
        QTest::newRow("elapsed hours") << 167 << "[h]:mm" << true;
        QTest::newRow("scientific") << 168 << "0.00E+00" << false;
    }

    void dateFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, format);
        QFETCH(bool, date);
        QCOMPARE(Workbook::isDateFormat(id, format), date);
    }

    // Truncated and scrambled copies of each format: every one is read or refused with a
    // FileError; none may crash or throw anything else.
    void damagedFilesNeverCrash_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << "";
        QTest::newRow("xls") << "cells.xls";
        QTest::newRow("ods") << "cells.ods";
    }

    void damagedFilesNeverCrash()
    {
        QFETCH(QString, file);
        const QByteArray original = bytesOf(file.isEmpty() ? xlsx : QFINDTESTDATA("workbooks/" + file));
        QVERIFY(!original.isEmpty());
        QRandomGenerator random(20150908);
        int refused = 0;
        for (int i = 0; i < 400; ++i) {
            QByteArray bytes = original;
            if (i % 4 == 0) {
                bytes.truncate(int(random.bounded(quint32(original.size()))));
            } else {
                const int flips = 1 + int(random.bounded(8u));
                for (int f = 0; f < flips; ++f)
                    bytes[int(random.bounded(quint32(bytes.size())))] = char(random.bounded(256u));
            }
            try {
                const Workbook::Sheet sheet = Workbook::readFirstSheet(bytes);
                QVERIFY(sheet.rows >= 0 && sheet.columns >= 0);
            } catch (const FileError &) {
                ++refused;
            }
        }
        QVERIFY(refused > 0);
    }
};

QTEST_GUILESS_MAIN(TstWorkbook)
#include "tst_workbook.moc"
