// Tests of the workbook reader: the same cells read from .xlsx, .ods and .xls give the same
// texts, whichever program wrote them; the format comes from the bytes; damaged files give a
// message instead of a crash; a zip bomb or a workbook beyond the limits is refused for its size.
#include "Errors.h"
#include "excel/Workbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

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


// The peak memory of this process so far, in MB.
qint64 peakMegabytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return 0;
}

void put16(QByteArray &b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); }
void put32(QByteArray &b, quint32 v) { put16(b, quint16(v & 0xffff)); put16(b, quint16(v >> 16)); }

// A zip of one deflated part: `parts` times the same megabyte of spaces, made by repeating one
// flushed deflate block, so a 4 GB part costs about 4 MB. `declared` is the size the directory
// states (a lying bomb states a small one).
QByteArray zipBomb(const char *name, int megabytes, quint32 declared)
{
    const QByteArray mb(1 << 20, ' ');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray block(64 << 10, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(mb.constData()));
    z.avail_in = uInt(mb.size());
    z.next_out = reinterpret_cast<Bytef *>(block.data());
    z.avail_out = uInt(block.size());
    deflate(&z, Z_FULL_FLUSH);
    block.truncate(block.size() - int(z.avail_out));
    deflateEnd(&z);
    QByteArray data;
    data.reserve(block.size() * megabytes + 2);
    for (int i = 0; i < megabytes; ++i)
        data += block;
    data += QByteArray("\x03\x00", 2);  // the last, empty block
    const quint32 size = declared ? declared : quint32(qint64(megabytes) << 20);
    QByteArray zip, central;
    const QByteArray file(name);
    put32(zip, 0x04034b50); put16(zip, 20); put16(zip, 0); put16(zip, 8); put32(zip, 0);
    put32(zip, 0); put32(zip, quint32(data.size())); put32(zip, size);
    put16(zip, quint16(file.size())); put16(zip, 0);
    zip += file;
    zip += data;
    put32(central, 0x02014b50); put16(central, 20); put16(central, 20); put16(central, 0); put16(central, 8);
    put32(central, 0); put32(central, 0); put32(central, quint32(data.size())); put32(central, size);
    put16(central, quint16(file.size())); put16(central, 0); put16(central, 0); put16(central, 0); put16(central, 0);
    put32(central, 0); put32(central, 0);
    central += file;
    const quint32 offset = quint32(zip.size());
    zip += central;
    put32(zip, 0x06054b50); put16(zip, 0); put16(zip, 0); put16(zip, 1); put16(zip, 1);
    put32(zip, quint32(central.size())); put32(zip, offset); put16(zip, 0);
    return zip;
}


// A zip package of the given parts, written with libzip.
bool writePackage(const QString &path, const QList<QPair<const char *, QByteArray>> &parts)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    QList<QByteArray> kept;
    for (const auto &part : parts) {
        kept << part.second;
        zip_source_t *source = zip_source_buffer(z, kept.last().constData(), zip_uint64_t(kept.last().size()), 0);
        if (!source || zip_file_add(z, part.first, source, ZIP_FL_OVERWRITE) < 0)
            return false;
    }
    return zip_close(z) == 0;
}

// The smallest .xlsx around a sheet's rows, with shared strings and two styles (1: a date).
QList<QPair<const char *, QByteArray>> xlsxParts(const QByteArray &rows, const QByteArray &shared)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    return {
        { "[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>" },
        { "_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"a\" Type=\""
                             + rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>" },
        { "xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + rel.chopped(1) + "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"s\"/></sheets></workbook>" },
        { "xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                        "<Relationship Id=\"s\" Type=\"" + rel + "worksheet\" Target=\"worksheets/w.xml\"/>"
                                        "<Relationship Id=\"t\" Type=\"" + rel + "sharedStrings\" Target=\"../xl/strings.xml\"/>"
                                        "<Relationship Id=\"u\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/></Relationships>" },
        { "xl/styles.xml", "<styleSheet " + ns + "><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>" },
        { "xl/strings.xml", "<sst " + ns + ">" + shared + "</sst>" },
        { "xl/worksheets/w.xml", "<worksheet " + ns + "><sheetData>" + rows + "</sheetData></worksheet>" },
    };
}

// The smallest .ods around a table's rows.
QList<QPair<const char *, QByteArray>> odsParts(const QByteArray &rows)
{
    return {
        { "mimetype", "application/vnd.oasis.opendocument.spreadsheet" },
        { "content.xml", "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                         "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
                         "<office:body><office:spreadsheet><table:table table:name=\"S\"><table:table-column table:number-columns-repeated=\"5\"/>"
                         + rows + "</table:table><table:table table:name=\"T\"><table:table-row><table:table-cell office:value-type=\"string\">"
                                  "<text:p>不是这一页</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>" },
    };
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

    // The sample workbooks of each writer (made once by tests/platform/workbooks/make_writers.py
    // and make_xlsxwriter.c, as written there; the files are committed): openpyxl (inline
    // strings, sheets named by absolute paths), LibreOffice Calc saving that file as .xlsx and
    // .ods, libxlsxwriter with shared strings and in its constant-memory mode (inline strings,
    // as the program's own export), and a package in the shapes Excel writes (shared strings, a
    // rich-text name with its phonetic guide, the 1904 date system, a quantity stored as text, a
    // row and cells without positions, prefixed elements, a first sheet that is not sheet1.xml).
    void everyWriter_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *f : { "openpyxl.xlsx", "libreoffice.xlsx", "libreoffice.ods", "xlsxwriter.xlsx",
                               "xlsxwriter-constant.xlsx", "excel-shapes.xlsx" })
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void everyWriter()
    {
        QFETCH(QString, file);
        const QString path = QFINDTESTDATA("workbooks/" + file);
        QVERIFY(!path.isEmpty());
        const Workbook::Sheet sheet = Workbook::readFirstSheet(path);
        QCOMPARE(sheet.rows, 4);
        QCOMPARE(sheet.columns, 13);
        auto row = [&](int r) {
            QStringList cells;
            for (int c = 1; c <= 13; ++c)
                cells << sheet.text(r, c);
            return cells.join('|');
        };
        QCOMPARE(sheet.text(1, 1), QStringLiteral("进货与收支"));
        QCOMPARE(row(2), QStringLiteral("商品编码|商品名称|商品大类|商品规格|进货数量|进货单价|进货日期|仓库|备注|日期|活动名称|往来单位|金额"));
        QCOMPARE(row(3), QStringLiteral("001234|铅笔|文具|HB|10|1.5|2015-09-08|分店|O'Brien 送|2015-09-08|房租|物业|-50"));
        QCOMPARE(row(4), QStringLiteral("6901234567890|牛奶|食品||3|4.2|2015/9/10|总仓库||2015-09-10 13:45:30|销售收入|张记|1234.5"));
    }

    // Cell shapes one at a time, each in the smallest package of its format: the first row of
    // the first sheet, its cells joined by "|" (an error cell as "!" and its name).
    void cellShapes_data()
    {
        QTest::addColumn<bool>("ods");
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("shared");
        QTest::addColumn<QString>("cells");
        QTest::newRow("xlsx: shared, inline runs, formula text, error, Boolean")
            << false
            << QByteArray("<row><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><r><t>甲</t></r><r><t xml:space=\"preserve\"> 乙</t></r></is></c>"
                          "<c t=\"str\"><f>A1</f><v>算出</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"b\"><v>0</v></c></row>")
            << QByteArray("<si><r><t>铅</t></r><r><t>笔</t></r><rPh><t>qian</t></rPh></si>") << "铅笔|甲 乙|算出|!#N/A|False";
        QTest::newRow("xlsx: shared-string cells without their index are empty")
            << false << QByteArray("<row><c t=\"s\"/><c t=\"s\"><v></v></c><c t=\"s\"><v>0</v></c></row>")
            << QByteArray("<si><t>铅笔</t></si>") << "||铅笔";
        QTest::newRow("xlsx: dates by style, by type, and early in 1900")
            << false
            << QByteArray("<row><c s=\"1\"><v>42255.5</v></c><c t=\"d\"><v>2015-09-08T00:00:00</v></c><c s=\"1\"><v>1</v></c>"
                          "<c s=\"1\"><v>59</v></c><c><v>42255</v></c></row>")
            << QByteArray() << "2015-09-08 12:00:00|2015-09-08|1900-01-01|1900-02-28|42255";
        QTest::newRow("xlsx: positions given and left out")
            << false << QByteArray("<row><c r=\"C1\"><v>3</v></c><c><v>4</v></c><c r=\"A1\"><v>1</v></c></row>") << QByteArray()
            << "1||3|4";
        // Excel escapes a carriage return (and a literal "_x" sequence) in its strings.
        QTest::newRow("xlsx: escaped characters, CDATA, entities")
            << false
            << QByteArray("<row><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t><![CDATA[<a&b>]]>&#x4E00;&amp;_x0009_</t></is></c>"
                          "<c t=\"str\"><f>A1</f><v>_x000D_</v></c></row>")
            << QByteArray("<si><t>行一_x000D_\n行二_x005F_x000D_</t></si>")
            << "行一\r\n行二_x000D_|<a&b>一&\t|\r";
        // Numbers beyond 15 digits show only the 15 a sheet keeps, however the file spells them.
        QTest::newRow("xlsx: long numbers and exponents")
            << false
            << QByteArray("<row><c><v>123456789012345678</v></c><c><v>1.2345678901234567E+19</v></c><c><v>-9.99999999999999999e15</v></c>"
                          "<c><v>1.5E-7</v></c><c><v>999999999999999</v></c></row>")
            << QByteArray() << "123456789012346000|12345678901234600000|-10000000000000000|0.00000015|999999999999999";
        QTest::newRow("ods: spaces, breaks, paragraphs, notes")
            << true
            << QByteArray("<table:table-row><table:table-cell office:value-type=\"string\"><office:annotation><text:p>批注</text:p></office:annotation>"
                          "<text:p>a<text:s text:c=\"3\"/>b<text:line-break/>c</text:p><text:p>d</text:p></table:table-cell>"
                          "<table:table-cell office:value-type=\"string\" office:string-value=\"值\"><text:p>显示</text:p></table:table-cell></table:table-row>")
            << QByteArray() << "a   b\nc\nd|值";
        QTest::newRow("ods: repeats, covered cells, kinds of value")
            << true
            << QByteArray("<table:table-row table:number-rows-repeated=\"1\"><table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" office:value=\"0.1\"/>"
                          "<table:covered-table-cell/><table:table-cell office:value-type=\"time\" office:time-value=\"PT13H45M30S\"/>"
                          "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
                          "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"/>"
                          "<table:table-cell office:value-type=\"date\" office:date-value=\"2015-09-08T23:59:59.6\"/>"
                          "<table:table-cell office:value-type=\"string\" calcext:value-type=\"error\"><text:p>#VALUE!</text:p></table:table-cell></table:table-row>")
            << QByteArray() << "0.1|0.1||13:45:30|True|0.25|2015-09-09|!#VALUE!";
    }

    void cellShapes()
    {
        QFETCH(bool, ods);
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, shared);
        QFETCH(QString, cells);
        const QString path = dir.filePath(ods ? "shape.ods" : "shape.xlsx");
        QVERIFY(writePackage(path, ods ? odsParts(rows) : xlsxParts(rows, shared)));
        const Workbook::Sheet sheet = Workbook::readFirstSheet(path);
        QCOMPARE(sheet.rows, 1);
        QStringList got;
        for (int c = 1; c <= sheet.columns; ++c)
            got << (sheet.isError(1, c) ? "!" + sheet.text(1, c) : sheet.text(1, c));
        QCOMPARE(got.join('|'), cells);
    }

    // A hidden first sheet (a lookup list, say) is passed over for the first one the user sees.
    void hiddenSheetsPassedOver()
    {
        const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        auto parts = xlsxParts("<row><c t=\"inlineStr\"><is><t>看得见</t></is></c></row>", QByteArray());
        parts[2].second = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rel
                          + "\"><sheets><sheet name=\"H\" sheetId=\"2\" state=\"hidden\" r:id=\"h\"/>"
                            "<sheet name=\"S\" sheetId=\"1\" r:id=\"s\"/></sheets></workbook>";
        parts[3].second.replace("</Relationships>", "<Relationship Id=\"h\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/h.xml\"/></Relationships>");
        parts << qMakePair("xl/worksheets/h.xml", QByteArray("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                                             "<sheetData><row><c t=\"inlineStr\"><is><t>隐藏</t></is></c></row></sheetData></worksheet>"));
        const QString xlsxPath = dir.filePath("hidden.xlsx");
        QVERIFY(writePackage(xlsxPath, parts));
        QCOMPARE(Workbook::readFirstSheet(xlsxPath).text(1, 1), QStringLiteral("看得见"));

        auto ods = odsParts("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>隐藏</text:p></table:table-cell></table:table-row>");
        ods[1].second.replace("<office:body>", "<office:automatic-styles xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\">"
                                               "<style:style style:name=\"ta2\" style:family=\"table\"><style:table-properties table:display=\"false\"/></style:style>"
                                               "</office:automatic-styles><office:body>");
        ods[1].second.replace("<table:table table:name=\"S\">", "<table:table table:name=\"S\" table:style-name=\"ta2\">");
        const QString odsPath = dir.filePath("hidden.ods");
        QVERIFY(writePackage(odsPath, ods));
        // The helper's second table is the first one shown here.
        QCOMPARE(Workbook::readFirstSheet(odsPath).text(1, 1), QStringLiteral("不是这一页"));
    }

    // Rows repeated with content count every cell against the limit; empty repeats cost nothing.
    void odsRepeatsCount()
    {
        const QString path = dir.filePath("repeats.ods");
        QVERIFY(writePackage(path, odsParts("<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>"
                                            "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>末行</text:p></table:table-cell></table:table-row>"
                                            "<table:table-row table:number-rows-repeated=\"500\"><table:table-cell table:number-columns-repeated=\"16000\" "
                                            "office:value-type=\"float\" office:value=\"1\"/></table:table-row>")));
        try {
            Workbook::readFirstSheet(path);
            QFAIL("eight million cells were read");
        } catch (const FileError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("单元格超过了导入上限")), qPrintable(e.text()));
        }
        QVERIFY(writePackage(path, odsParts("<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>"
                                            "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>末行</text:p></table:table-cell></table:table-row>")));
        const Workbook::Sheet sheet = Workbook::readFirstSheet(path);
        QCOMPARE(sheet.rows, 1048001);
        QCOMPARE(sheet.text(1048001, 1), QStringLiteral("末行"));
    }

    // A 4 MB zip that unpacks to 4 GB is refused at once for its unpacked size, in words that
    // name the limit; one whose directory lies is stopped as soon as it unpacks past its word.
    // Neither makes this process grow.
    void zipBombs()
    {
        const qint64 before = peakMegabytes();
        const struct {
            const char *part;
            quint32 declared;
            QString message;
        } bombs[] = {
            { "xl/worksheets/sheet1.xml", 0, "无法读取该EXCEL文件：工作簿解压后有 4000 MB，超过了导入上限 512 MB。请把数据分成几个较小的工作簿再导入。" },
            { "content.xml", 0, "无法读取该EXCEL文件：工作簿解压后有 4000 MB，超过了导入上限 512 MB。请把数据分成几个较小的工作簿再导入。" },
        };
        for (const auto &b : bombs) {
            const QByteArray bomb = zipBomb(b.part, 4000, b.declared);
            QVERIFY(bomb.size() < 5 << 20);
            QElapsedTimer clock;
            clock.start();
            try {
                Workbook::readFirstSheet(bomb);
                QFAIL("a zip bomb was read");
            } catch (const FileError &e) {
                QCOMPARE(e.text(), b.message);
            }
            QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        }
        QVERIFY(peakMegabytes() - before < 100);
    }

    // A sound workbook beyond a limit is refused for its size, never called damaged; a lying
    // directory is caught while unpacking.
    void limitsNameTheirCause()
    {
        const Workbook::Limits saved = Workbook::limits();
        auto refusal = [&](const QString &path) {
            try {
                Workbook::readFirstSheet(path);
            } catch (const FileError &e) {
                return e.text();
            }
            return QString();
        };
        Workbook::Limits small = saved;
        small.cells = 20;
        Workbook::setLimits(small);
        QCOMPARE(refusal(QFINDTESTDATA("workbooks/xlsxwriter.xlsx")),
                 QStringLiteral("无法读取该EXCEL文件：第一个工作表中有内容的单元格超过了导入上限 20 个。请把数据分成几个较小的工作簿再导入。"));
        QCOMPARE(refusal(QFINDTESTDATA("workbooks/libreoffice.ods")).section("。", 0, 0),
                 QStringLiteral("无法读取该EXCEL文件：第一个工作表中有内容的单元格超过了导入上限 20 个"));
        Workbook::setLimits(saved);

        const QString lying = dir.filePath("lying.xlsx");
        QFile f(lying);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(zipBomb("content.xml", 4000, 1000));
        f.close();
        QElapsedTimer clock;
        clock.start();
        const QString lyingText = refusal(lying);
        QVERIFY2(lyingText.startsWith(QStringLiteral("无法读取该EXCEL文件：文件已损坏")), qPrintable(lyingText));
        QVERIFY(clock.elapsed() < 5000);
    }

    // A folder or a pipe chosen in place of a workbook is refused at once; a pipe never holds
    // the program waiting for a writer.
    void notAFile()
    {
        const QString fifo = dir.filePath("pipe.xlsx");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A writer of our own keeps a faulty reader from waiting for ever.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(writer >= 0);
        for (const QString &path : { fifo, dir.path() }) {
            try {
                Workbook::readFirstSheet(path);
                QFAIL("read");
            } catch (const FileError &e) {
                QCOMPARE(e.text(), QStringLiteral("无法读取该EXCEL文件：所选的不是一个文件。"));
            }
        }
        ::close(writer);
    }

    // Progress reaches the caller while a sheet is read, and a stop from it ends the reading.
    void progressAndStop()
    {
        const QString big = dir.filePath("big.xlsx");
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *wb = workbook_new_opt(QFile::encodeName(big).constData(), &options);
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        for (int r = 0; r < 200000; ++r) {
            worksheet_write_string(ws, lxw_row_t(r), 0, "商品", nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 1, r, nullptr);
        }
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        int calls = 0, lastRows = 0;
        const Workbook::Sheet sheet = Workbook::readFirstSheet(big, [&](int rows) {
            ++calls;
            lastRows = rows;
            return true;
        });
        QCOMPARE(sheet.rows, 200000);
        QCOMPARE(sheet.text(200000, 2), QStringLiteral("199999"));
        QVERIFY(calls > 1);
        QVERIFY(lastRows > 0);
        QVERIFY_THROWS_EXCEPTION(Workbook::Cancelled, Workbook::readFirstSheet(big, [](int) { return false; }));

        // The reading process's memory cap holds, and its refusal names it.
#if !defined(__SANITIZE_ADDRESS__)
        const Workbook::Limits saved = Workbook::limits();
        Workbook::Limits small = saved;
        small.memoryBytes = 4 << 20;
        Workbook::setLimits(small);
        try {
            Workbook::readFirstSheet(big);
            QFAIL("read beyond the memory cap");
        } catch (const FileError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("内存超过了导入上限 4 MB")), qPrintable(e.text()));
        }
        Workbook::setLimits(saved);
#endif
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
