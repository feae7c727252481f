// The records page in a real browser: headless Chromium loads it from the server on
// loopback, at a desktop's width and a phone's, and shows the ten rows of records.dat
// without scrolling sideways.
#include <QtTest>

#include <QImage>
#include <QRegularExpression>

#include <signal.h>

#include "core/records_file.h"
#include "server/server_harness.h"
#include "support/requirements.h"

using namespace server_test;

namespace {

// The page's background, #0f3d24.
constexpr QRgb kBackground = 0x0f3d24;

// Flags that keep Chromium off the network but for the page asked for.
const QStringList kQuietChromium{"--headless",
                                 "--no-sandbox",
                                 "--disable-gpu",
                                 "--disable-quic",
                                 "--no-first-run",
                                 "--disable-background-networking",
                                 "--disable-component-update",
                                 "--disable-sync"};

struct PageRow {
    QString place;
    QString name; // as shown; a blank name is shown as «без имени»
    QString score;
    QString date; // empty where the section shows none
};

// Runs Chromium with a profile of its own; its standard output, or a null array.
QByteArray runChromium(const QStringList& args, QString* log)
{
    QTemporaryDir profile;
    QProcess chromium;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), profile.path());
    // No session bus to look for, and none started.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    chromium.setProcessEnvironment(env);
    chromium.start(QStringLiteral("chromium"),
                   kQuietChromium + QStringList{"--user-data-dir=" + profile.filePath(QStringLiteral("profile"))}
                       + args);
    if (!chromium.waitForFinished(90000)) {
        chromium.kill();
        chromium.waitForFinished(10000);
    }
    *log = QString::fromLocal8Bit(chromium.readAllStandardError());
    if (chromium.exitStatus() != QProcess::NormalExit || chromium.exitCode() != 0)
        return {};
    QByteArray out = chromium.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

QString unescaped(QString html)
{
    return html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&nbsp;"), QStringLiteral("\u00A0"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The rows of a section's table (its heading) as the browser built it from the page, with
// the date of each row where the section shows dates.
QList<PageRow> renderedRows(const QString& dom, const QString& heading)
{
    static const QRegularExpression row(
        QStringLiteral("<tr><td class=\"n\">(.*?)</td><td class=\"p\">(.*?)</td>"
                       "<td class=\"s\">(.*?)</td>(?:<td class=\"d\">(.*?)</td>)?</tr>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    const qsizetype start = dom.indexOf(QStringLiteral("<h2>") + heading + QStringLiteral("</h2>"));
    if (start < 0)
        return {};
    const QString section = dom.mid(start, dom.indexOf(QStringLiteral("</table>"), start) - start);
    QList<PageRow> rows;
    for (auto it = row.globalMatch(section); it.hasNext();) {
        auto m = it.next();
        rows.append({m.captured(1), unescaped(m.captured(2).remove(tag)), unescaped(m.captured(3)), m.captured(4)});
    }
    return rows;
}

// Columns at the right edge of a screenshot that hold anything but the background: a
// page wider than the window runs its table's lines and text into them and gets a
// horizontal scroll bar across the bottom; a page that fits leaves its margin there.
int columnsPastTheMargin(const QImage& shot, int margin)
{
    int touched = 0;
    for (int x = shot.width() - margin; x < shot.width(); ++x) {
        for (int y = 0; y < shot.height(); ++y) {
            const QRgb c = shot.pixel(x, y);
            if (qAbs(qRed(c) - qRed(kBackground)) > 3 || qAbs(qGreen(c) - qGreen(kBackground)) > 3
                || qAbs(qBlue(c) - qBlue(kBackground)) > 3) {
                ++touched;
                break;
            }
        }
    }
    return touched;
}

// Whether the left part of a screenshot shows anything: a blank page fits any width.
bool showsSomething(const QImage& shot)
{
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width() / 2; ++x)
            if (shot.pixel(x, y) != (kBackground | 0xFF000000u))
                return true;
    return false;
}

QString artifactsDir()
{
    const QString dir = QStringLiteral(FORTAKLYA_TEST_BINARY_DIR) + QStringLiteral("/artifacts/server");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestServerPage : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<RecordsServer> server_;

    QImage screenshot(const QString& url, int width, int height, const QString& file, QString* log)
    {
        const QString path = dir_.filePath(file);
        QFile::remove(path);
        runChromium(
            {QStringLiteral("--window-size=%1,%2").arg(width).arg(height), QStringLiteral("--screenshot=") + path, url},
            log);
        return QImage(path);
    }

private slots:
    void initTestCase()
    {
        FORTAKLYA_NEEDS("programs", fortaklya::testing::missing_programs({QStringLiteral("chromium")}));
        QVERIFY(dir_.isValid());
        server_ = std::make_unique<RecordsServer>(newDatabase(dir_));
        QVERIFY2(server_->start(), qPrintable(server_->log()));
        // Twelve saves for a full ten: a game won three times, names as long and as wide
        // as a line allows, markup, a blank name, the largest score.
        const QByteArray game = newRecordId();
        const QByteArray other = newRecordId();
        struct Save {
            QString name;
            qint64 bank;
            QByteArray game;
        };
        const QList<Save> saves{
            {QStringLiteral("Сова"), 1600, game},
            {QStringLiteral("Оченьдлинноеимябезединогопробелавпятьдесятсимволов"), 999999999, {}},
            {QString(50, QLatin1Char('W')), 3000, {}},
            {QStringLiteral("Сова"), 2200, game},
            {QStringLiteral("<i>Тег</i> & \"кавычки\""), 1234, {}},
            {QStringLiteral("   "), 77, {}},
            {QStringLiteral("Сова"), 1900, game},
            {QStringLiteral("Александр Васильевич Суворов-Рымникский, граф"), 4800, {}},
            {QStringLiteral("Лис"), 10, other},
            {QStringLiteral("Лис"), 650, other},
            {QStringLiteral("Ёж"), 500, {}},
            {QStringLiteral("Anonymous"), 150, {}},
            {QStringLiteral("Выбывший"), 20, {}},
            {QStringLiteral("Ещё один"), 90, {}},
        };
        for (const Save& save : saves) {
            const QByteArray id = newRecordId();
            QCOMPARE(get(server_->port(), saveTargetWithId(recordLine(save.name, save.bank), id, save.game)).body,
                     "OK " + id + "\n");
        }
    }

    void cleanupTestCase()
    {
        if (server_)
            QVERIFY2(server_->stop(SIGTERM), qPrintable(server_->log()));
    }

    void browserShowsTheTenOfRecordsDat_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height"); // tall enough that no vertical scroll bar takes the edge
        QTest::newRow("desktop, 1280 wide") << 1280 << 2600;
        QTest::newRow("phone, 360 wide") << 360 << 3800;
    }

    void browserShowsTheTenOfRecordsDat()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(server_->port());
        const QByteArray file = get(server_->port(), kRecordsTarget).body;
        const QString text = recordsText(file);
        auto table =
            fortaklya::read_records(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
        QVERIFY(table.has_value());

        QString log;
        const QByteArray dom = runChromium(
            {QStringLiteral("--window-size=%1,%2").arg(width).arg(height), QStringLiteral("--dump-dom"), url}, &log);
        QVERIFY2(!dom.isNull(), qPrintable(log));
        const QList<PageRow> rows = renderedRows(QString::fromUtf8(dom), QStringLiteral("Всё время"));
        QCOMPARE(rows.size(), 10);
        // Every result here was stored today: today's and the week's tens are all time's,
        // and all time and the week tell the day of each row.
        const QString today = QDateTime::currentDateTimeUtc().toString(QStringLiteral("dd.MM.yyyy"));
        for (const QString& heading : {QStringLiteral("Сегодня"), QStringLiteral("Неделя")}) {
            const QList<PageRow> period = renderedRows(QString::fromUtf8(dom), heading);
            QCOMPARE(period.size(), rows.size());
            for (int i = 0; i < rows.size(); ++i) {
                QCOMPARE(period[i].name, rows[i].name);
                QCOMPARE(period[i].date, heading == QStringLiteral("Неделя") ? today : QString());
            }
        }
        for (int i = 0; i < rows.size(); ++i) {
            const QString name =
                QString::fromUtf16(table->rows[i].name.data(), static_cast<qsizetype>(table->rows[i].name.size()));
            QCOMPARE(rows[i].place, QString::number(i + 1));
            QCOMPARE(rows[i].date, today);
            QCOMPARE(rows[i].name, name.isEmpty() ? QStringLiteral("без имени") : name);
            QCOMPARE(QString(rows[i].score).remove(QRegularExpression(QStringLiteral("\\D"))),
                     QString::number(qint64(table->rows[i].score)));
        }
        QCOMPARE(rows[0].score, QStringLiteral("999\u202F999\u202F999"));
        // The game won three times stands once.
        QCOMPARE(
            std::count_if(rows.begin(), rows.end(), [](const PageRow& r) { return r.name == QStringLiteral("Сова"); }),
            1);

        const QString shotName = QStringLiteral("page-%1.png").arg(width);
        const QImage shot = screenshot(url, width, height, shotName, &log);
        QVERIFY2(!shot.isNull(), qPrintable(log));
        QCOMPARE(shot.width(), width);
        shot.save(artifactsDir() + QLatin1Char('/') + shotName);
        QVERIFY(showsSomething(shot));
        QCOMPARE(columnsPastTheMargin(shot, 8), 0);
    }

    // The check above could pass on a broken page only if it never saw an overflow: a
    // page wider than the window must fail it.
    void sidewaysScrollingIsSeen()
    {
        const QString page = dir_.filePath(QStringLiteral("wide.html"));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><head><meta name=\"viewport\" content=\"width=device-width\">"
                   "<style>body{background:#0f3d24;margin:0}div{width:500px;border-bottom:1px solid #2d6a46;"
                   "color:#f4efe1;padding:1em}</style></head><body><div>wider than a phone</div></body></html>");
        file.close();
        QString log;
        const QImage shot =
            screenshot(QUrl::fromLocalFile(page).toString(), 360, 1400, QStringLiteral("wide.png"), &log);
        QVERIFY2(!shot.isNull(), qPrintable(log));
        QVERIFY(columnsPastTheMargin(shot, 8) > 0);
    }
};

QTEST_GUILESS_MAIN(TestServerPage)
#include "test_server_page.moc"
