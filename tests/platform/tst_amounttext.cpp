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

    // Sums of amounts up to thirteen digits are exact at 1/10000 and show only the digits a double
    // holds, which is every digit the books hold; a plain sum of the same rows shows noise in most of
    // these cases.
    void exactSums_data()
    {
        QTest::addColumn<QList<double>>("rows");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("exact");   // the sum as a decimal
        QTest::addColumn<QString>("shown");   // as a figure with at least two decimals prints it
        QTest::newRow("300,000 purchases of two decimals") << QList<double>{ 275.8 } << 300000 << "82740000" << "82740000.00";
        QTest::newRow("arrears of thirteen digits")
            << QList<double>{ 123456789012.34, 987654321098.76, 941677778787.82 } << 1 << "2052788888898.92" << "2052788888898.92";
        QTest::newRow("staff sales") << QList<double>{ 530061728394.52, 530061728394.53 } << 1 << "1060123456789.05"
                                     << "1060123456789.05";
        QTest::newRow("returns net out") << QList<double>{ 999999999999.99, -999999999999.99, 0.01 } << 1 << "0.01" << "0.01";
        QTest::newRow("negative total") << QList<double>{ -1234567890123.45, 0.05, -0.1 } << 7 << "-8641975230864.5" << "-8641975230864.50";
        QTest::newRow("mixed decimals") << QList<double>{ 0.0001, 1234567890123.5, -0.1 } << 1 << "1234567890123.4001"
                                        << "1234567890123.4001";
        QTest::newRow("a third counts at its unit") << QList<double>{ 0.1, 0.2, 10.0 / 3 } << 3 << "10.8999" << "10.8999";
        QTest::newRow("beyond 2^53 units") << QList<double>{ 9999999999999.99 } << 100 << "999999999999999" << "999999999999999.00";
        QTest::newRow("four decimals") << QList<double>{ 0.0125, 740740734.06 } << 8 << "5925925872.58" << "5925925872.58";
    }

    void exactSums()
    {
        QFETCH(QList<double>, rows);
        QFETCH(int, repeat);
        QFETCH(QString, exact);
        QFETCH(QString, shown);
        NumberText::ExactSum sum;
        for (int i = 0; i < repeat; ++i)
            for (double v : rows)
                sum.add(v);
        QCOMPARE(sum.count(), repeat * int(rows.size()));
        QCOMPARE(sum.value(), exact.toDouble());
        const int decimals = qMax(2, NumberText::shownDecimals(sum.value()));
        QCOMPARE(NumberText::fixed(sum.value(), decimals), shown);
        // A row taken back leaves the sum of the others; all taken back, none.
        for (double v : rows)
            sum.remove(v);
        if (repeat == 1) {
            QVERIFY(!sum.any());
            QCOMPARE(sum.value(), 0.0);
        }
    }

    // What a figure shows and what a file stores: the books' unit, no noise, no more than a double holds.
    void figures()
    {
        qint64 units = 0;
        QVERIFY(NumberText::ExactSum::toUnits(2052788888898.92, &units));
        QCOMPARE(units, Q_INT64_C(20527888888989200));
        QVERIFY(NumberText::ExactSum::toUnits(-0.00005, &units));
        QCOMPARE(units, Q_INT64_C(0));
        QVERIFY(!NumberText::ExactSum::toUnits(1e300, &units));
        QCOMPARE(NumberText::shownDecimals(2052788888898.9199), 2);
        QCOMPARE(NumberText::shownDecimals(82740000.0002), 4);
        QCOMPARE(NumberText::shownDecimals(0.1 + 0.2), 1);
        QCOMPARE(NumberText::shownDecimals(999999999999.99), 2);
        QCOMPARE(NumberText::fixed(876543210987.6543, 3), QStringLiteral("876543210987.654"));
        QCOMPARE(NumberText::shownDecimals(876543210987.6543), 4);
        QCOMPARE(NumberText::fixed(2.675, 2), QStringLiteral("2.68"));
        QCOMPARE(NumberText::fixed(-9999.99995, 4), QStringLiteral("-10000.0000"));
        QCOMPARE(NumberText::fixed(-0.99994, 4), QStringLiteral("-0.9999"));
        QCOMPARE(NumberText::fixed(9999.99995, 3), QStringLiteral("10000.000"));
        QCOMPARE(NumberText::fixed(-0.00001, 2), QStringLiteral("0.00"));
        QCOMPARE(NumberText::figure(2052788888898.9199, 2), QStringLiteral("2052788888898.92"));
        QCOMPARE(NumberText::figure(0.0125, 2), QStringLiteral("0.0125"));
        QCOMPARE(NumberText::figure(3.0, 2), QStringLiteral("3.00"));
        QCOMPARE(NumberText::figure(9999.99995), QStringLiteral("10000"));
        QCOMPARE(NumberText::figure(-0.00001, 2), QStringLiteral("0.00"));
        QCOMPARE(NumberText::figure(1.5, 6), QStringLiteral("1.500000"));
        // What a list export stores: the noise of a sum left out, a computed figure at the unit.
        QCOMPARE(NumberText::figure(740740734.0600052), QStringLiteral("740740734.06"));
        QCOMPARE(NumberText::figure(10.0 / 3), QStringLiteral("3.3333"));
        // Boxes and labels show a twelve-digit amount with its four decimals, and no noise.
        QCOMPARE(NumberText::format(999999999682.6914), QStringLiteral("999999999682.6914"));
        QCOMPARE(NumberText::format(0.1 + 0.2), QStringLiteral("0.3"));
        QCOMPARE(NumberText::format(10.0 / 3), QStringLiteral("3.33333333333333"));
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
