// The rows of the top ten as the window shows them, read from records files as servers
// write them: a full ten, a short one padded with empty names and 0, and the odd fields.
#include <QtTest>

#include "core/records_file.h"

using namespace fortaklya;

namespace {

// The records file of these fields: name, score, name, score... (20 in all).
std::u16string records_file(const QStringList& fields)
{
    QString text = QStringLiteral(">*<");
    for (const QString& field : fields)
        text += field + QStringLiteral(">*<");
    return text.toStdU16String();
}

QStringList padded(QStringList fields)
{
    while (fields.size() < 20)
        fields << QString() << QStringLiteral("0");
    return fields;
}

} // namespace

class TestRecordsFile : public QObject {
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("names"); // as shown, ten rows
        QTest::addColumn<QStringList>("scores");

        QStringList full, full_names, full_scores;
        for (int i = 0; i < 10; ++i) {
            full << QStringLiteral("Игрок %1").arg(i + 1) << QString::number(1000 - 100 * i);
            full_names << QStringLiteral(" %1. Игрок %1").arg(i + 1); // a sign's place before the number
            full_scores << QString::number(1000 - 100 * i);
        }
        QTest::newRow("a full ten") << full << full_names << full_scores;

        const QStringList blank(10, QString());
        QTest::newRow("nobody yet") << padded({}) << blank << blank;

        QStringList names = blank, scores = blank;
        names[0] = QStringLiteral(" 1. Сова");
        names[1] = QStringLiteral(" 2. Anonymous");
        names[2] = QStringLiteral(" 3. Лис");
        scores[0] = QStringLiteral("5200");
        scores[1] = QStringLiteral("3100");
        scores[2] = QStringLiteral("40");
        QTest::newRow("three of ten") << padded({"Сова", "5200", "Anonymous", "3100", "Лис", "40"}) << names << scores;
        // The padding as servers write it, with blanks or a score of "000" or none.
        QTest::newRow("padding with blanks and zeros")
            << QStringList{"Сова", "5200", "Anonymous", "3100", "Лис", "40", "  ", " 0 ", "", "000",
                           "",     "",     "",          "0",    "",    "0",  "",   "0.0", "", "0"}
            << names << scores;

        // A row with a name or a score is somebody's, even with the other missing.
        QStringList odd_names = blank, odd_scores = blank;
        odd_names[0] = QStringLiteral(" 1. ");
        odd_scores[0] = QStringLiteral("700");
        odd_names[1] = QStringLiteral(" 2. Ёж");
        odd_scores[1] = QStringLiteral("0");
        QTest::newRow("a row without a name, a row scoring 0")
            << padded({"", "700", "Ёж", "0"}) << odd_names << odd_scores;
    }

    void rows()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, names);
        QFETCH(QStringList, scores);
        const std::optional<RecordsTable> table = read_records(records_file(fields));
        QVERIFY(table);
        for (std::size_t row = 0; row < kTopCount; ++row) {
            const ShownRow shown = shown_row(*table, row);
            QCOMPARE(QString::fromStdU16String(shown.name), names[qsizetype(row)]);
            QCOMPARE(QString::fromStdString(shown.score), scores[qsizetype(row)]);
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordsFile)
#include "test_records_file.moc"
