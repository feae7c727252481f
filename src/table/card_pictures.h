#pragma once
#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace fortaklya {

// The card faces and the back. The files are read once, up front, and each picture is
// decoded at its first use and kept, so turning a card up never touches the disk.
class CardPictures {
public:
    CardPictures(const QString& cards_folder, QSize logical_size);

    void preload();
    QPixmap back();
    QPixmap face(const QString& code);

private:
    QPixmap picture(const QString& name);
    QPixmap stand_in(const QString& name) const;

    QString folder_;
    QSize size_;
    QHash<QString, QByteArray> files_;
    QHash<QString, QPixmap> decoded_;
    bool preloaded_ = false;
};

} // namespace fortaklya
