/*
 * Runs one generator chosen by the first argument on the folders that follow. Pictures get a
 * QGuiApplication and return before the QCoreApplication exists; anything unrecognised prints
 * usage and exits with 2.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstring>

#include "assetgen.h"

int main(int argc, char** argv)
{
    // With no argument, what is empty and matches no mode.
    const char* what = argc >= 2 ? argv[1] : "";
    if (std::strcmp(what, "pictures") == 0 && argc >= 4) {
        // Text on the pictures needs fonts, hence a GUI application (offscreen).
        QGuiApplication app(argc, argv);
        return assetgen::make_pictures(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    if (std::strcmp(what, "sounds") == 0 && argc >= 3)
        return assetgen::make_sounds(QString::fromLocal8Bit(argv[2]));
    if (std::strcmp(what, "music") == 0 && argc >= 3)
        return assetgen::make_music(QString::fromLocal8Bit(argv[2]));
    QTextStream(stderr) << "usage: assetgen pictures OUT GENERATED | sounds OUT | music OUT\n";
    return 2;
}
