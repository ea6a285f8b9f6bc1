// The one rule every amount box reads its text by: a plain decimal number, whole when printed.
#include "text/NumberText.h"

#include <QtTest>

Q_DECLARE_METATYPE(NumberText::Amount)

class TestAmountText : public QObject
{
    Q_OBJECT

private slots:
    void parseAmount_data()
    {
        using A = NumberText::Amount;
        QTest::addColumn<QString>("text");
        QTest::addColumn<A>("kind");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "125" << A::Number << 125.0;
        QTest::newRow("decimal with blanks") << "  12.5 " << A::Number << 12.5;
        QTest::newRow("point first") << ".5" << A::Number << 0.5;
        QTest::newRow("point last") << "5." << A::Number << 5.0;
        QTest::newRow("minus") << "-3.25" << A::Negative << -3.25;
        QTest::newRow("plus") << "+7" << A::Number << 7.0;
        QTest::newRow("minus zero") << "-0" << A::Negative << 0.0;
        QTest::newRow("minus before a fault") << "-1000000000000.5" << A::Negative << -1000000000000.5;
        QTest::newRow("four decimals") << "12.3456" << A::Number << 12.3456;
        QTest::newRow("five decimals") << "12.34567" << A::TooPrecise << 12.34567;
        QTest::newRow("zeros after four decimals") << "12.345600" << A::Number << 12.3456;
        QTest::newRow("a unit too fine") << "0.00004" << A::TooPrecise << 0.00004;
        QTest::newRow("too large before too fine") << "1000000000000.12345" << A::TooLarge << 1000000000000.12345;
        QTest::newRow("twelve digits") << "999999999999.9999" << A::Number << 999999999999.9999;
        QTest::newRow("leading zeros do not count") << "0000000000000001" << A::Number << 1.0;
        QTest::newRow("thirteen digits") << "1000000000000" << A::TooLarge << 1e12;
        QTest::newRow("beyond a double") << QLatin1Char('1') + QString(400, QLatin1Char('0')) << A::TooLarge
                                         << std::numeric_limits<double>::infinity();
        QTest::newRow("thirty digits") << "123456789012345678901234567890" << A::TooLarge << 1.2345678901234568e29;
        QTest::newRow("exponent") << "1e5" << A::NotNumber << 0.0;
        QTest::newRow("exponent with point") << "1.5E3" << A::NotNumber << 0.0;
        QTest::newRow("hexadecimal") << "0x1F" << A::NotNumber << 0.0;
        QTest::newRow("infinity") << "inf" << A::NotNumber << 0.0;
        QTest::newRow("not a number") << "nan" << A::NotNumber << 0.0;
        QTest::newRow("two points") << "1.2.3" << A::NotNumber << 0.0;
        QTest::newRow("thousands separator") << "1,000" << A::NotNumber << 0.0;
        QTest::newRow("blank inside") << "1 000" << A::NotNumber << 0.0;
        QTest::newRow("sign alone") << "-" << A::NotNumber << 0.0;
        QTest::newRow("point alone") << "." << A::NotNumber << 0.0;
        QTest::newRow("two signs") << "--5" << A::NotNumber << 0.0;
        QTest::newRow("empty") << "" << A::NotNumber << 0.0;
        // The plain forms are the key filter's work; the rule itself reads plain text only.
        QTest::newRow("full-width digits") << "１２" << A::NotNumber << 0.0;
        QTest::newRow("unit after") << "12元" << A::NotNumber << 0.0;
    }

    void parseAmount()
    {
        QFETCH(QString, text);
        QFETCH(NumberText::Amount, kind);
        QFETCH(double, value);
        double got = 0;
        QCOMPARE(NumberText::parseAmount(text, &got), kind);
        if (kind != NumberText::Amount::NotNumber) {
            QCOMPARE(got, value);
            QVERIFY(!std::signbit(got) || got != 0);
        }
    }

    // While a text is typed, the live check waits for what may still become an amount.
    void amountPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("waits");
        for (const char *t : { "", "+", ".", "0.", "+.", "12.", "12.3456", "999999999999." })
            QTest::newRow(t) << QString::fromLatin1(t) << true;
        for (const char *t : { "-", "-5", "1.2.", "1e", "12.34567", "1000000000000", "x" })
            QTest::newRow(t) << QString::fromLatin1(t) << false;
    }

    void amountPrefix()
    {
        QFETCH(QString, text);
        QFETCH(bool, waits);
        QCOMPARE(NumberText::amountPrefix(text), waits);
    }
};

QTEST_GUILESS_MAIN(TestAmountText)
#include "tst_amounttext.moc"
