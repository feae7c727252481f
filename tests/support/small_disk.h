#pragma once
// A small tmpfs of our own, mounted for one test: a disk that runs full. Mounting needs
// root (or the capability); without it the test skips, saying so, unless
// FORTAKLYA_REQUIRE_TOOLS=1.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace fortaklya::testing {

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes)
    {
        if (!dir_.isValid()) {
            why_not_ = QStringLiteral("no temporary folder");
            return;
        }
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=%1k,mode=0755").arg(kilobytes),
                                              QStringLiteral("fortaklya-test"), dir_.path()});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
            why_not_ = QStringLiteral("mount -t tmpfs failed: ") + QString::fromLocal8Bit(mount.readAllStandardError());
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir_.path()});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when mounted; otherwise why not.
    QString why_not() const { return why_not_; }
    QString path() const { return dir_.path(); }
    QString file_path(const QString& name) const { return dir_.filePath(name); }

    // Fills what is left with one file; true when the disk is then full.
    bool fill()
    {
        QFile filler(file_path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }
    bool free_space() { return QFile::remove(file_path(QStringLiteral("filler"))); }

private:
    QTemporaryDir dir_;
    QString why_not_;
    bool mounted_ = false;
};

} // namespace fortaklya::testing
