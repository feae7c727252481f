// The loader of the game's modules: a module file that is whole loads, stripped as packaging
// tools strip it or not; one cut short or damaged is refused with a message before the
// system's loader maps it (which would kill the process), and a missing one says so.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <elf.h>

#include "records/network.h"
#include "support/requirements.h"
#include "ui/module.h"

using namespace fortaklya;

namespace {

const QString kModule = QStringLiteral(FORTAKLYA_TEST_GAME_DIR "/libfortaklya-network.so");

QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the module's last program-header part ends: cut there less one byte, the file
// misses a byte the loader would map.
quint64 end_of_parts(const QByteArray& elf)
{
    Elf64_Ehdr header;
    std::memcpy(&header, elf.constData(), sizeof header);
    quint64 end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr part;
        std::memcpy(&part, elf.constData() + header.e_phoff + i * sizeof part, sizeof part);
        end = std::max<quint64>(end, part.p_offset + part.p_filesz);
    }
    return end;
}

} // namespace

class TestModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        whole_ = read_all(kModule);
        QVERIFY2(whole_.size() > 64 * 1024, qPrintable(kModule));
        QCOMPARE(whole_.left(5), QByteArray("\x7f"
                                            "ELF\x02",
                                            5)); // the tests below read it as 64-bit
    }

    // Each case is a module file beside a program (a folder of the test's), made from the
    // game's network module.
    void module_files_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("loads");
        QTest::newRow("whole") << "whole" << true;
        QTest::newRow("stripped by strip") << "strip" << true;
        QTest::newRow("section headers dropped") << "no sections" << true;
        QTest::newRow("cut short to 20 KB") << "20 KB" << false;
        QTest::newRow("a byte short of its last part") << "a byte short" << false;
        QTest::newRow("a part that ends past the end") << "part past the end" << false;
        QTest::newRow("program headers past the end") << "headers past the end" << false;
        QTest::newRow("its ELF header only") << "header only" << false;
        QTest::newRow("empty") << "empty" << false;
        QTest::newRow("text") << "text" << false;
    }
    void module_files()
    {
        QFETCH(QString, kind);
        QFETCH(bool, loads);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Its own name, so the loader cannot take the network module the test has linked.
        const QString file = folder.filePath(QStringLiteral("libfortaklya-test.so"));
        QByteArray bytes = whole_;
        Elf64_Ehdr header;
        std::memcpy(&header, bytes.constData(), sizeof header);
        if (kind == QLatin1String("strip")) {
            FORTAKLYA_NEEDS("programs", fortaklya::testing::missing_programs({QStringLiteral("strip")}));
            QVERIFY(QFile::copy(kModule, file));
            QCOMPARE(QProcess::execute(QStringLiteral("strip"), {QStringLiteral("--strip-all"), file}), 0);
            bytes = read_all(file);
            QVERIFY(bytes.size() < whole_.size());
        } else if (kind == QLatin1String("no sections")) {
            // What the strictest strippers leave: no section headers at all.
            header.e_shoff = 0;
            header.e_shnum = 0;
            header.e_shstrndx = 0;
            std::memcpy(bytes.data(), &header, sizeof header);
        } else if (kind == QLatin1String("20 KB")) {
            bytes.truncate(20 * 1024);
        } else if (kind == QLatin1String("a byte short")) {
            bytes.truncate(qsizetype(end_of_parts(bytes)) - 1);
        } else if (kind == QLatin1String("part past the end")) {
            Elf64_Phdr part;
            std::memcpy(&part, bytes.constData() + header.e_phoff, sizeof part);
            part.p_filesz = quint64(bytes.size()) - part.p_offset + 1;
            std::memcpy(bytes.data() + header.e_phoff, &part, sizeof part);
        } else if (kind == QLatin1String("headers past the end")) {
            header.e_phoff = quint64(bytes.size()) - sizeof(Elf64_Phdr);
            std::memcpy(bytes.data(), &header, sizeof header);
        } else if (kind == QLatin1String("header only")) {
            bytes.truncate(sizeof header);
        } else if (kind == QLatin1String("empty")) {
            bytes.clear();
        } else if (kind == QLatin1String("text")) {
            bytes = "This is no library, only a file with its name.\n";
        }
        if (kind != QLatin1String("strip")) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(bytes), qint64(bytes.size()));
        }

        const QString damage = elf_damage(file);
        QCOMPARE(damage.isEmpty(), loads);
        QString error;
        void* entry = module_entry(folder.path(), QStringLiteral("fortaklya-test"), kNetworkModuleEntry, &error);
        QCOMPARE(entry != nullptr, loads);
        if (loads) {
            QVERIFY(error.isEmpty());
            // The copy's own entry, not the linked module's: it makes a working network.
            Network* network = reinterpret_cast<Network* (*)()>(entry)();
            QVERIFY(network);
            QVERIFY(network->is_loopback(QStringLiteral("127.0.0.1")));
        } else {
            // Named, and said to be damaged: the loader was never asked to map it.
            QVERIFY2(error.contains(file) && error.contains(QLatin1String("damaged or cut short")), qPrintable(error));
            QCOMPARE(error, damage);
        }
    }

    void a_missing_module_is_said_to_be_missing()
    {
        QTemporaryDir folder;
        QString error;
        QVERIFY(!module_entry(folder.path(), QStringLiteral("fortaklya-nothing"), kNetworkModuleEntry, &error));
        QVERIFY2(error.contains(folder.filePath(QStringLiteral("libfortaklya-nothing.so"))), qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("no such file")), qPrintable(error));
    }

private:
    QByteArray whole_;
};

QTEST_GUILESS_MAIN(TestModule)
#include "test_module.moc"
