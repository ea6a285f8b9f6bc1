// Tests of the ini settings file: lookups without regard to case, rewrites that keep the file's
// order and spelling, value readings, encodings and write failures.
#include "ini/IniFile.h"
#include "Errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes the bytes exactly as given, so each test controls line endings, byte-order marks and
// encoding. A failed QVERIFY here returns only from this helper: the test is marked failed, but
// the caller keeps running.
void putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a comparison with expected content
// fails instead of reading a missing file.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// QtTest runs the private slots in declared order and calls init before each one. Each *_data slot
// supplies the rows for the slot of the same name without the suffix.
class TstIni : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lookupIgnoresCaseAndRewriteKeepsFile();
    void deleteAndEraseTouchOnlyTheirLines();
    void numberAndBoolReadings_data();
    void numberAndBoolReadings();
    void missingFileGivesDefaultsAndFirstWriteCreatesIt();
    void encodings_data();
    void encodings();
    void unwritablePathThrows();

private:
    // Replaced in every init. When the old QTemporaryDir is destroyed, it removes its directory,
    // so names such as filename.ini can repeat from test to test.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only valid after init has created m_dir.
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TstIni::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstIni::lookupIgnoresCaseAndRewriteKeepsFile()
{
    const QString file = path(QStringLiteral("filename.ini"));
    // The input mixes CRLF endings, a comment line, a value with blanks around and inside it, a
    // value that contains '=', and a blank line between sections.
    putBytes(file, "; settings\r\n[Sys]\r\nFileName = 记账 本 \r\nTop1=5\r\nExpr=a=b\r\n\r\n[dx]\r\nName=x\r\n");
    IniFile ini(file);

    // Section and key match regardless of case. The outer blanks are trimmed and the inner one is
    // kept: " 记账 本 " becomes "记账 本".
    QCOMPARE(ini.readString(QStringLiteral("SYS"), QStringLiteral("filename")), QStringLiteral("记账 本"));
    // Only the first '=' splits key from value, so "Expr=a=b" yields "a=b".
    QCOMPARE(ini.readString(QStringLiteral("sys"), QStringLiteral("expr")), QStringLiteral("a=b"));
    // Top1 exists only under Sys, so a lookup in dx falls back to the given default.
    QCOMPARE(ini.readString(QStringLiteral("DX"), QStringLiteral("top1"), QStringLiteral("none")),
             QStringLiteral("none"));
    QVERIFY(ini.valueExists(QStringLiteral("dX"), QStringLiteral("NAME")));
    QVERIFY(ini.sectionExists(QStringLiteral("SYS")));
    // Sections come back in file order and with the file's spelling, not the spelling used in the
    // query.
    QCOMPARE(ini.sections(), QStringList({QStringLiteral("Sys"), QStringLiteral("dx")}));

    // Writing an existing key replaces its line in place and keeps the stored spelling "Top1". A
    // new key is added after the last key of its section, before the blank line. A new section
    // goes at the end of the file.
    ini.writeInteger(QStringLiteral("sys"), QStringLiteral("TOP1"), -7);
    ini.writeString(QStringLiteral("SYS"), QStringLiteral("New"), QStringLiteral("值"));
    ini.writeBool(QStringLiteral("Other"), QStringLiteral("kcbj"), true);

    // CRLF comes back as LF, while the untouched line "FileName = 记账 本 " keeps its blanks
    // verbatim.
    QCOMPARE(QString::fromUtf8(bytesOf(file)),
             QStringLiteral("; settings\n[Sys]\nFileName = 记账 本 \nTop1=-7\nExpr=a=b\nNew=值\n\n"
                            "[dx]\nName=x\n[Other]\nkcbj=1\n"));
    QCOMPARE(ini.keys(QStringLiteral("sys")),
             QStringList({QStringLiteral("FileName"), QStringLiteral("Top1"), QStringLiteral("Expr"),
                          QStringLiteral("New")}));

    // Another object on the same file sees the writes, and writes of its own are seen back.
    IniFile other(file);
    QCOMPARE(other.readInteger(QStringLiteral("Sys"), QStringLiteral("top1")), -7);
    other.writeString(QStringLiteral("dx"), QStringLiteral("name"), QStringLiteral("y"));
    // The first object must return the value written through the second one, not what the file
    // held when the first was built.
    QCOMPARE(ini.readString(QStringLiteral("DX"), QStringLiteral("Name")), QStringLiteral("y"));
    QVERIFY(bytesOf(file).contains("\nName=y\n"));
}

void TstIni::deleteAndEraseTouchOnlyTheirLines()
{
    const QString file = path(QStringLiteral("a.ini"));
    putBytes(file, "[A]\nk1=1\nk2=2\n[B]\n; note\nb=1\n[C]\nc=1\n");
    IniFile ini(file);

    // Erasing section B removes its header, its comment line and its keys. Section C stays
    // untouched.
    ini.deleteKey(QStringLiteral("a"), QStringLiteral("K1"));
    ini.eraseSection(QStringLiteral("b"));
    QCOMPARE(bytesOf(file), QByteArray("[A]\nk2=2\n[C]\nc=1\n"));
    QVERIFY(!ini.sectionExists(QStringLiteral("B")));

    // Nothing to remove leaves the file as it was.
    ini.deleteKey(QStringLiteral("A"), QStringLiteral("absent"));
    ini.eraseSection(QStringLiteral("absent"));
    QCOMPARE(bytesOf(file), QByteArray("[A]\nk2=2\n[C]\nc=1\n"));
}

void TstIni::numberAndBoolReadings_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("integer");      // read with the default 99
    QTest::addColumn<bool>("withTrue");    // read with the default true
    QTest::addColumn<bool>("withFalse");   // read with the default false

    // An integer reading needs the whole trimmed text to be a number that fits in int, or it
    // yields the default 99. A bool reading is false only for 0, true for any other integer, and
    // the default for anything else, so "True" gives the default.
    QTest::newRow("zero") << QByteArray("0") << 0 << false << false;
    QTest::newRow("one") << QByteArray("1") << 1 << true << true;
    QTest::newRow("two") << QByteArray("2") << 2 << true << true;
    QTest::newRow("negative") << QByteArray("-1") << -1 << true << true;
    QTest::newRow("blanks around") << QByteArray("  12  ") << 12 << true << true;
    // A leading '$' marks hex: $1F reads as 31.
    QTest::newRow("hex") << QByteArray("$1F") << 31 << true << true;
    QTest::newRow("text") << QByteArray("abc") << 99 << true << false;
    QTest::newRow("trailing text") << QByteArray("12abc") << 99 << true << false;
    QTest::newRow("empty") << QByteArray("") << 99 << true << false;
    // 99999999999 exceeds the int range, so the reading falls back like text does.
    QTest::newRow("too large") << QByteArray("99999999999") << 99 << true << false;
    QTest::newRow("true word") << QByteArray("True") << 99 << true << false;
}

void TstIni::numberAndBoolReadings()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, integer);
    QFETCH(bool, withTrue);
    QFETCH(bool, withFalse);

    const QString file = path(QStringLiteral("n.ini"));
    putBytes(file, "[Sys]\nv=" + stored + "\n");
    IniFile ini(file);
    QCOMPARE(ini.readInteger(QStringLiteral("Sys"), QStringLiteral("v"), 99), integer);
    QCOMPARE(ini.readBool(QStringLiteral("Sys"), QStringLiteral("v"), true), withTrue);
    QCOMPARE(ini.readBool(QStringLiteral("Sys"), QStringLiteral("v"), false), withFalse);
}

void TstIni::missingFileGivesDefaultsAndFirstWriteCreatesIt()
{
    const QString file = path(QStringLiteral("filename.ini"));
    // The file is never created here. Every query must give its default or an empty result.
    IniFile ini(file);

    QVERIFY(!ini.exists());
    QCOMPARE(ini.readString(QStringLiteral("Sys"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(ini.readInteger(QStringLiteral("Sys"), QStringLiteral("k"), 3), 3);
    QCOMPARE(ini.readBool(QStringLiteral("Sys"), QStringLiteral("k"), true), true);
    QVERIFY(!ini.valueExists(QStringLiteral("Sys"), QStringLiteral("k")));
    QVERIFY(!ini.sectionExists(QStringLiteral("Sys")));
    QVERIFY(ini.sections().isEmpty());
    QVERIFY(ini.keys(QStringLiteral("Sys")).isEmpty());

    // Removing from an absent file must not create it.
    ini.deleteKey(QStringLiteral("Sys"), QStringLiteral("k"));
    ini.eraseSection(QStringLiteral("Sys"));
    QVERIFY(!ini.exists());

    // The first write creates the file with the section header. A false bool is stored as 0.
    ini.writeBool(QStringLiteral("Sys"), QStringLiteral("kcbj"), false);
    QVERIFY(ini.exists());
    QCOMPARE(bytesOf(file), QByteArray("[Sys]\nkcbj=0\n"));
}

void TstIni::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");

    const QString company = QStringLiteral("公司");
    QTest::newRow("utf-8") << QByteArray("[dx]\r\nName=" + company.toUtf8() + "\r\n") << company;
    // A leading byte-order mark is skipped, so the first section header is still found.
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF[dx]\nName=" + company.toUtf8() + "\n") << company;
    // Bytes that are not valid UTF-8 are expected to decode as GBK to the same name as the UTF-8
    // rows.
    QTest::newRow("gbk") << QByteArray("[dx]\r\nName=\xB9\xAB\xCB\xBE\r\n") << company;
    // A byte that is neither UTF-8 nor GBK costs one character, not the file.
    QTest::newRow("gbk with a broken byte") << QByteArray("[dx]\r\nName=\xB9\xAB\xFF\r\nNext=1\r\n")
                                            << QStringLiteral("公\uFFFD");
}

void TstIni::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);

    const QString file = path(QStringLiteral("e.ini"));
    putBytes(file, bytes);
    IniFile ini(file);
    QCOMPARE(ini.readString(QStringLiteral("dx"), QStringLiteral("name")), name);

    // A rewrite stores UTF-8 without a byte-order mark and keeps the value.
    ini.writeString(QStringLiteral("dx"), QStringLiteral("Other"), QStringLiteral("甲"));
    const QByteArray written = bytesOf(file);
    // Checking the start covers both claims at once: no byte-order mark, and LF after the header.
    QVERIFY(written.startsWith("[dx]\n"));
    QVERIFY(written.contains("Name=" + name.toUtf8() + "\n"));
    QCOMPARE(ini.readString(QStringLiteral("dx"), QStringLiteral("name")), name);
}

void TstIni::unwritablePathThrows()
{
    // A folder that is a plain file cannot hold the ini file, whoever runs the test.
    const QString notAFolder = path(QStringLiteral("plain"));
    // A plain file named "plain" makes "plain/filename.ini" impossible to create.
    putBytes(notAFolder, "x");
    const QString file = notAFolder + QStringLiteral("/filename.ini");
    IniFile ini(file);

    // Reading from a path that cannot be opened gives the default and throws nothing.
    QCOMPARE(ini.readInteger(QStringLiteral("Sys"), QStringLiteral("k"), 5), 5);
    try {
        ini.writeInteger(QStringLiteral("Sys"), QStringLiteral("k"), 1);
        // Reached only if the write returned normally.
        QFAIL("no FileError thrown");
    } catch (const FileError &e) {
        // The message starts with a fixed prefix and includes the full path that failed.
        QVERIFY(e.text().startsWith(QStringLiteral("无法写入文件")));
        QVERIFY(e.text().contains(file));
    }
}

// Builds a main without a GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(TstIni)
#include "tst_ini.moc"
